// SPDX-License-Identifier: MIT
// Every text of every window stands out from what is drawn behind it, under a light and a dark
// desktop palette, as the rendered pixels show: a contrast of at least 4.5:1 as WCAG 2 measures
// it (3:1 for the little graphics that carry meaning), both when the palette is there from the
// start and when it changes while the windows are open.
#include "contrastcheck.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/aboutwindow.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/window2.h"

#include <QMessageBox>
#include <QPalette>
#include <QStyle>

using namespace zirvo;
using namespace zirvo::test;

namespace {

// The palette of a dark desktop: qt6ct's "darker" scheme, as that tool hands it to Qt (the roles
// in QPalette's order, for the active, inactive and disabled groups).
QPalette darkPalette()
{
    const char *const active = "#ffffffff #ff424245 #ff979797 #ff5e5c5b #ff302f2e #ff4a4947 #ffffffff #ffffffff "
                               "#ffffffff #ff3d3d3d #ff222020 #ffe7e4e0 #ff12608a #fff9f9f9 #ff0986d3 #ffa70b06 "
                               "#ff5c5b5a #ffffffff #ff3f3f36 #ffffffff #80ffffff";
    const char *const disabled = "#ff808080 #ff424245 #ff979797 #ff5e5c5b #ff302f2e #ff4a4947 #ff808080 #ffffffff "
                                 "#ff808080 #ff3d3d3d #ff222020 #ffe7e4e0 #ff12608a #ff808080 #ff0986d3 #ffa70b06 "
                                 "#ff5c5b5a #ffffffff #ff3f3f36 #ffffffff #80ffffff";
    QPalette p;
    const std::pair<QPalette::ColorGroup, const char *> groups[] = {
        {QPalette::Active, active}, {QPalette::Inactive, active}, {QPalette::Disabled, disabled}};
    for (const auto &[group, colours] : groups) {
        // The 21 roles up to PlaceholderText, as Qt 6.4 has them.
        const QStringList names = QString::fromLatin1(colours).split(u' ');
        for (int role = 0; role < names.size(); ++role)
            p.setColor(group, QPalette::ColorRole(role), QColor(names.at(role)));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        // Newer Qt has an accent role too, which the scheme predates: its highlight.
        p.setColor(group, QPalette::Accent, p.color(group, QPalette::Highlight));
#endif
    }
    return p;
}

QPalette paletteNamed(const QString &name)
{
    return name == u"dark" ? darkPalette() : QApplication::style()->standardPalette();
}

enum class Shown {
    Main,
    MainFolded,
    MainRunning,
    MainRunningFolded,
    About,
    Help,
    Convergence,
    Message,
};

} // namespace

class TestContrastWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyTextStandsOut_data();
    void everyTextStandsOut();
    void paletteChangedWhileOpen();

private:
    // Opens what `shown` names; the main window for every case, as in the program.
    QWidget *open(Shown shown);
    // Checks one window as it is now; its failures, after the window's name.
    QStringList check(QWidget *window, int *checked = nullptr);

    QPalette m_original;
    QMessageBox *m_message = nullptr;
};

void TestContrastWindows::initTestCase()
{
    useFusionStyle();
    m_original = QApplication::palette();
}

void TestContrastWindows::cleanup()
{
    delete m_message;
    m_message = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!qobject_cast<Window1 *>(w) && !qobject_cast<QMenu *>(w))
            w->close();
    QApplication::setPalette(m_original);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget *TestContrastWindows::open(Shown shown)
{
    Window1 *main = test::freshMainWindow();
    switch (shown) {
    case Shown::Main:
        return main;
    case Shown::MainFolded:
        main->AppleHideOptions_Action();
        return main;
    case Shown::MainRunning:
        main->CalculateCalculate_Action();
        return main;
    case Shown::MainRunningFolded:
        main->AppleHideOptions_Action();
        main->CalculateCalculate_Action();
        return main;
    case Shown::About:
        App::instance()->AppleAboutZirvo_Action();
        return App::instance()->aboutWindow();
    case Shown::Help:
        App::instance()->HelpZirvoHelp_Action();
        return App::instance()->helpWindow();
    case Shown::Convergence:
        main->CalculateConvergence_Action();
        return main->convergenceWindow();
    case Shown::Message:
        // The box that the program's message shows, not run modally.
        m_message = new QMessageBox(QMessageBox::Warning, main->windowTitle(), QString(), QMessageBox::Ok, main);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setText(QStringLiteral("Only .pi files are accepted"));
        m_message->show();
        return m_message;
    }
    return nullptr;
}

