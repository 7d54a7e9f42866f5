// The run logic on its own, without a window: Calculate, Pause and Start Over with their signals,
// the paced step at a display frequency, fastest mode on and off, loads, and the thread's passes
// against the series worked out here.
#include "control/controller.h"
#include "core/numtext.h"
#include "format/pifile.h"
#include "support/bits.h"
#include "support/controllerprobe.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <vector>

using namespace zirvo;
using zirvo::test::sameBits;

namespace {

// The run from "4" and tier 1 as the series is written: divide by 4, subtract 1/(tier + 2), add
// 1/(tier + 4), multiply by 4; two calculations a pass, the value shown when the count is the
// display frequency.
struct PlainRun {
    // Goes up by 4 a pass, since a pass uses the two odd denominators tier + 2 and tier + 4. After
    // n passes from the start it is 1 + 4n, which the tests use to turn a tier into a number of
    // passes.
    std::int64_t tier = 1;
    double value = 4;
    // Calculations since the last refresh, not since the start: it goes back to 0 whenever the
    // shown value is replaced.
    std::int64_t count = 0;
    double shown = 4;
    std::int64_t shownTier = 1;
    bool refreshed = false; // shown is a pass's value, not the opening "4"

    // Carries on from where the last call stopped, so n calls of one pass equal one call of n
    // passes at the same frequency. pacedSteps uses the first form, the thread tests the second.
    void passes(std::int64_t n, double frequency)
    {
        for (std::int64_t i = 0; i < n; ++i) {
            // The order of the operations matters: floating-point sums round at each step, so an
            // algebraically equal form could differ in the last bits and fail the comparison. From
            // the start: 4 / 4 = 1, less 1/3, plus 1/5, times 4 gives about 3.4667, and the tier
            // becomes 5.
            value = ((value / 4 - 1.0 / double(tier + 2)) + 1.0 / double(tier + 4)) * 4;
            tier += 4;
            count += 2;
            // At or above, not equal: with 7 the count runs 2, 4, 6, 8 and refreshes on the fourth
            // pass, then starts from 0 without keeping the 1 left over. A frequency of 0 or 1
            // refreshes on each pass.
            if (double(count) >= frequency) {
                shown = value;
                shownTier = tier;
                refreshed = true;
                count = 0;
            }
        }
    }
};

// Fastest mode on or not, then running or not, as a user sets them before the command tested.
void enterMode(Controller &c, bool fastest, bool running)
{
    // Fastest mode goes first so that calculate() starts straight on the thread. The other order,
    // switching while already running, is what fastestOnAndOff covers.
    if (fastest)
        c.setFastest(true);
    if (running)
        c.calculate();
}

// The snapshot through a const controller: what a display or a save reads.
Controller::Snapshot snap(const Controller &c)
{
    return c.snapshot();
}

// Whether the snapshot is exactly the plain run, bit for bit.
QString differences(const Controller::Snapshot &s, const PlainRun &p)
{
    // An empty result means a match. Mismatches are gathered instead of stopping at the first, so
    // one failure message tells the whole state.
    QStringList d;
    if (s.tier != p.tier)
        d << QStringLiteral("tier %1, not %2").arg(s.tier).arg(p.tier);
    // Both forms are compared because the text is a separate thing to get wrong: a snapshot can
    // hold the right number and still give another text for it.
    if (!sameBits(s.pi.value, p.value) || s.pi.text() != piText(p.value))
        d << QStringLiteral("pi %1, not %2").arg(s.pi.text(), piText(p.value));
    if (s.calculationNum != p.count)
        d << QStringLiteral("count %1, not %2").arg(s.calculationNum).arg(p.count);
    // Before the first refresh the display holds the opening text, so only the text is compared
    // then; the bits count once a pass's value has been shown.
    const QString shown = p.refreshed ? piText(p.shown) : QStringLiteral("4");
    if (s.display.text() != shown || (p.refreshed && !sameBits(s.display.value, p.shown)))
        d << QStringLiteral("shown %1, not %2").arg(s.display.text(), shown);
    if (s.displayTier != p.shownTier)
        d << QStringLiteral("shown at tier %1, not %2").arg(s.displayTier).arg(p.shownTier);
    return d.join(QStringLiteral("; "));
}

// The timers of the controller that are running.
QStringList activeTimers(const Controller &c)
{
    QStringList active;
    for (const QTimer *t : c.findChildren<QTimer *>()) {
        if (t->isActive())
            active << t->objectName();
    }
    // The paced timer is asked for through the probe, apart from the QTimer children searched
    // above.
    if (ControllerProbe::pacedTimer(c)->isActive())
        active << QStringLiteral("Timer1 (paced)");
    return active;
}

bool waitForThreadEnd(Controller &c)
{
    // Blocks for at most ten seconds without running the event loop, so no timer fires meanwhile.
    // A thread that was never started counts as ended, which lets paced tests call this too. Never
    // call it while holding a Section, since the thread needs the state to finish its pass.
    if (!ControllerProbe::thread(c)->wait(10000))
        return false;
    // Its end reaches the controller as a queued call.
    QCoreApplication::sendPostedEvents(&c);
    return true;
}

} // namespace

