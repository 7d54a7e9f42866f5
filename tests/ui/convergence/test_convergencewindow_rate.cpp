// SPDX-License-Identifier: MIT
// The Convergence window's terms per second is the controller's one rate of the run, whether the
// window watched the run or opened after it.
#include "convergencewindowfixture.h"
#include "support/window1probe.h"

#include <cmath>

using namespace zirvo;
using namespace zirvo::test;

// Each row runs the calculation at full speed or paced, waits for a measured rate, stops it and
// compares the window's readout with the controller's snapshot. In the openedAfter rows the window
// is destroyed before the start and recreated once the thread has ended, so it cannot have
// measured anything itself.
class TestConvergenceRate : public QObject, public ConvergenceWindowFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void readsTheControllersRate_data();
    void readsTheControllersRate();
};

void TestConvergenceRate::readsTheControllersRate_data()
{
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<bool>("openedAfter"); // the window was closed while the run went on

    QTest::newRow("paced") << false << false;
    QTest::newRow("fastest mode") << true << false;
    QTest::newRow("paced, the window opened after the run") << false << true;
    QTest::newRow("fastest mode, the window opened after the run") << true << true;
}

void TestConvergenceRate::readsTheControllersRate()
{
    QFETCH(bool, fastest);
    QFETCH(bool, openedAfter);

    if (openedAfter) {
        m_c->close();
        // Runs the pending deferred deletion now, so that m_c is null before the run starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_c);
    }
    if (fastest)
        test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    else
        test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    const Controller &controller = Window1Probe::controller(*m_w);
    // Pausing before a first rate exists would leave nothing to compare.
    QTRY_VERIFY_WITH_TIMEOUT(controller.snapshot().rate.stepsPerSecond.has_value(), 10000);
    m_w->PushButton2_Action();
    // The rate must be final before it is read twice, in the window and in the snapshot.
    QTRY_VERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    settle();
    if (openedAfter) {
        Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
        m_c = m_w->convergenceWindow();
        settle();
    }

    const std::optional<double> steps = controller.snapshot().rate.stepsPerSecond;
    QVERIFY(steps && *steps > 0);
    const QString said = readout("TermsPerSecond");
    QVERIFY2(said.endsWith(QStringLiteral(" (last run)")), qPrintable(said));
    // A step counts as two terms, doubled before rounding: 1234.6 steps give 2469, not 2470. The
    // narrow no-break spaces that group digits must go, or toLongLong() returns 0.
    QCOMPARE(said.section(u' ', 0, 0).remove(QChar(0x202F)).toLongLong(), std::llround(2 * *steps));
}

ZIRVO_TEST_MAIN(TestConvergenceRate)
#include "test_convergencewindow_rate.moc"
