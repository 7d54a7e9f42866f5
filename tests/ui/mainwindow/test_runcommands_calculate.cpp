// SPDX-License-Identifier: MIT
// Calculate, Pause and Start Over in every way the window offers them: how it looks after each,
// and what Start Over sets.
#include "runcommandsfixture.h"

#include <QSignalSpy>
#include <QTimer>

using namespace zirvo;
using namespace zirvo::test;

// Runs the three commands through each way of giving them. looks alternates Calculate and Pause by
// way of command() and checks the window after each; startOver brings a calculation to a known
// state, records the settings, starts over and compares. The window and the helpers come from the
// fixture, which init sets up and cleanup takes down around every row. QObject has to stay the
// first base, as moc requires.
class TestCalculatePauseStartOver : public QObject, public RunCommandsFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void looks_data();
    void looks();

    void startOver_data();
    void startOver();

private:
    // A failed check inside command() returns only from command(), not from the caller; the test
    // still counts as failed.
    void command(const QString &how, bool calculate);
};

// Calculate (or Pause) the way the row says.
void TestCalculatePauseStartOver::command(const QString &how, bool calculate)
{
    // The texts must match the "how" column of looks_data exactly; anything else ends in the QFAIL
    // at the bottom.
    if (how == u"click") {
        QTest::mouseClick(calculate ? c<QPushButton>("PushButton1") : c<QPushButton>("PushButton2"), Qt::LeftButton);
    } else if (how == u"button handler") {
        if (calculate)
            m_w->PushButton1_Action();
        else
            m_w->PushButton2_Action();
    } else if (how == u"menu handler") {
        // The menu handlers return false in both cases. The conditional calls just one of them.
        QCOMPARE(calculate ? m_w->CalculateCalculate_Action() : m_w->CalculatePause_Action(), false);
    } else if (how == u"menu item") {
        (calculate ? Window1Probe::menuItems(*m_w).CalculateCalculate : Window1Probe::menuItems(*m_w).CalculatePause)
            ->trigger();
    } else if (how == u"Ctrl+X") {
        // The calculate flag plays no part here: the key is the same for both commands, and the
        // state of the window decides which one it gives.
        test::pressKey(Qt::Key_X, Qt::ControlModifier);
    } else {
        QFAIL("unknown way");
    }
}

void TestCalculatePauseStartOver::looks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fastest");
    QTest::newRow("clicks") << "click" << false;
    QTest::newRow("button handlers") << "button handler" << false;
    QTest::newRow("menu handlers") << "menu handler" << false;
    QTest::newRow("menu items") << "menu item" << false;
    QTest::newRow("Ctrl+X") << "Ctrl+X" << false;
    // Not a way that command() knows: looks first moves the focus into the field and then goes on
    // with plain "Ctrl+X".
    QTest::newRow("Ctrl+X from the frequency field") << "Ctrl+X in a field" << false;
    QTest::newRow("clicks, fastest mode") << "click" << true;
    QTest::newRow("Ctrl+X, fastest mode") << "Ctrl+X" << true;
}

void TestCalculatePauseStartOver::looks()
{
    QFETCH(QString, how);
    QFETCH(bool, fastest);

    if (how == u"Ctrl+X in a field") {
        c("EditField2")->setFocus();
        // Makes sure that the focus really moved, since otherwise this row would just repeat the
        // plain Ctrl+X one.
        QCOMPARE(QApplication::focusWidget(), c("EditField2"));
        how = QStringLiteral("Ctrl+X");
    }
    if (fastest)
        c<QCheckBox>("CheckBox1")->setChecked(true);
    // The paused look is checked before any command, with fastest mode already chosen where the
    // row asks for it.
    verifyLook(false);
    // Twice round: the same key or item alternates between the two.
    for (int round = 0; round < 2; ++round) {
        command(how, true);
        verifyLook(true);
        command(how, false);
        // Checked straight after the command, before the wait for the worker thread in fastest
        // mode: the window has to look paused even if the thread is still finishing. The next
        // round starts only once it has ended.
        verifyLook(false);
        if (fastest)
            QTRY_VERIFY_WITH_TIMEOUT(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning(), 10000);
    }
    // Read after the last Pause and, in fastest mode, after the thread has stopped, so a tier that
    // changes during the wait below means something is still calculating.
    const qint64 tier = Window1Probe::tier(*m_w);
    QTest::qWait(150); // one period of Timer1
    QCOMPARE(Window1Probe::tier(*m_w), tier);
}

void TestCalculatePauseStartOver::startOver_data()
{
    // "running" tells whether Calculate is pressed once the steps have been made by hand; Start
    // Over has to leave that state as it finds it.
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("how");

    // clang-format off
    QTest::newRow("running, click") << true << false << "2" << "click";
    QTest::newRow("running, Ctrl+Z, frequency 6") << true << false << "6" << "Ctrl+Z";
    QTest::newRow("paused, click") << false << false << "2" << "click";
    QTest::newRow("paused, menu item, frequency 6") << false << false << "6" << "menu item";
    QTest::newRow("paused, menu handler, frequency 5") << false << false << "5" << "menu handler";
    // Fastest mode is only switched on here, not run, so this row shows that Start Over leaves the
    // check box alone.
    QTest::newRow("paused, fastest mode on") << false << true << "6" << "button handler";
    // clang-format on
}