// The tests step the controller by hand with pacedStep() and clockTick(); its timers fire only
// where an event loop runs, as in the QTRY_ lines. A ControllerProbe::Section holds the state the
// thread works on, so commands and checks inside one are a single step to the thread, and the
// controller's own methods may be called within it. The thread's pass count and its budget are
// totals over all runs: Start Over does not set them back, so a later budget has to be the passes
// so far plus the new ones.
class TestController : public QObject {
    Q_OBJECT
private slots:
    void runCommands_data();
    void runCommands();
    void commandsEndWithASnapshot_data();
    void commandsEndWithASnapshot();
    void pacedSteps_data();
    void pacedSteps();
    void fastestOnAndOff_data();
    void fastestOnAndOff();
    void startOver_data();
    void startOver();
    void load_data();
    void load();
    void clock_data();
    void clock();
    void threadPasses_data();
    void threadPasses();
    void oneSectionIsOneStep();
    void fastestRunIsSampledFromItsFirstTerms();
    void closeEndsEverything_data();
    void closeEndsEverything();
};

// ---- What each command tells ----

void TestController::commandsEndWithASnapshot_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("snapshots");   // commandDone signals it gives
    QTest::addColumn<int>("frequencies"); // frequencyShown signals it gives
    // clang-format off
    QTest::newRow("open") << "open" << 1 << 0;
    QTest::newRow("Calculate") << "calculate" << 1 << 0;
    QTest::newRow("Pause") << "pause" << 1 << 0;
    QTest::newRow("Start Over") << "startOver" << 1 << 0;
    QTest::newRow("fastest mode on") << "fastestOn" << 1 << 1;
    QTest::newRow("fastest mode off") << "fastestOff" << 1 << 1;
    QTest::newRow("a load") << "load" << 1 << 0;
    QTest::newRow("a paced step: the display is due instead") << "pacedStep" << 0 << 0;
    QTest::newRow("a new display frequency: the field has it") << "frequency" << 0 << 0;
    QTest::newRow("a clock tick: the clock changed instead") << "clockTick" << 0 << 0;
    // clang-format on
}

void TestController::commandsEndWithASnapshot()
{
    QFETCH(QString, command);
    QFETCH(int, snapshots);
    QFETCH(int, frequencies);

    Controller c;
    c.open();
    c.setFrequency(7);
    // Three steps at frequency 7 leave the count at 6, just short of a refresh: the tier is 13
    // while the display still says 4. The value and the display therefore differ, and a snapshot
    // that mixed them up would fail below.
    for (int i = 0; i < 3; ++i)
        c.pacedStep();
    // The state a command starts from is set before the listeners are connected, so the signals of
    // this preparation are not counted.
    if (command == QLatin1String("pause"))
        c.calculate();
    if (command == QLatin1String("fastestOff"))
        c.setFastest(true);
    std::vector<Controller::Snapshot> told;
    // The snapshot arrives by reference, so a copy is stored. The connection is direct, since both
    // ends live on this thread, and the list is complete when the command returns.
    connect(&c, &Controller::commandDone, &c, [&told](const Controller::Snapshot &s) { told.push_back(s); });
    QSignalSpy shown(&c, &Controller::frequencyShown);

    SavedCalculation calc;
    calc.pi = QStringLiteral("3.142591654339543");
    calc.tier = 2001;
    if (command == QLatin1String("open"))
        c.open();
    else if (command == QLatin1String("calculate"))
        c.calculate();
    else if (command == QLatin1String("pause"))
        c.pause();
    else if (command == QLatin1String("startOver"))
        c.startOver();
    else if (command == QLatin1String("fastestOn"))
        c.setFastest(true);
    else if (command == QLatin1String("fastestOff"))
        c.setFastest(false);
    else if (command == QLatin1String("load"))
        c.load(calc);
    else if (command == QLatin1String("pacedStep"))
        c.pacedStep();
    else if (command == QLatin1String("frequency"))
        c.setFrequency(9);
    else if (command == QLatin1String("clockTick"))
        c.clockTick();
    else
        QFAIL("unknown command");

    QCOMPARE(int(told.size()), snapshots);
    QCOMPARE(int(shown.size()), frequencies);
    if (frequencies > 0)
        QCOMPARE(double(shown.first().at(0).toInt()), c.frequency());
    if (snapshots > 0) {
        // Paced, nothing moves after the command: what it told is the state it left.
        const Controller::Snapshot &s = told.back();
        // No event loop has run since the command, so even after Calculate, which leaves timers
        // going, no step or tick can have come in between.
        const Controller::Snapshot now = snap(c);
        QCOMPARE(s.tier, now.tier);
        QCOMPARE(s.pi.text(), now.pi.text());
        QCOMPARE(s.calculationNum, now.calculationNum);
        QCOMPARE(s.display.text(), now.display.text());
        QCOMPARE(s.displaySerial, now.displaySerial);
        QCOMPARE(s.running, now.running);
        QCOMPARE(s.fastest, now.fastest);
        QCOMPARE(s.elapsed, now.elapsed);
    }
    // Calculate leaves the controller running, so it is paused before it goes out of scope.
    c.pause();
    QVERIFY(waitForThreadEnd(c));
}

