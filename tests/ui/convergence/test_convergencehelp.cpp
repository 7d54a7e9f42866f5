// SPDX-License-Identifier: MIT
// The Convergence window's help: "?" (the key and the button) opens it and closes it again, F1
// only brings it up; it opens where it covers neither the main window's value field, buttons,
// time and count nor, where the screen has room, either window, at the default desktop font and
// at qt6ct's larger one (12 points where Qt's default is 9), on the screens people have.
#include "support/convergencehelpprobe.h"
#include "support/convergencewindowprobe.h"
#include "support/screenplaces.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/convergence/convergencehelp.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/placement.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>

using namespace zirvo;
using test::kFrame;
using test::kLargerFont;
using test::Where;

namespace {

enum class Press { Button, Key, ShiftedKey, KeyInHelp, F1 };

} // namespace

class TestConvergenceHelp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void questionMarkOpensAndCloses_data();
    void questionMarkOpensAndCloses();
    void opensWherePlacementSays();
    void clearOfTheMainWindow_data();
    void clearOfTheMainWindow();

private:
    void openConvergence();
    // The help, opened from a Convergence window opened for it; null when either did not open.
    ConvergenceHelp *openHelp();

    Window1 *m_w = nullptr;
    QPointer<ConvergenceWindow> m_c;
    test::DesktopFont m_font;
};

void TestConvergenceHelp::init()
{
    // Its keys are its own: none is claimed twice.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
    m_w = test::freshMainWindow();
}

void TestConvergenceHelp::cleanup()
{
    if (m_c)
        m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_font.reset();
}

void TestConvergenceHelp::openConvergence()
{
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    m_c = m_w->convergenceWindow();
    QVERIFY(m_c && test::waitForActive(m_c));
    QTRY_COMPARE(QApplication::activeWindow(), m_c.data());
}

ConvergenceHelp *TestConvergenceHelp::openHelp()
{
    openConvergence();
    if (QTest::currentTestFailed())
        return nullptr;
    m_c->showHelp();
    return qobject_cast<ConvergenceHelp *>(ConvergenceWindowProbe::helpWindow(*m_c));
}

void TestConvergenceHelp::questionMarkOpensAndCloses_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("closes"); // the second press
    QTest::newRow("the button") << int(Press::Button) << true;
    QTest::newRow("the key") << int(Press::Key) << true;
    QTest::newRow("the key with the Shift that types it") << int(Press::ShiftedKey) << true;
    QTest::newRow("the key in the help itself") << int(Press::KeyInHelp) << true;
    QTest::newRow("F1 only brings it up") << int(Press::F1) << false;
}

void TestConvergenceHelp::questionMarkOpensAndCloses()
{
    QFETCH(int, press);
    QFETCH(bool, closes);
    openConvergence();
    if (QTest::currentTestFailed())
        return;
    auto *button = m_c->findChild<QAbstractButton *>(QStringLiteral("HelpButton"));
    QVERIFY(button);
    auto pressIt = [&] {
        switch (Press(press)) {
        case Press::Button:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case Press::Key:
        case Press::KeyInHelp:
            test::pressKey(Qt::Key_Question);
            break;
        case Press::ShiftedKey:
            test::pressKey(Qt::Key_Question, Qt::ShiftModifier);
            break;
        case Press::F1:
            test::pressKey(Qt::Key_F1);
            break;
        }
    };
    // Opened from the Convergence window, with the keyboard in one of its readouts' buttons.
    m_c->findChild<QWidget *>(QStringLiteral("ExportButton"))->setFocus();
    pressIt();
    QPointer<QWidget> help = ConvergenceWindowProbe::helpWindow(*m_c);
    QVERIFY(help && help->isVisible());
    if (Press(press) == Press::KeyInHelp) {
        QVERIFY(test::waitForActive(help));
        QTRY_COMPARE(QApplication::activeWindow(), help.data());
    } else {
        // Back in the Convergence window, as after a click on its button.
        m_c->activateWindow();
        QVERIFY(test::waitForActive(m_c));
        QTRY_COMPARE(QApplication::activeWindow(), m_c.data());
    }
    pressIt();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (closes) {
        QVERIFY(!help);
        QVERIFY(m_c->isVisible());
        // And opens again.
        m_c->activateWindow();
        QVERIFY(test::waitForActive(m_c));
        QTRY_COMPARE(QApplication::activeWindow(), m_c.data());
        pressIt();
        QVERIFY(ConvergenceWindowProbe::helpWindow(*m_c) && ConvergenceWindowProbe::helpWindow(*m_c)->isVisible());
    } else {
        QVERIFY(help && help->isVisible());
    }
}

