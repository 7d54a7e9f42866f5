// SPDX-License-Identifier: MIT
// Calculate, Pause and the paced step, and the snapshot each command ends with.
#include "controllertesting.h"
#include "support/calculationloop.h"

#include "format/pifile.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace zirvo;
using namespace zirvo::test;

// Calls the controller's commands directly and checks what its signals tell against the state a
// snapshot reads afterwards. One test counts the signals of each command, one follows the timers,
// the thread and runningChanged through sequences of Calculate and Pause, and one holds every
// paced step against PlainRun. Where the thread may have been started, the test pauses and waits
// for its end before the controller is destroyed.
class TestControllerCommands : public QObject {
    Q_OBJECT
private slots:
    void runCommands_data();
    void runCommands();
    void commandsEndWithASnapshot_data();
    void commandsEndWithASnapshot();
    void pacedSteps_data();
    void pacedSteps();
};

void TestControllerCommands::commandsEndWithASnapshot_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("snapshots");   // commandDone signals it gives
    QTest::addColumn<int>("frequencies"); // frequencyShown signals it gives
    // clang-format off
    QTest::newRow("open") << "open" << 1 << 0;
    QTest::newRow("Calculate") << "calculate" << 1 << 0;
    QTest::newRow("Pause") << "pause" << 1 << 0;
    QTest::newRow("Start Over") << "startOver" << 1 << 0;
    // Switching fastest mode changes the display frequency without the user typing it, so the
    // field has to be told: on gives the fastest mode's own, off gives back the 7 set before.
    QTest::newRow("fastest mode on") << "fastestOn" << 1 << 1;
    QTest::newRow("fastest mode off") << "fastestOff" << 1 << 1;
    QTest::newRow("a load") << "load" << 1 << 0;
    QTest::newRow("a paced step: the display is due instead") << "pacedStep" << 0 << 0;
    QTest::newRow("a new display frequency: the field has it") << "frequency" << 0 << 0;
    QTest::newRow("a clock tick: the clock changed instead") << "clockTick" << 0 << 0;
    // clang-format on
}

void TestControllerCommands::commandsEndWithASnapshot()
{
    const TermByTerm lasting; // a fastest run that still runs when the commands come
    QFETCH(QString, command);
    QFETCH(int, snapshots);
    QFETCH(int, frequencies);

    Controller c;
    c.open();
    c.setFrequency(7);
    // Three steps leave tier 13 and a count of 6, one short of a refresh at frequency 7, so the
    // command meets a calculation under way with the opening 4 still on display.
    for (int i = 0; i < 3; ++i)
        c.pacedStep();
    if (command == QLatin1String("pause"))
        c.calculate();
    if (command == QLatin1String("fastestOff"))
        c.setFastest(true);
    // Listening starts only after the preparation, whose Calculate or fastest mode sends a
    // commandDone of its own that would spoil the count.
    std::vector<Controller::Snapshot> told;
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
        // No event loop turns between the command and this snapshot, so even after Calculate the
        // paced timer has not fired yet.
        const Controller::Snapshot now = snap(c);
        QCOMPARE(s.tier, now.tier);
        QCOMPARE(s.pi.text(), now.pi.text());
        QCOMPARE(s.calculationNum, now.calculationNum);
        QCOMPARE(s.display.text(), now.display.text());
        // The serial tells a display written again from one left alone, even when the text is the
        // same.
        QCOMPARE(s.displaySerial, now.displaySerial);
        QCOMPARE(s.running, now.running);
        QCOMPARE(s.fastest, now.fastest);
        QCOMPARE(s.elapsed, now.elapsed);
    }
    // The wait also holds for commands that never started the thread: it returns at once then.
    c.pause();
    QVERIFY(waitForThreadEnd(c));
}

void TestControllerCommands::runCommands_data()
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