// ---- Calculate and Pause ----

void TestController::runCommands_data()
{
    QTest::addColumn<QString>("commands"); // c: calculate, p: pause
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<QList<bool>>("changes"); // what runningChanged says, in order

    using L = QList<bool>;
    QTest::newRow("calculate") << "c" << false << L{true};
    QTest::newRow("calculate, pause") << "cp" << false << L{true, false};
    QTest::newRow("calculate twice: one change") << "cc" << false << L{true};
    QTest::newRow("pause while paused: no change") << "p" << false << L{};
    QTest::newRow("calculate, pause, calculate") << "cpc" << false << L{true, false, true};
    QTest::newRow("fastest: calculate") << "c" << true << L{true};
    QTest::newRow("fastest: calculate, pause") << "cp" << true << L{true, false};
    QTest::newRow("fastest: calculate, pause, calculate") << "cpc" << true << L{true, false, true};
}

void TestController::runCommands()
{
    QFETCH(QString, commands);
    QFETCH(bool, fastest);
    QFETCH(QList<bool>, changes);

    Controller c;
    c.open();
    if (fastest)
        c.setFastest(true);
    QSignalSpy spy(&c, &Controller::runningChanged);
    for (QChar command : commands) {
        if (command == u'c')
            c.calculate();
        else
            c.pause();
    }
    // The last command alone decides the final state, whatever came before it.
    const bool running = commands.endsWith(u'c');

    QList<bool> said;
    for (const QList<QVariant> &args : spy)
        said << args.at(0).toBool();
    QCOMPARE(said, changes);
    QCOMPARE(c.isRunning(), running);
    QCOMPARE(snap(c).running, running);
    {
        // Read under the section from the state shared with the thread, apart from what
        // isRunning() answers: the two must not drift apart.
        ControllerProbe::Section s(ControllerProbe::state(c));
        QCOMPARE(s->running, running); // what the thread goes by
        QCOMPARE(s->fastest, fastest);
    }
    // While running, the passes come from the paced timer or from the thread, not both; otherwise
    // the series would be stepped from two sides. The clock runs in either mode.
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);
    // Checked only while running: just after a pause in fastest mode the thread may still be
    // finishing, so either answer would be right.
    if (running)
        QCOMPARE(ControllerProbe::thread(c)->isRunning(), fastest);

    // Paused, nothing goes on: the thread ends and no timer is left running.
    c.pause();
    QVERIFY(waitForThreadEnd(c));
    QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
}

// ---- The paced step ----

void TestController::pacedSteps_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("every"); // steps between refreshes; 0: never

    // The expected interval is the smallest whole number of steps, at least 1, whose doubled value
    // reaches the frequency. For 100 that is 50; for 101 it is 51, as 2 * 50 = 100 falls short;
    // for 2.5 it is 2; for 0 it is 1.
    QTest::newRow("2: every step") << 2.0 << 6 << 1;
    QTest::newRow("4: every second step") << 4.0 << 6 << 2;
    QTest::newRow("6: every third step") << 6.0 << 9 << 3;
    QTest::newRow("100: every fiftieth step") << 100.0 << 120 << 50;
    // The count grows by 2: a frequency it steps over refreshes at the next even count.
    QTest::newRow("7: odd, every fourth step") << 7.0 << 10 << 4;
    QTest::newRow("1: every step") << 1.0 << 6 << 1;
    QTest::newRow("0 (an empty field): every step") << 0.0 << 6 << 1;
    QTest::newRow("101: every 51st step") << 101.0 << 120 << 51;
    QTest::newRow("2.5: every second step") << 2.5 << 6 << 2;
}

