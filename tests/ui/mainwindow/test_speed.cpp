// SPDX-License-Identifier: MIT
// The speed slider, Faster and Slower, and switching fastest mode by the check box and the menu.
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <algorithm>

using namespace zirvo;

using test::frequencyTag;

namespace {
// Drives the speed controls of the main window by clicks, keys, menu items and direct handler
// calls, then reads the effect back through the probes. The controller has two ways to run, a
// paced timer whose interval follows the slider and a thread for fastest mode, and the tests check
// which of the two is active after a switch. Switching also resets the calculation count and swaps
// the frequency text for 100 and back. A test that starts the thread ends it with stopThread()
// before it returns.
const char *const kFrequencyControls[] = {"StaticText4",  "EditField2",  "LittleArrows1",
                                          "StaticText13", "StaticText5", "StaticText6"};
} // namespace

class TestSpeed : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // the slider, frequency or mode that another row left.
    void init();

    void fasterAndSlower_data();
    void fasterAndSlower();
    void sliderSetsThePeriodOnly_data();
    void sliderSetsThePeriodOnly();
    void switchOnWhilePaused();
    void switchOnWhileRunning();
    void switchOffRestoresTheFrequency_data();
    void switchOffRestoresTheFrequency();
    void switchOffWhilePausedStartsNothing();
    void fastestCommand_data();
    void fastestCommand();
    void checkBoxLeavesTheCheckmark();

private:
    // These four look the control up by object name at each call and go through m_w, so they can
    // be used only after init() has set it.
    QSlider *slider() const { return test::control<QSlider>(m_w, QStringLiteral("Slider1")); }
    QCheckBox *fastest() const { return test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1")); }
    QLineEdit *frequency() const { return test::control<QLineEdit>(m_w, QStringLiteral("EditField2")); }
    QPushButton *button(const char *name) const { return test::control<QPushButton>(m_w, QString::fromLatin1(name)); }
    // Whether fastest mode's look is on: the speed and frequency controls off, "100" shown.
    void checkFastestLook(bool on, const QString &frequencyText);
    void stopThread();

    Window1 *m_w = nullptr;
};

void TestSpeed::init()
{
    m_w = test::freshMainWindow();
    // The menu bar outlives the windows of earlier tests; a new window starts without the mark.
    Window1Probe::menuItems(*m_w).SpeedFastest->setChecked(false);
}

// A failed check here by default returns from this helper only: the calling test is marked as
// failed but goes on with its next line.
void TestSpeed::checkFastestLook(bool on, const QString &frequencyText)
{
    QCOMPARE(slider()->isEnabled(), !on);
    // The slider is checked on its own above and the check box below, because the list holds only
    // the controls that belong to the frequency.
    for (const char *name : kFrequencyControls)
        QVERIFY2(test::control(m_w, QString::fromLatin1(name))->isEnabled() == !on, name);
    // The check box must stay usable in both modes, as it is the way back out of fastest mode.
    QVERIFY(fastest()->isEnabled());
    QCOMPARE(frequency()->text(), frequencyText);
    for (const char *name : {"StaticText4", "StaticText13", "EditField2", "LittleArrows1"})
        QCOMPARE(test::control(m_w, QString::fromLatin1(name))->toolTip(), frequencyTag(frequencyText));
}

void TestSpeed::stopThread()
{
    // The order matters: the click asks for the stop, wait() blocks until the thread has ended,
    // and only then are the events it posted to the controller delivered. They are sent directly,
    // so no timer gets a turn in between and the counts read afterwards are final.
    QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
    QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->wait(10000));
    QCoreApplication::sendPostedEvents(&Window1Probe::controller(*m_w));
}

void TestSpeed::fasterAndSlower_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("faster");
    QTest::addColumn<int>("state"); // 0 paused, 1 running paced, 2 fastest mode while paused
    QTest::addColumn<int>("expected");

    QTest::newRow("faster from 350") << 350 << true << 0 << 250;
    QTest::newRow("slower from 350") << 350 << false << 0 << 450;
    QTest::newRow("faster from 101") << 101 << true << 0 << 1;
    // 100 - 100 would be 0, below the slider's range, so the result is held at 1. From 101 the
    // same step lands on 1 exactly.
    QTest::newRow("faster from 100 stops at 1") << 100 << true << 0 << 1;
    QTest::newRow("faster from 1 stays") << 1 << true << 0 << 1;
    QTest::newRow("slower from 900") << 900 << false << 0 << 1000;
    // 950 + 100 = 1050 is held at the upper end, 1000.
    QTest::newRow("slower from 950 stops at 1000") << 950 << false << 0 << 1000;
    QTest::newRow("slower from 1000 stays") << 1000 << false << 0 << 1000;
    QTest::newRow("faster while running") << 350 << true << 1 << 250;
    QTest::newRow("slower while running") << 350 << false << 1 << 450;
    QTest::newRow("faster in fastest mode") << 350 << true << 2 << 250;
    QTest::newRow("slower in fastest mode") << 350 << false << 2 << 450;
}