void TestControllerCommands::runCommands()
{
    const TermByTerm lasting; // a fastest run that still runs when the commands come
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
    // The last command alone decides the final state: "cpc" ends running, "cp" paused.
    const bool running = commands.endsWith(u'c');

    QList<bool> said;
    for (const QList<QVariant> &args : spy)
        said << args.at(0).toBool();
    QCOMPARE(said, changes);
    QCOMPARE(snap(c).running, running);
    {
        // The section holds the lock the thread needs for its passes, so the block closes it
        // before the pause and the wait below; kept open, it could hold up the thread's end.
        ControllerProbe::Section s(ControllerProbe::state(c));
        QCOMPARE(s->running, running); // what the thread goes by
        QCOMPARE(s->fastest, fastest);
    }
    // A run is driven by the paced timer or by the thread, not by both, while the clock timer goes
    // with either.
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);
    // Checked only while running: after a Pause the thread ends in its own time and may or may not
    // still be going here.
    if (running)
        QCOMPARE(ControllerProbe::thread(c)->isRunning(), fastest);

    // Paused, nothing goes on: the thread ends and no timer is left running.
    c.pause();
    QVERIFY(waitForThreadEnd(c));
    QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
}

// A step adds 2 to the count and a refresh comes once it is at least the frequency, so the
// expected spacing is half the frequency rounded up, and at least 1.
void TestControllerCommands::pacedSteps_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("every"); // steps between refreshes; 0: never

    QTest::newRow("2: every step") << 2.0 << 6 << 1;
    QTest::newRow("4: every second step") << 4.0 << 6 << 2;
    QTest::newRow("6: every third step") << 6.0 << 9 << 3;
    QTest::newRow("100: every fiftieth step") << 100.0 << 120 << 50;
    // The count grows by 2: a frequency it steps over refreshes at the next even count.
    QTest::newRow("7: odd, every fourth step") << 7.0 << 10 << 4;
    QTest::newRow("1: every step") << 1.0 << 6 << 1;
    QTest::newRow("0 (an empty field): every step") << 0.0 << 6 << 1;
    // Fifty steps count 100, one short; the 51st counts 102 and refreshes. The count restarts at 0
    // and does not keep the 1 left over, so the second refresh is at step 102, within the 120.
    QTest::newRow("101: every 51st step") << 101.0 << 120 << 51;
    // The fraction matters: 2 is below 2.5 and 4 is not. Cut to 2, the frequency would refresh at
    // every step.
    QTest::newRow("2.5: every second step") << 2.5 << 6 << 2;
}

void TestControllerCommands::pacedSteps()
{
    QFETCH(double, frequency);
    QFETCH(int, steps);
    QFETCH(int, every);

    Controller c;
    c.open();
    QSignalSpy due(&c, &Controller::displayDue);
    PlainRun plain;
    // The serial is followed from whatever opening left it at, so only its growth is tested.
    std::uint64_t serial = snap(c).displaySerial;
    c.setFrequency(frequency);
    for (int i = 1; i <= steps; ++i) {
        c.pacedStep();
        plain.passes(1, frequency);
        // Comparing after each step, not just at the end, names the first step that strays from
        // the plain run.
        const Controller::Snapshot s = snap(c);
        const QString row = QStringLiteral("after step %1: ").arg(i);
        QVERIFY2(differences(s, plain).isEmpty(), qPrintable(row + differences(s, plain)));
        // Independently of the plain run: the count and which step is on display.
        const bool refresh = every > 0 && i % every == 0;
        // With a refresh every 4 steps, step 6 is 2 steps past the last one, so the count must be
        // 4.
        const int sinceRefresh = every > 0 ? i % every : i;
        QVERIFY2(s.calculationNum == 2 * sinceRefresh, qPrintable(row + QString::number(s.calculationNum)));
        QVERIFY2(s.displaySerial == serial + (refresh ? 1 : 0), qPrintable(row + QStringLiteral("shown written")));
        serial = s.displaySerial;
        // displayDue comes once for every step, whether or not the step refreshed the value shown.
        QCOMPARE(due.size(), i);
    }
    // Makes sure the row took enough steps to reach a refresh at all.
    QCOMPARE(plain.refreshed, every > 0);
}

QTEST_GUILESS_MAIN(TestControllerCommands)
#include "test_controller_commands.moc"