void TestController::pacedSteps()
{
    QFETCH(double, frequency);
    QFETCH(int, steps);
    QFETCH(int, every);

    Controller c;
    c.open();
    QSignalSpy due(&c, &Controller::displayDue);
    PlainRun plain;
    // Taken before the frequency is set, so a display written by setFrequency itself would show up
    // as one serial too many at the first step.
    std::uint64_t serial = snap(c).displaySerial;
    c.setFrequency(frequency);
    for (int i = 1; i <= steps; ++i) {
        c.pacedStep();
        plain.passes(1, frequency);
        const Controller::Snapshot s = snap(c);
        const QString row = QStringLiteral("after step %1: ").arg(i);
        QVERIFY2(differences(s, plain).isEmpty(), qPrintable(row + differences(s, plain)));
        // Independently of the plain run: the count and which step is on display.
        const bool refresh = every > 0 && i % every == 0;
        // With a refresh at every third step, step 4 gives 4 % 3 = 1 and a count of 2, while step
        // 3 gives 0 and a count just started again.
        const int sinceRefresh = every > 0 ? i % every : i;
        QVERIFY2(s.calculationNum == 2 * sinceRefresh, qPrintable(row + QString::number(s.calculationNum)));
        QVERIFY2(s.displaySerial == serial + (refresh ? 1 : 0), qPrintable(row + QStringLiteral("shown written")));
        serial = s.displaySerial;
        // The signal comes once a step, whether or not the shown value was replaced.
        QCOMPARE(due.size(), i);
    }
    QCOMPARE(plain.refreshed, every > 0);
}

// ---- Fastest mode ----

void TestController::fastestOnAndOff_data()
{
    QTest::addColumn<double>("frequency"); // the display frequency when fastest mode goes on
    QTest::addColumn<bool>("running");
    // The whole number the controller keeps while fastest mode puts its own frequency in place,
    // and goes back to afterwards.
    QTest::addColumn<int>("oldnum");
    QTest::addColumn<QString>("restored");

    QTest::newRow("2, paused") << 2.0 << false << 2 << "2";
    QTest::newRow("20, running") << 20.0 << true << 20 << "20";
    QTest::newRow("an empty field reads 0") << 0.0 << false << 0 << "0";
    QTest::newRow("7, running") << 7.0 << true << 7 << "7";
    QTest::newRow("100 itself") << 100.0 << false << 100 << "100";
    QTest::newRow("9999, running") << 9999.0 << true << 9999 << "9999";
    // 12.9 is kept as 12 and comes back as 12: the fraction is lost for good by switching on and
    // off.
    QTest::newRow("a fraction is cut") << 12.9 << false << 12 << "12";
}

void TestController::fastestOnAndOff()
{
    QFETCH(double, frequency);
    QFETCH(bool, running);
    QFETCH(int, oldnum);
    QFETCH(QString, restored);

    Controller c;
    c.open();
    c.setFrequency(5);
    // Two steps at frequency 5 bring the tier to 9 and the count to 4, still below a refresh, so
    // both have something to keep or to lose in the switch.
    c.pacedStep();
    c.pacedStep();
    QCOMPARE(c.calculationNum(), std::int64_t(4));
    if (running)
        c.calculate();
    QSignalSpy shown(&c, &Controller::frequencyShown);

    {
        // One step for the thread: its first pass comes after the whole switch.
        ControllerProbe::Section s(ControllerProbe::state(c));
        c.setFrequency(frequency);
        s.edit().calculationNum = 4; // on must start the count again
        c.setFastest(true);
        QCOMPARE(shown.size(), 1);
        // takeFirst empties the spy, so the check after switching off again expects one signal,
        // not two.
        QCOMPARE(shown.takeFirst().at(0).toInt(), kFastestFrequency);
        QCOMPARE(c.frequency(), double(kFastestFrequency));
        QCOMPARE(s->calculationNum, std::int64_t(0));
        // Only the count starts again; the series goes on from the 1 + 2 * 4 it had reached.
        QCOMPARE(s->tier, std::int64_t(9));
        QVERIFY(s->fastest);
        QCOMPARE(c.oldnum(), oldnum);
        QVERIFY(c.isFastest());
        QVERIFY(snap(c).fastest);
        QVERIFY(!ControllerProbe::pacedTimer(c)->isActive());
        // A running controller has its thread started by the switch itself, while the section
        // still keeps the first pass waiting. That is why the tier and count above can be checked
        // exactly.
        QCOMPARE(ControllerProbe::thread(c)->isRunning(), running);
        QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);
    }
    // At least one pass must be published first, so that switching off meets a run that has really
    // moved on the thread.
    if (running)
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > 0, 10000);

    {
        ControllerProbe::Section s(ControllerProbe::state(c));
        s.edit().calculationNum = 8; // off must start the count again
        c.setFastest(false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(numberToText(std::int64_t(shown.takeFirst().at(0).toInt())), restored);
        QCOMPARE(c.frequency(), double(oldnum));
        QCOMPARE(s->calculationNum, std::int64_t(0));
        QVERIFY(!s->fastest);
    }
    QCOMPARE(c.oldnum(), oldnum);
    QVERIFY(!c.isFastest());
    // A running calculation is handed back to the paced timer; a paused one stays paused.
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running);
    QCOMPARE(c.isRunning(), running);
    // The thread sees fastest mode off and ends by itself, its last pass kept.
    QVERIFY(waitForThreadEnd(c));
    // The paced timer is already active here, but no event loop has run since the switch, so the
    // tier comes from the thread's passes alone. When paused there are none, and it is still 9.
    QCOMPARE(c.tier(), 9 + 4 * ControllerProbe::thread(c)->passesPublished());
    if (running)
        c.pause();
    QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
}