void TestSpeed::fasterAndSlower()
{
    QFETCH(int, start);
    QFETCH(bool, faster);
    QFETCH(int, state);
    QFETCH(int, expected);

    slider()->setValue(start);
    if (state == 1)
        QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    if (state == 2)
        fastest()->click();
    // The spy is made after the start value is set, so it counts only what the command changes.
    QSignalSpy changes(slider(), &QSlider::valueChanged);

    QCOMPARE(faster ? m_w->SpeedFaster_Action() : m_w->SpeedSlower_Action(), false);
    QCOMPARE(slider()->value(), expected);
    // valueChanged is not emitted for an unchanged value: at 1 or 1000 a step outwards must give
    // no signal, and any other step exactly one.
    QCOMPARE(changes.size(), expected == start ? 0 : 1);
    // In fastest mode the slider is disabled, yet the commands still move it; being disabled
    // blocks the user's input, not setting the value.
    QCOMPARE(slider()->isEnabled(), state != 2);
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive(), state == 1);
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), expected);

    // The menu item does the same.
    (faster ? Window1Probe::menuItems(*m_w).SpeedFaster : Window1Probe::menuItems(*m_w).SpeedSlower)->trigger();
    // The second step starts from the first one's result: 350 goes to 250 and then 150 when
    // faster, while 950 goes to 1000 and stays there when slower.
    const int again = std::clamp(expected + (faster ? -100 : 100), 1, 1000);
    QCOMPARE(slider()->value(), again);
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), again);

    if (state == 2) {
        // The new period applies once fastest mode ends and the paced timer runs again.
        fastest()->click();
        // Leaving fastest mode while paused starts nothing, so Calculate has to be clicked before
        // the paced timer can be seen running.
        QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
        QVERIFY(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
        QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), again);
    }
}

void TestSpeed::sliderSetsThePeriodOnly_data()
{
    QTest::addColumn<int>("state"); // 0 paused, 1 running paced, 2 fastest mode while running
    QTest::newRow("paused") << 0;
    QTest::newRow("running") << 1;
    QTest::newRow("fastest mode") << 2;
}

void TestSpeed::sliderSetsThePeriodOnly()
{
    QFETCH(int, state);
    if (state > 0)
        QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    // Calculate has already started the paced timer, so this click hands the running calculation
    // over to the thread.
    if (state == 2)
        fastest()->click();
    QTest::keyClick(slider(), Qt::Key_Right);            // a user's step of 1
    QCOMPARE(slider()->value(), state == 2 ? 100 : 101); // a disabled slider takes no keys
    // Set from code, the value arrives even while the slider is disabled, so the interval must
    // follow in all three states.
    slider()->setValue(731);
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), 731);
    // Changing the interval must neither start a stopped timer nor stop a running one; the same
    // goes for the thread in the next line.
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive(), state == 1);
    QCOMPARE(ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning(), state == 2);
    if (state == 2)
        stopThread();
    if (state == 0) {
        QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
        QVERIFY(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
        QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), 731);
    }
}

void TestSpeed::switchOnWhilePaused()
{
    {
        // A count other than zero is put in first, so that the zero checked below proves a reset.
        // The block ends the section before the click.
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        s.edit().calculationNum = 8;
    }
    fastest()->click();
    checkFastestLook(true, QStringLiteral("100"));
    // The frequency shown before the switch, 2, is remembered here while the field shows 100.
    QCOMPARE(Window1Probe::oldnum(*m_w), 2);
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
    QVERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    QVERIFY(button("PushButton1")->isEnabled());

    // Calculate then starts the thread, not the paced timer.
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
    QVERIFY(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive());
    stopThread();
}

void TestSpeed::switchOnWhileRunning()
{
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    frequency()->setText(QStringLiteral("9"));
    // Calling the handler directly gives an exact number of steps, without waiting for the timer.
    // Three steps bring the count to 6, two for each.
    for (int i = 0; i < 3; ++i)
        m_w->Timer1_Action();
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(6));
    qint64 tier;
    {
        // The thread's first pass waits for the whole switch.
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        // Read under the same section as the checks below, so neither a paced step nor a thread
        // pass can come between this value and the comparison.
        tier = s->tier;
        fastest()->click();
        QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
        QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
        QCOMPARE(s->calculationNum, qint64(0));
        QCOMPARE(s->tier, tier);
    }
    checkFastestLook(true, QStringLiteral("100"));
    QCOMPARE(Window1Probe::oldnum(*m_w), 9);
    QVERIFY(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive());
    // At least one pass must be published before the stop, or the tier comparison at the end would
    // hold with zero passes and prove nothing.
    QVERIFY(QTest::qWaitFor(
        [this] { return ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished() > 0; }, 10000));
    stopThread();
    // The thread went on from the paced steps' state.
    QCOMPARE(Window1Probe::tier(*m_w),
             tier + 4 * ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished());
}