void TestCalculatePauseStartOver::startOver()
{
    QFETCH(bool, running);
    QFETCH(bool, fastest);
    QFETCH(QString, frequency);
    QFETCH(QString, how);

    // A calculation under way, with settings that Start Over must leave alone. A period of a
    // second keeps the real Timer1 out of the way while the handlers step the calculation.
    c<QSlider>("Slider1")->setValue(1000);
    // Set before the steps, because the frequency decides which of them refresh EditField1.
    c<QLineEdit>("EditField2")->setText(frequency);
    // Folds the panel, so that the height recorded below differs from that of a new window and an
    // unwanted unfolding would show.
    m_w->AppleHideOptions_Action();
    for (int i = 0; i < 4; ++i)
        m_w->Timer1_Action();
    // 65 ticks carry once: one minute and five seconds, "0:00:01:05" below. The four steps before
    // them bring the tier to 1 + 4 * 4 = 17, so a reset to 1 can be told from no change.
    for (int i = 0; i < 65; ++i)
        m_w->Timer2_Action();
    if (fastest)
        c<QCheckBox>("CheckBox1")->setChecked(true);
    if (running)
        m_w->PushButton1_Action();
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:01:05"));
    if (frequency != u"5")
        QVERIFY(text("EditField1") != QStringLiteral("4"));

    // The settings are recorded after the preparation and before the command, and compared again
    // once Start Over has run.
    const int slider = c<QSlider>("Slider1")->value();
    const QString shownFrequency = text("EditField2");
    const int oldnum = Window1Probe::oldnum(*m_w);
    const int height = Window1Probe::contentHeight(*m_w);
    const bool fastestChecked = Window1Probe::menuItems(*m_w).SpeedFastest->isChecked();

    // A way not listed here would do nothing, and the checks below would then fail on the values
    // of the fourth step.
    if (how == u"click")
        QTest::mouseClick(c<QPushButton>("PushButton3"), Qt::LeftButton);
    else if (how == u"button handler")
        m_w->PushButton3_Action();
    else if (how == u"menu handler")
        QCOMPARE(m_w->CalculateStartOver_Action(), false);
    else if (how == u"menu item")
        Window1Probe::menuItems(*m_w).CalculateStartOver->trigger();
    else if (how == u"Ctrl+Z")
        test::pressKey(Qt::Key_Z, Qt::ControlModifier);

    // At once, whatever the display frequency.
    QCOMPARE(text("EditField1"), QStringLiteral("4"));
    // The state before the first step: tier 1 is shown as "1/1", and the term count is 2 * 0 + 1 =
    // 1.
    QCOMPARE(text("StaticText7"), QStringLiteral("1/1"));
    QCOMPARE(text("StaticText12"), QStringLiteral("1"));
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:00:00"));
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1));
    QCOMPARE(Window1Probe::ActualPi(*m_w), QStringLiteral("4"));
    // The count towards the next refresh begins again as well, so nothing is left over from the
    // steps before.
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    // The clock's fields are checked besides the caption, because the next tick counts on from
    // them. Days has one digit, the others two.
    QCOMPARE(QStringList({Window1Probe::seconds(*m_w), Window1Probe::minutes(*m_w), Window1Probe::hours(*m_w),
                          Window1Probe::days(*m_w)}),
             QStringList({"00", "00", "00", "0"}));
    // Nothing else.
    verifyLook(running);
    QCOMPARE(c<QSlider>("Slider1")->value(), slider);
    QCOMPARE(c<QCheckBox>("CheckBox1")->isChecked(), fastest);
    QCOMPARE(Window1Probe::menuItems(*m_w).SpeedFastest->isChecked(), fastestChecked);
    QCOMPARE(text("EditField2"), shownFrequency);
    QCOMPARE(Window1Probe::oldnum(*m_w), oldnum);
    QCOMPARE(Window1Probe::contentHeight(*m_w), height);
    // isVisibleTo asks about the label relative to the window, whether or not the window itself is
    // on screen. The folded label still showing means the panel stayed folded.
    QVERIFY(c("StaticText14")->isVisibleTo(m_w));

    // The calculation and the clock go on from the beginning.
    m_w->Timer1_Action();
    // One step from the start gives 1 + 4 = 5; without the reset it would be 17 + 4 = 21.
    QCOMPARE(Window1Probe::tier(*m_w), qint64(5));
    QCOMPARE(Window1Probe::ActualPi(*m_w), expectedPi(1));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/5"));
    QCOMPARE(text("StaticText12"), QStringLiteral("3"));
    m_w->Timer2_Action();
    // Likewise one second, not the 0:00:01:06 that would follow the time before Start Over.
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:00:01"));
    verifyLook(running);
}

ZIRVO_TEST_MAIN(TestCalculatePauseStartOver)
#include "test_runcommands_calculate.moc"