// ---- Start Over and loads ----

void TestController::startOver_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("fastest");
    QTest::newRow("paused") << false << false;
    QTest::newRow("running") << true << false;
    QTest::newRow("paused, fastest mode") << false << true;
    QTest::newRow("running, fastest mode") << true << true;
}

void TestController::startOver()
{
    QFETCH(bool, running);
    QFETCH(bool, fastest);

    Controller c;
    c.open();
    c.setFrequency(5);
    // At frequency 5 the third step brings the count to 6 and refreshes, so the display holds a
    // calculated value that Start Over has to replace with 4.
    for (int i = 0; i < 3; ++i)
        c.pacedStep();
    // 65 ticks make one minute and five seconds; the caption reads days, hours, minutes, seconds.
    for (int i = 0; i < 65; ++i)
        c.clockTick();
    QCOMPARE(c.elapsed(), QStringLiteral("0:00:01:05"));
    // A value unlike the 5 used above: fastest mode stores it, and oldnum() must still be 6 after
    // Start Over, or 0 where fastest mode was never on.
    c.setFrequency(6);
    enterMode(c, fastest, running);
    if (running && fastest)
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > Calculate::kBatch, 10000);

    QSignalSpy resets(&c, &Controller::calculationReset);
    QSignalSpy clocks(&c, &Controller::clockChanged);
    QSignalSpy runs(&c, &Controller::runningChanged);
    std::int64_t budgetFrom = 0;
    {
        ControllerProbe::Section s(ControllerProbe::state(c));
        // Three more passes after Start Over, then a running thread stops by its budget.
        budgetFrom = ControllerProbe::thread(c)->passesPublished();
        ControllerProbe::thread(c)->setPassBudget(budgetFrom + 3);
        c.startOver();
        const Controller::Snapshot now = snap(c);
        QCOMPARE(now.tier, std::int64_t(1));
        QCOMPARE(now.pi.text(), QStringLiteral("4"));
        QCOMPARE(now.display.text(), QStringLiteral("4"));
        QCOMPARE(now.calculationNum, std::int64_t(0));
        QCOMPARE(now.elapsed, QStringLiteral("0:00:00:00"));
        QCOMPARE(QStringList({now.clock.seconds, now.clock.minutes, now.clock.hours, now.clock.days}),
                 QStringList({"00", "00", "00", "0"}));
        QCOMPARE(now.running, running);
        QCOMPARE(now.fastest, fastest);
    }
    QCOMPARE(resets.size(), 1);
    QCOMPARE(clocks.size(), 1);
    // The run state is left as it was, so no change is announced.
    QCOMPARE(runs.size(), 0);
    QCOMPARE(c.oldnum(), fastest ? 6 : 0);
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);

    if (running && fastest) {
        // The thread went on from the beginning: its passes from before are gone.
        QVERIFY(waitForThreadEnd(c));
        QCOMPARE(ControllerProbe::thread(c)->passesPublished(), budgetFrom + 3);
        PlainRun plain;
        // Three passes make a count of 6, well under the fastest frequency, so the expected
        // display is still the opening 4 even though the value has moved.
        plain.passes(3, kFastestFrequency);
        const Controller::Snapshot s = snap(c);
        QVERIFY2(differences(s, plain).isEmpty(), qPrintable(differences(s, plain)));
    } else {
        // Here the step is made by hand, also when fastest mode is on but paused. A frequency of 2
        // makes that one step refresh, so the value, the display and their tiers are all compared:
        // tier 5, about 3.4667.
        c.setFrequency(2);
        c.pacedStep();
        PlainRun plain;
        plain.passes(1, 2);
        const Controller::Snapshot s = snap(c);
        QVERIFY2(differences(s, plain).isEmpty(), qPrintable(differences(s, plain)));
    }
    c.pause();
    QVERIFY(waitForThreadEnd(c));
}