QStringList TestContrastWindows::check(QWidget *window, int *checked)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("%1: not shown").arg(QString::fromLatin1(window->metaObject()->className()))};
    QCoreApplication::processEvents();
    ContrastCheck c(window);
    c.checkWindow();
    QStringList failures = c.failures();
    if (auto *main = qobject_cast<Window1 *>(window)) {
        c.checkMenus(main->menuBar());
        for (const char *field : {"EditField1", "EditField2"}) {
            auto *e = test::control<QLineEdit>(main, QString::fromLatin1(field));
            if (e->isVisibleTo(main))
                c.checkSelection(e);
        }
        failures = c.failures();
        // The window keeps its own white behind its controls, whatever the desktop's colours.
        const QImage image = c.grab();
        const QPoint corner =
            Window1Probe::content(*main)->mapTo(main, QPoint(4, Window1Probe::content(*main)->height() - 4));
        if (image.pixel(corner) != qRgb(255, 255, 255))
            failures << QStringLiteral("content: not white but %1").arg(QColor(image.pixel(corner)).name());
    }
    if (auto *chart = window->findChild<QChartView *>()) {
        // The chart takes the window's side: dark on a dark window, light on a light one.
        const QImage image = c.grab();
        const QRgb back = commonColour(image, QRect(chart->mapTo(window, QPoint(0, 0)), chart->size()));
        const bool darkWindow = luminance(window->palette().color(QPalette::Window).rgb()) < 0.18;
        if (darkWindow != (luminance(back) < 0.18))
            failures
                << QStringLiteral("chart: %1 on a %2 window").arg(QColor(back).name(), darkWindow ? "dark" : "light");
    }
    if (checked)
        *checked = c.checked();
    for (QString &f : failures)
        f.prepend(QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" / "));
    return failures;
}

void TestContrastWindows::everyTextStandsOut_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("atLeast"); // texts and graphics the check must have found
    const struct {
        const char *name;
        Shown shown;
        int atLeast;
    } windows[] = {
        {"main window", Shown::Main, 40},
        {"main window, options folded", Shown::MainFolded, 30},
        {"main window, running", Shown::MainRunning, 40},
        {"main window, running, options folded", Shown::MainRunningFolded, 30},
        {"About", Shown::About, 4},
        {"Help", Shown::Help, 2},
        {"Convergence", Shown::Convergence, 25},
        {"message box", Shown::Message, 2},
    };
    for (const char *palette : {"light", "dark"})
        for (const auto &w : windows)
            QTest::addRow("%s, %s", w.name, palette) << QString::fromLatin1(palette) << int(w.shown) << w.atLeast;
}

void TestContrastWindows::everyTextStandsOut()
{
    QFETCH(QString, palette);
    QFETCH(int, shown);
    QFETCH(int, atLeast);
    QApplication::setPalette(paletteNamed(palette));
    QWidget *window = open(Shown(shown));
    QVERIFY(window);
    int checked = 0;
    const QStringList failures = check(window, &checked);
    // For a person to look at: ZIRVO_SHOTS names a folder for a picture of each case.
    if (const QString shots = qEnvironmentVariable("ZIRVO_SHOTS"); !shots.isEmpty())
        window->grab().save(shots + u'/' +
                            QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',') +
                            QStringLiteral(".png"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY2(checked >= atLeast, qPrintable(QStringLiteral("only %1 texts found").arg(checked)));
}

void TestContrastWindows::paletteChangedWhileOpen()
{
    // The desktop switches its colours with every window open, and back.
    QApplication::setPalette(paletteNamed(QStringLiteral("light")));
    Window1 *main = test::freshMainWindow();
    main->CalculateConvergence_Action();
    App::instance()->AppleAboutZirvo_Action();
    App::instance()->HelpZirvoHelp_Action();
    const QList<QWidget *> windows{main, App::instance()->aboutWindow(), App::instance()->helpWindow(),
                                   main->convergenceWindow()};
    for (const char *palette : {"dark", "light"}) {
        QApplication::setPalette(paletteNamed(QString::fromLatin1(palette)));
        QCoreApplication::processEvents();
        QStringList failures;
        for (QWidget *w : windows)
            failures << check(w);
        QVERIFY2(failures.isEmpty(), qPrintable(QString::fromLatin1(palette) + u'\n' + failures.join(u'\n')));
    }
}

ZIRVO_TEST_MAIN(TestContrastWindows)
#include "test_contrast_windows.moc"