void TestSpeed::switchOffRestoresTheFrequency_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("restored");
    // clang-format off
    QTest::newRow("20") << "20" << "20";
    QTest::newRow("empty reads 0") << "" << "0";
    QTest::newRow("odd") << "7" << "7";
    // The frequency is remembered as a number, so leading zeros are lost: 0012 is read as 12 and
    // comes back as "12".
    QTest::newRow("leading zeros") << "0012" << "12";
    QTest::newRow("100 itself") << "100" << "100";
    QTest::newRow("four digits") << "9999" << "9999";
    // clang-format on
}

void TestSpeed::switchOffRestoresTheFrequency()
{
    QFETCH(QString, typed);
    QFETCH(QString, restored);
    frequency()->setFocus();
    frequency()->selectAll();
    // The default text is cleared and the new one typed key by key, so it passes through the
    // field's own input checks as a user's would. For the empty row no key follows and the field
    // stays empty.
    QTest::keyClick(frequency(), Qt::Key_Backspace);
    QTest::keyClicks(frequency(), typed);
    QCOMPARE(frequency()->text(), typed);

    fastest()->click();
    checkFastestLook(true, QStringLiteral("100"));
    {
        // Switching on has just set the count to zero, so a 4 is put in to show that switching off
        // resets it as well.
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        s.edit().calculationNum = 4;
    }
    fastest()->click();
    checkFastestLook(false, restored);
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    QCOMPARE(Window1Probe::oldnum(*m_w), restored.toInt());
}

void TestSpeed::switchOffWhilePausedStartsNothing()
{
    fastest()->click();
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    // Waits for a real pass, so that the pause below stops a calculation that was truly under way
    // in fastest mode.
    QVERIFY(QTest::qWaitFor(
        [this] { return ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished() > 0; }, 10000));
    stopThread();
    fastest()->click();
    QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
    QVERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    checkFastestLook(false, QStringLiteral("2"));
}

void TestSpeed::fastestCommand_data()
{
    QTest::addColumn<bool>("menu"); // through the menu item (and its check toggle) or the handler
    QTest::newRow("handler") << false;
    QTest::newRow("menu item") << true;
}

void TestSpeed::fastestCommand()
{
    QFETCH(bool, menu);
    // Counts the toggles of the check box: one for each command shows that it is not switched back
    // and forth on the way.
    QSignalSpy switches(fastest(), &QCheckBox::toggled);
    auto command = [&] {
        // Triggering a checkable action flips its mark before the handler runs, while the direct
        // call leaves the mark to the handler. Both ways must end with the mark and the check box
        // in agreement.
        if (menu)
            Window1Probe::menuItems(*m_w).SpeedFastest->trigger();
        else
            QCOMPARE(m_w->SpeedFastest_Action(), false);
    };

    command();
    QVERIFY(fastest()->isChecked());
    QVERIFY(Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    QCOMPARE(switches.size(), 1);
    checkFastestLook(true, QStringLiteral("100"));
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));

    command();
    QVERIFY(!fastest()->isChecked());
    QVERIFY(!Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    QCOMPARE(switches.size(), 2);
    checkFastestLook(false, QStringLiteral("2"));
}

// Follows the box and the menu mark through four switches: box on, mark off; command, both off;
// command, both on; box off, mark still on. The command therefore has to decide by the box, since
// the mark may differ from it.
void TestSpeed::checkBoxLeavesTheCheckmark()
{
    fastest()->click();
    QVERIFY(fastest()->isChecked());
    QVERIFY(!Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    checkFastestLook(true, QStringLiteral("100"));

    // The command switches off from the check box's state, and marks what it sets.
    m_w->SpeedFastest_Action();
    QVERIFY(!fastest()->isChecked());
    QVERIFY(!Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    m_w->SpeedFastest_Action();
    QVERIFY(Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    fastest()->click();
    QVERIFY(!fastest()->isChecked());
    QVERIFY(Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    checkFastestLook(false, QStringLiteral("2"));
}

ZIRVO_TEST_MAIN(TestSpeed)
#include "test_speed.moc"