void TestController::load_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<qint64>("tier");

    // A load takes what it is given: text that is no number, empty text and tiers such as 4 or 0
    // that the series never reaches from 1 must all come back unchanged.
    QTest::newRow("paused, a partial sum") << false << false << "3.142591654339543" << qint64(2001);
    QTest::newRow("running, a text that is not a number's") << true << false << "3.1x" << qint64(4);
    QTest::newRow("paused, empty lines") << false << false << "" << qint64(0);
    QTest::newRow("paused, fastest mode") << false << true << "3.14" << qint64(9);
    QTest::newRow("running, fastest mode") << true << true << "3.142591654339543" << qint64(2001);
}

void TestController::load()
{
    QFETCH(bool, running);
    QFETCH(bool, fastest);
    QFETCH(QString, pi);
    QFETCH(qint64, tier);

    Controller c;
    c.open();
    c.setFrequency(7);
    // Three steps at 7 leave a count of 6 without a refresh: a load that cleared the count would
    // be noticed.
    for (int i = 0; i < 3; ++i)
        c.pacedStep();
    enterMode(c, fastest, running);
    if (running && fastest)
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > Calculate::kBatch, 10000);

    SavedCalculation calc;
    calc.pi = pi;
    calc.tier = tier;
    // The caption and the four fields disagree on purpose, and two fields are not numbers: a load
    // that rebuilt one from the other, or tidied them, would fail.
    calc.caption = QStringLiteral("1:02:03:04");
    calc.seconds = QStringLiteral("59");
    calc.minutes = QStringLiteral("5");
    calc.hours = QStringLiteral("x");
    calc.days = QString();

    QSignalSpy resets(&c, &Controller::calculationReset);
    QSignalSpy clocks(&c, &Controller::clockChanged);
    QSignalSpy runs(&c, &Controller::runningChanged);
    std::int64_t publishedAtLoad = 0;
    {
        ControllerProbe::Section s(ControllerProbe::state(c));
        // Taken in the same section as the load. On a running thread the count moves with the
        // passes, so an earlier snapshot could not be compared with the later one.
        const Controller::Snapshot before = snap(c);
        publishedAtLoad = ControllerProbe::thread(c)->passesPublished();
        c.load(calc);
        const Controller::Snapshot after = snap(c);
        QCOMPARE(after.tier, tier);
        QCOMPARE(after.pi.text(), pi);
        QCOMPARE(after.display.text(), pi);
        // The display is written once by a load, even if the text happens to be the same.
        QCOMPARE(after.displaySerial, before.displaySerial + 1);
        QCOMPARE(after.elapsed, calc.caption);
        QCOMPARE(QStringList({after.clock.seconds, after.clock.minutes, after.clock.hours, after.clock.days}),
                 QStringList({calc.seconds, calc.minutes, calc.hours, calc.days}));
        // Not the count, nor the run state or the options.
        QCOMPARE(after.calculationNum, before.calculationNum);
        QCOMPARE(after.running, running);
        QCOMPARE(after.fastest, fastest);
    }
    QCOMPARE(resets.size(), 1);
    QCOMPARE(clocks.size(), 1);
    QCOMPARE(runs.size(), 0);
    QCOMPARE(c.isRunning(), running);
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);
    // Switching fastest mode on starts the count again, so the 6 from the three steps remains only
    // without it.
    if (!fastest)
        QCOMPARE(c.calculationNum(), std::int64_t(6));

    if (running && fastest) {
        // The thread goes on from the loaded point: every pass it published since is one step.
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > publishedAtLoad + Calculate::kBatch,
                                 10000);
        c.pause();
        QVERIFY(waitForThreadEnd(c));
        // With a loaded tier of 2001, n passes since the load must end at 2001 + 4n. A pass begun
        // from the old values and stored after the load would break this.
        QCOMPARE(c.tier(), tier + 4 * (ControllerProbe::thread(c)->passesPublished() - publishedAtLoad));
    }
    c.pause();
}

// ---- The clock ----

