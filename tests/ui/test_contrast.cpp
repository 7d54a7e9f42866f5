// Every text of every window stands out from what is drawn behind it, under a light and a dark
// desktop palette, as the rendered pixels show: a contrast of at least 4.5:1 as WCAG 2 measures
// it (3:1 for the little graphics that carry meaning), both when the palette is there from the
// start and when it changes while the windows are open.
#include "support/zirvotest.h"

#include "ui/aboutwindow.h"
#include "ui/convergencewindow.h"
#include "ui/widgets/chasingarrows.h"
#include "ui/widgets/disclosuretriangle.h"
#include "ui/window2.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace zirvo;

namespace {

constexpr double kText = 4.5;    // WCAG 2, 1.4.3: text
constexpr double kGraphic = 3.0; // WCAG 2, 1.4.11: graphics a person needs to see

// WCAG 2's relative luminance of an sRGB colour.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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

// What the text (or graphic) adds to the pixels of `area`: the strongest contrast between a
// pixel it changed and that pixel without it. No changed pixel at all means it cannot be seen.
double addedContrast(const QImage &with, const QImage &without, const QRect &area)
{
    double best = 1.0;
    const QRect r = area & with.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
    return best;
}

// The most common colour of `area`; with `only`, of the pixels where `image` differs from it.
QRgb commonColour(const QImage &image, const QRect &area, const QImage *only = nullptr)
{
    const QRect r = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!only || only->pixel(x, y) != image.pixel(x, y))
                ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return qRgb(0, 0, 0);
    return std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                            [](auto a, auto b) { return a.second < b.second; })
        ->first;
}

// Where what is behind the text is one colour (a menu item, a selection): the strongest contrast
// of a pixel of `area` against the area's most common colour. With `only`, only the pixels that
// differ from it count (a selection: the pixels that the selection and its text changed).
double againstCommonColour(const QImage &image, const QRect &area, const QImage *only = nullptr)
{
    const QRgb common = commonColour(image, area, only);
    const QRect r = area & image.rect();
    double best = 1.0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!only || only->pixel(x, y) != image.pixel(x, y))
                best = std::max(best, contrast(image.pixel(x, y), common));
    return best;
}

class ContrastCheck {
public:
    explicit ContrastCheck(QWidget *window) : m_window(window) {}