void TestConvergenceHelp::opensWherePlacementSays()
{
    ConvergenceHelp *help = openHelp();
    QVERIFY(help);
    const QRect available = m_c->screen()->availableGeometry();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The compositor places it; it only has the size it wants, as far as the screen goes.
        QCOMPARE(help->size(), ConvergenceHelpProbe::sizes(*help).preferred.boundedTo(available.size()));
        return;
    }
    const QRect expected = placeClear(available, {keptInSight(m_w), m_w->frameGeometry(), m_c->frameGeometry()},
                                      m_c->frameGeometry(), frameMargins(m_c), ConvergenceHelpProbe::sizes(*help));
    QCOMPARE(help->geometry(), expected);
    QVERIFY(!help->frameGeometry().intersects(keptInSight(m_w)));
}

void TestConvergenceHelp::clearOfTheMainWindow_data()
{
    QTest::addColumn<QSize>("screen"); // in logical pixels
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("points"); // the desktop's font; 0: Qt's default
    QTest::addColumn<int>("where");  // the main window: centred, against the left or the right edge
    for (QSize s : test::kCommonScreens) {
        for (double scale : {1.0, 1.5}) {
            const QSize logical = test::logicalScreen(s, scale);
            for (int points : {0, kLargerFont}) {
                for (int where : {0, 1, 2}) {
                    QTest::addRow("%dx%d at %g, %s, %s", s.width(), s.height(), scale,
                                  points ? "larger font" : "default font",
                                  where == 0   ? "centred"
                                  : where == 1 ? "left"
                                               : "right")
                        << logical << scale << points << where;
                }
            }
        }
    }
}

void TestConvergenceHelp::clearOfTheMainWindow()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(int, points);
    QFETCH(int, where);
    if (points) {
        m_font.setPointSize(points);
        m_w = test::freshMainWindow();
    }
    ConvergenceHelp *help = openHelp();
    QVERIFY(help);

    // The main window where a person left it, framed as a window manager frames it.
    const QRect available(QPoint(0, 0), screen);
    const QRect main = test::mainFrameAt(available, m_w, Where(where));
    const QRect keep = test::keptInSightAt(m_w, main);
    const QRect convergence = placeBeside(available, main, kFrame, m_c->sizes(), keep).marginsAdded(kFrame);
    const QRect r =
        placeClear(available, {keep, main, convergence}, convergence, kFrame, ConvergenceHelpProbe::sizes(*help));
    const QRect framed = r.marginsAdded(kFrame);
    const QString what = QStringLiteral(" (main %1,%2 %3x%4, Convergence %5,%6 %7x%8, help %9,%10 %11x%12)")
                             .arg(main.x())
                             .arg(main.y())
                             .arg(main.width())
                             .arg(main.height())
                             .arg(convergence.x())
                             .arg(convergence.y())
                             .arg(convergence.width())
                             .arg(convergence.height())
                             .arg(framed.x())
                             .arg(framed.y())
                             .arg(framed.width())
                             .arg(framed.height());
    QVERIFY2(available.contains(framed), qPrintable(QStringLiteral("off the screen") + what));
    QVERIFY2(r.width() >= ConvergenceHelpProbe::sizes(*help).minimum.width() &&
                 r.height() >= ConvergenceHelpProbe::sizes(*help).minimum.height(),
             qPrintable(what));
    QVERIFY2(!framed.intersects(keep), qPrintable(QStringLiteral("it covers the main window's controls") + what));
    // At scale 1 it covers none of the main window; with that centred, there is room for all
    // three side by side (against an edge the Convergence window may take all the rest).
    if (scale == 1)
        QVERIFY2(!framed.intersects(main), qPrintable(QStringLiteral("it covers the main window") + what));
    if (scale == 1 && where == 0)
        QVERIFY2(!framed.intersects(convergence),
                 qPrintable(QStringLiteral("it covers the Convergence window") + what));
}

ZIRVO_TEST_MAIN(TestConvergenceHelp)
#include "test_convergencehelp.moc"