void TestController::clock_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("captionBefore");
    QTest::addColumn<QStringList>("fieldsAfter"); // seconds, minutes, hours, days
    QTest::addColumn<QString>("captionAfter");

    using L = QStringList;
    QTest::newRow("fresh") << ""
                           << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    QTest::newRow("after Start Over") << "start over"
                                      << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    // The caption is made from the fields at the tick, not counted on from its old text: 59, 59,
    // 23 and 9 carry all the way to day 10, and 1:02:03:04 is gone.
    QTest::newRow("a caption that disagrees stays until the tick")
        << "disagreeing"
        << "1:02:03:04" << L{"00", "00", "00", "10"} << "10:00:00:00";
    // A field that already stands at 60 has passed its carry: it goes on to 61 and the minutes
    // stay.
    QTest::newRow("a 60 that was never counted") << "sixty"
                                                 << "0:00:00:60" << L{"61", "00", "00", "0"} << "0:00:00:61";
}

void TestController::clock()
{
    QFETCH(QString, setUp);
    QFETCH(QString, captionBefore);
    QFETCH(QStringList, fieldsAfter);
    QFETCH(QString, captionAfter);

    Controller c;
    c.open();
    QSignalSpy clocks(&c, &Controller::clockChanged);
    if (setUp == u"start over") {
        for (int i = 0; i < 75; ++i)
            c.clockTick();
        QCOMPARE(c.elapsed(), QStringLiteral("0:00:01:15"));
        c.startOver();
    } else if (setUp == u"disagreeing") {
        c.setClock({"59", "59", "23", "9"}, QStringLiteral("1:02:03:04"));
    } else if (setUp == u"sixty") {
        c.setClock({"60", "00", "00", "0"}, QStringLiteral("0:00:00:60"));
    }
    // The preparation may have signalled already, so the tick is measured from this number.
    const int changes = int(clocks.size());
    QCOMPARE(c.elapsed(), captionBefore);
    c.clockTick();
    QCOMPARE(clocks.size(), changes + 1);
    const ClockFields &f = c.clock();
    QCOMPARE(QStringList({f.seconds, f.minutes, f.hours, f.days}), fieldsAfter);
    QCOMPARE(c.elapsed(), captionAfter);
    QCOMPARE(snap(c).elapsed, captionAfter);
}

// ---- The thread ----

void TestController::threadPasses_data()
{
    QTest::addColumn<qint64>("budget"); // -1: paused while it runs
    QTest::newRow("1 pass") << qint64(1);
    QTest::newRow("49 passes") << qint64(49);
    QTest::newRow("50 passes: the first refresh") << qint64(50);
    // The refresh falls on pass 50, where the count reaches 100 and the tier is 201. One pass
    // later the count is 2 and the display must still be that of tier 201.
    QTest::newRow("51 passes") << qint64(51);
    QTest::newRow("one batch") << qint64(Calculate::kBatch);
    QTest::newRow("one batch and the first pass") << qint64(Calculate::kBatch + 1);
    QTest::newRow("100000 passes") << qint64(100000);
    QTest::newRow("paused while running") << qint64(-1);
}

void TestController::threadPasses()
{
    QFETCH(qint64, budget);

    Controller c;
    c.open();
    c.setFastest(true);
    QCOMPARE(c.frequency(), 100.0);
    QSignalSpy due(&c, &Controller::displayDue);
    // Set before the start, since a thread already running could pass a small budget before it was
    // told of it.
    ControllerProbe::thread(c)->setPassBudget(budget);
    c.calculate();
    // Started on the thread; a small budget may already be spent by now.
    QCOMPARE(ControllerProbe::thread(c)->runsStarted(), 1);
    QVERIFY(!ControllerProbe::pacedTimer(c)->isActive());
    if (budget < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > 3 * Calculate::kBatch, 10000);
        c.pause();
    }
    QVERIFY(waitForThreadEnd(c));
    // Its end asks for the display once more.
    QVERIFY(!due.isEmpty());
    // Final only because the thread has ended. In the paused row the number differs from run to
    // run, so the plain run is made as long as what was published.
    const std::int64_t passes = ControllerProbe::thread(c)->passesPublished();
    if (budget >= 0)
        QCOMPARE(passes, budget);

    PlainRun plain;
    plain.passes(passes, kFastestFrequency);
    const Controller::Snapshot s = snap(c);
    QVERIFY2(differences(s, plain).isEmpty(), qPrintable(differences(s, plain)));
    // The display stops following once the thread is gone.
    QVERIFY(!c.findChild<QTimer *>(QStringLiteral("DisplayTimer"))->isActive());
    // A spent budget ends the thread without a pause having been given, so the pause comes before
    // the check that no timer is left.
    c.pause();
    QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
}