    // Every text and graphic of the window that a person is meant to read; disabled controls are
    // left out, as WCAG leaves them out ("part of an inactive user interface component").
    void checkWindow()
    {
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(m_window) || !w->isEnabled())
                continue;
            if (auto *l = qobject_cast<QLabel *>(w)) {
                if (!l->text().isEmpty())
                    checkRemoved(
                        w, w->rect(), kText, [l](bool on, const QString &t) { l->setText(on ? t : QString()); },
                        l->text());
            } else if (auto *t = qobject_cast<QToolButton *>(w); t && t->arrowType() != Qt::NoArrow) {
                const Qt::ArrowType arrow = t->arrowType();
                checkRemoved(w, w->rect(), kGraphic,
                             [t, arrow](bool on, const QString &) { t->setArrowType(on ? arrow : Qt::NoArrow); });
            } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !qobject_cast<DisclosureTriangle *>(w)) {
                if (!b->text().isEmpty())
                    checkRemoved(
                        w, w->rect(), kText, [b](bool on, const QString &t) { b->setText(on ? t : QString()); },
                        b->text());
            } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
                if (!e->text().isEmpty())
                    checkRemoved(
                        w, w->rect(), kText, [e](bool on, const QString &t) { e->setText(on ? t : QString()); },
                        e->text());
            } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
                // The title's strip along the top edge.
                if (!g->title().isEmpty())
                    checkRemoved(
                        w, QRect(0, 0, g->width(), g->fontMetrics().height() + 4), kText,
                        [g](bool on, const QString &t) { g->setTitle(on ? t : QString()); }, g->title());
            } else if (qobject_cast<DisclosureTriangle *>(w) || qobject_cast<ChasingArrows *>(w)) {
                checkRemoved(w, w->rect(), kGraphic, [w](bool on, const QString &) { w->setVisible(on); });
            } else if (auto *m = qobject_cast<QMenuBar *>(w)) {
                checkMenuBar(m);
            } else if (auto *v = qobject_cast<QChartView *>(w)) {
                checkChart(v);
            }
        }
    }

    // The selected text of a field, on the selection's colour.
    void checkSelection(QLineEdit *field)
    {
        field->setFocus();
        // Selected backwards, the cursor stands where it stands in the empty field, so it is no
        // pixel of the difference.
        field->setSelection(int(field->text().size()), -int(field->text().size()));
        const QRect area = onWindow(field, field->rect());
        const QImage selected = grab();
        const QString text = field->text();
        {
            const QSignalBlocker quiet(field);
            field->setText(QString());
        }
        const QImage empty = grab();
        {
            const QSignalBlocker quiet(field);
            field->setText(text);
        }
        record(field->objectName() + QStringLiteral(" (selected)"), againstCommonColour(selected, area, &empty), kText);
    }

    // The items of the window's menus, each opened in turn.
    void checkMenus(QMenuBar *bar)
    {
        for (QAction *a : bar->actions()) {
            QMenu *menu = a->menu();
            menu->popup(m_window->mapToGlobal(QPoint(0, 0)));
            if (!QTest::qWaitForWindowExposed(menu)) {
                m_failures << menu->objectName() + QStringLiteral(": did not open");
                continue;
            }
            const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (QAction *item : menu->actions())
                if (item->isVisible() && item->isEnabled() && !item->isSeparator())
                    record(item->objectName(), againstCommonColour(image, menu->actionGeometry(item)), kText);
            menu->hide();
        }
    }

    int checked() const { return m_checked; }
    const QStringList &failures() const { return m_failures; }
    QWidget *window() const { return m_window; }

    QImage grab() const { return m_window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private:
    using Toggle = std::function<void(bool on, const QString &text)>;

    // `rect` of `w` in the window, cut to what its parents show of it.
    QRect onWindow(QWidget *w, QRect rect) const
    {
        rect.moveTopLeft(w->mapTo(m_window, rect.topLeft()));
        for (QWidget *p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
            rect &= QRect(p->mapTo(m_window, QPoint(0, 0)), p->size());
        return rect & m_window->rect();
    }

    // Renders the window with and without the text (or graphic) and compares the two. Nothing
    // runs in between, so nothing else on screen changes.
    void checkRemoved(QWidget *w, const QRect &rect, double needed, const Toggle &toggle, const QString &text = {})
    {
        if (w->hasFocus() && needed == kGraphic) {
            // Hidden, it would hand the focus on, and the other control's look would change too.
            m_failures << w->objectName() + QStringLiteral(": has the focus, cannot be compared without it");
            return;
        }
        // One in a scrolled area is measured whole in sight, not cut by the area's edge.
        for (QWidget *p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p))
                scroll->ensureWidgetVisible(w, 0, 0);
        const QRect area = onWindow(w, rect);
        if (area.isEmpty())
            return;
        const QImage with = grab();
        {
            const QSignalBlocker quiet(w);
            toggle(false, text);
        }
        const QImage without = grab();
        {
            const QSignalBlocker quiet(w);
            toggle(true, text);
        }
        record(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + u' ' + text
                                         : w->objectName(),
               addedContrast(with, without, area), needed);
    }

    void checkMenuBar(QMenuBar *bar)
    {
        const QImage image = grab();
        for (QAction *a : bar->actions())
            record(a->objectName(), againstCommonColour(image, onWindow(bar, bar->actionGeometry(a))), kText);
    }

    // The chart's texts one kind at a time: each axis's labels and title, and the legend.
    void checkChart(QChartView *view)
    {
        QChart *chart = view->chart();
        const QRect area = onWindow(view, view->rect());
        for (QAbstractAxis *axis : chart->axes()) {
            const QString name = axis->titleText();
            const auto compare = [&](const QString &what, const std::function<void(bool)> &show) {
                const QImage with = grab();
                show(false);
                const QImage without = grab();
                show(true);
                record(QStringLiteral("chart: ") + what, addedContrast(with, without, area), kText);
            };
            compare(name + QStringLiteral(" labels"), [axis](bool on) { axis->setLabelsVisible(on); });
            compare(name + QStringLiteral(" title"), [axis](bool on) { axis->setTitleVisible(on); });
        }
        const QImage with = grab();
        chart->legend()->setVisible(false);
        const QImage without = grab();
        chart->legend()->setVisible(true);
        record(QStringLiteral("chart: legend"), addedContrast(with, without, area), kText);
    }

    void record(const QString &what, double ratio, double needed)
    {
        ++m_checked;
        if (ratio < needed)
            m_failures << QStringLiteral("%1: %2:1").arg(what).arg(ratio, 0, 'f', 2);
    }

    QWidget *m_window;
    int m_checked = 0;
    QStringList m_failures;
};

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

class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void checkTellsReadableFromNot_data();
    void checkTellsReadableFromNot();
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

void TestContrast::initTestCase()
{
    // Fusion draws with the palette it is given; other styles may paint their own colours.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    m_original = QApplication::palette();
}

void TestContrast::cleanup()
{
    delete m_message;
    m_message = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!qobject_cast<Window1 *>(w) && !qobject_cast<QMenu *>(w))
            w->close();
    QApplication::setPalette(m_original);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget *TestContrast::open(Shown shown)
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

QStringList TestContrast::check(QWidget *window, int *checked)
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
        const QPoint corner = main->content()->mapTo(main, QPoint(4, main->content()->height() - 4));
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

void TestContrast::checkTellsReadableFromNot_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("readable");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << true;
    QTest::newRow("white on the dark scheme's window") << QColor(Qt::white) << QColor(0x22, 0x20, 0x20) << true;
    QTest::newRow("#595959 on white: 7:1") << QColor(0x59, 0x59, 0x59) << QColor(Qt::white) << true;
    QTest::newRow("#999999 on white: 2.8:1") << QColor(0x99, 0x99, 0x99) << QColor(Qt::white) << false;
    QTest::newRow("#333333 on the dark scheme's window")
        << QColor(0x33, 0x33, 0x33) << QColor(0x22, 0x20, 0x20) << false;
    QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << false;
}

void TestContrast::checkTellsReadableFromNot()
{
    // The measure itself, on a label of the windows' size of text in known colours.
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(bool, readable);
    QWidget window;
    window.resize(200, 40);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    window.setPalette(p);
    window.setAutoFillBackground(true);
    auto *label = new QLabel(QStringLiteral("Calculation #: 12"), &window);
    label->setGeometry(10, 10, 180, 20);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ContrastCheck c(&window);
    c.checkWindow();
    QCOMPARE(c.checked(), 1);
    QVERIFY2(c.failures().isEmpty() == readable, qPrintable(c.failures().join(u'\n')));
}

void TestContrast::everyTextStandsOut_data()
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

void TestContrast::everyTextStandsOut()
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

void TestContrast::paletteChangedWhileOpen()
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

ZIRVO_TEST_MAIN(TestContrast)
#include "test_contrast.moc"