void TestController::oneSectionIsOneStep()
{
    // Pause and Calculate inside one section: the thread never sees the pause, so its one loop
    // goes on and no pass is lost or made twice.
    Controller c;
    c.open();
    c.setFastest(true);
    c.calculate();
    QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > Calculate::kBatch, 10000);
    const int runs = ControllerProbe::thread(c)->runsStarted();
    // Repeated many times so that the section meets the thread at many different points of its
    // loop.
    for (int i = 0; i < 1000; ++i) {
        ControllerProbe::Section s(ControllerProbe::state(c));
        c.pause();
        c.calculate();
    }
    // The same number of runs means that none of the thousand rounds started the loop anew.
    QCOMPARE(ControllerProbe::thread(c)->runsStarted(), runs);
    QVERIFY(ControllerProbe::thread(c)->isRunning());
    const std::int64_t after = ControllerProbe::thread(c)->passesPublished();
    QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > after + Calculate::kBatch, 10000);
    c.pause();
    QVERIFY(waitForThreadEnd(c));
    PlainRun plain;
    plain.passes(ControllerProbe::thread(c)->passesPublished(), kFastestFrequency);
    const Controller::Snapshot s = snap(c);
    QVERIFY2(differences(s, plain).isEmpty(), qPrintable(differences(s, plain)));
}

void TestController::fastestRunIsSampledFromItsFirstTerms()
{
    // The thread passes the first hundred thousand terms in well under a frame: the samples of the
    // run still begin there, each the exact state of the series at its terms.
    Controller c;
    c.open();
    c.setFastest(true);
    // The budget fixes the length of the run, so the samples can be checked against a known end
    // without a pause at a chance moment.
    ControllerProbe::thread(c)->setPassBudget(1000000);
    c.calculate();
    QVERIFY(waitForThreadEnd(c));
    const std::vector<RunSample> &samples = c.samples().samples();
    QVERIFY(!samples.empty());
    // The opening value 4 is the first term alone, so the samples begin before any pass; the first
    // pass adds two terms and makes it 3.
    QCOMPARE(samples.front().terms, qint64(1));
    const auto early =
        std::count_if(samples.begin(), samples.end(), [](const RunSample &r) { return r.terms < 100000; });
    // The batches, which grow from one pass to kBatch, bound how close the marks come there.
    QVERIFY2(early >= 20, qPrintable(QString::number(early)));
    // The end of the run is marked too, not just the last regular mark before it.
    QCOMPARE(samples.back().terms, *termsSummed(c.tier()));

    std::int64_t tier = 1;
    double value = 4;
    // The series is walked once for all samples: their terms only rise, so tier and value carry on
    // from one sample to the next.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const RunSample &r = samples[i];
        if (i > 0)
            QVERIFY(r.terms > samples[i - 1].terms);
        QVERIFY(r.fromStart);
        while (*termsSummed(tier) < r.terms)
            value = seriesStepValue(tier, value);
        // The walk moves in whole passes and stops at or beyond the mark, so a sample taken at
        // terms where no pass ends would be found here.
        QCOMPARE(*termsSummed(tier), r.terms);
        QCOMPARE(r.value, value);
    }

    // Start Over: the marks of the run it replaced are gone with it.
    c.startOver();
    QCOMPARE(c.samples().samples().size(), std::size_t(1));
    // Three passes more than the million already counted, since the budget is a total.
    ControllerProbe::thread(c)->setPassBudget(1000003);
    c.calculate();
    QVERIFY(waitForThreadEnd(c));
    QCOMPARE(c.samples().samples().front().terms, qint64(1));
    // The opening mark and at most one for each of the three passes.
    QVERIFY(c.samples().samples().size() <= 4);
}

void TestController::closeEndsEverything_data()
{
    QTest::addColumn<bool>("fastest");
    QTest::newRow("paced") << false;
    QTest::newRow("fastest mode") << true;
}

void TestController::closeEndsEverything()
{
    QFETCH(bool, fastest);
    Controller c;
    c.open();
    if (fastest)
        c.setFastest(true);
    c.calculate();
    if (fastest)
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > Calculate::kBatch, 10000);
    c.close();
    // At once, without waiting for the thread's end to be delivered.
    QVERIFY(!ControllerProbe::thread(c)->isRunning());
    QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
    // Close has already stopped the thread, so this number and the tier can no longer move apart.
    const std::int64_t passes = ControllerProbe::thread(c)->passesPublished();
    QCOMPARE(c.tier(), 1 + 4 * passes);
    // In the paced case no event loop has run since Calculate, so there was no step at all and the
    // tier is still 1.
    QCOMPARE(passes > 0, fastest);
}

// Runs with a core application: timers and queued calls work, and no display is needed.
QTEST_GUILESS_MAIN(TestController)
#include "test_controller.moc"
