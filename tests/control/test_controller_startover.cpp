// SPDX-License-Identifier: MIT
// Start Over and loads: what they set, whatever the controller was doing.
#include "controllertesting.h"
#include "support/calculationloop.h"

#include "format/pifile.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace zirvo;
using namespace zirvo::test;

// Puts a controller into each mix of paused or running and paced or fastest mode, gives it Start
// Over or a load, and checks the state, signals and timers that follow. Each command is given and
// its result read inside one section, so that a running thread can't publish passes in between.
// Afterwards the calculation goes on, which shows that it continues from the new state and not
// from the old one.
class TestControllerStartOver : public QObject {
    Q_OBJECT
private slots:
    void startOver_data();
    void startOver();
    void load_data();
    void load();
};

void TestControllerStartOver::startOver_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("fastest");
    QTest::newRow("paused") << false << false;
    QTest::newRow("running") << true << false;
    QTest::newRow("paused, fastest mode") << false << true;
    QTest::newRow("running, fastest mode") << true << true;
}

void TestControllerStartOver::startOver()
{
    // Declared ahead of the controller, so it is destroyed after it and stays in place for as long
    // as the controller lives.
    const TermByTerm lasting; // a fastest run that still runs when the commands come
    QFETCH(bool, running);
    QFETCH(bool, fastest);

    Controller c;
    c.open();
    c.setFrequency(5);
    for (int i = 0; i < 3; ++i)
        c.pacedStep();
    // 65 ticks are one minute and five seconds, so both fields have something for Start Over to
    // clear.
    for (int i = 0; i < 65; ++i)
        c.clockTick();
    QCOMPARE(c.elapsed(), QStringLiteral("0:00:01:05"));
    c.setFrequency(6);
    enterMode(c, fastest, running);
    if (running && fastest)
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > Calculate::kBatch, 10000);

    // The spies are made only now, so signals from the setup and from entering the mode are not
    // counted.
    QSignalSpy resets(&c, &Controller::calculationReset);
    QSignalSpy clocks(&c, &Controller::clockChanged);
    QSignalSpy runs(&c, &Controller::runningChanged);
    std::int64_t budgetFrom = 0;
    {
        ControllerProbe::Section s(ControllerProbe::state(c));
        // Three more passes after Start Over, then a running thread stops by its budget.
        budgetFrom = ControllerProbe::thread(c)->passesPublished();
        // The budget is a total of published passes, and Start Over does not set that total back:
        // with 5000 published, the thread stops at 5003. Read and set in the same section as the
        // command, it leaves no room for a pass from the old state.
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
    QCOMPARE(runs.size(), 0);
    // In fastest mode oldnum holds the 6 set just before the mode was entered, and Start Over must
    // keep it.
    QCOMPARE(c.oldnum(), fastest ? 6 : 0);
    // The paced timer belongs to paced runs alone, while the clock's timer goes on in both modes.
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);

    if (running && fastest) {
        // The thread went on from the beginning: its passes from before are gone.
        QVERIFY(waitForThreadEnd(c));
        QCOMPARE(ControllerProbe::thread(c)->passesPublished(), budgetFrom + 3);
        PlainRun plain;
        // Three passes from the start end at tier 1 + 4 * 3 = 13; anything left of the old sum
        // would show as a difference.
        plain.passes(3, kFastestFrequency);
        const Controller::Snapshot s = snap(c);
        QVERIFY2(differences(s, plain).isEmpty(), qPrintable(differences(s, plain)));
    } else {
        // One step at a new frequency must equal the first pass of a fresh run, with nothing left
        // of the three steps made earlier.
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

void TestControllerStartOver::load_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<qint64>("tier");

    // Tier 2001 is 500 passes from the start, 1 + 4 * 500.
    QTest::newRow("paused, a partial sum") << false << false << "3.142591654339543" << qint64(2001);
    // The text must come back character for character, though it can't be read as a number.
    QTest::newRow("running, a text that is not a number's") << true << false << "3.1x" << qint64(4);
    QTest::newRow("paused, empty lines") << false << false << "" << qint64(0);
    QTest::newRow("paused, fastest mode") << false << true << "3.14" << qint64(9);
    QTest::newRow("running, fastest mode") << true << true << "3.142591654339543" << qint64(2001);
}

void TestControllerStartOver::load()
{
    const TermByTerm lasting; // a fastest run that still runs when the commands come
    QFETCH(bool, running);
    QFETCH(bool, fastest);
    QFETCH(QString, pi);
    QFETCH(qint64, tier);

    Controller c;
    c.open();
    c.setFrequency(7);
    for (int i = 0; i < 3; ++i)
        c.pacedStep();
    enterMode(c, fastest, running);
    if (running && fastest)
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > Calculate::kBatch, 10000);

    // The caption and the clock's four fields disagree on purpose, and one field is no number:
    // each must be taken over as it stands, so a field worked out from another would fail.
    SavedCalculation calc;
    calc.pi = pi;
    calc.tier = tier;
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
        const Controller::Snapshot before = snap(c);
        publishedAtLoad = ControllerProbe::thread(c)->passesPublished();
        c.load(calc);
        const Controller::Snapshot after = snap(c);
        QCOMPARE(after.tier, tier);
        QCOMPARE(after.pi.text(), pi);
        QCOMPARE(after.display.text(), pi);
        // A load counts as exactly one new display, even if the text were the same.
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
    QCOMPARE(snap(c).running, running);
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);
    // Three paced steps count two each, and the load leaves that 6 alone.
    if (!fastest)
        QCOMPARE(snap(c).calculationNum, std::int64_t(6));

    if (running && fastest) {
        // The thread goes on from the loaded point: every pass it published since is one step.
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > publishedAtLoad + Calculate::kBatch,
                                 10000);
        // The thread must have ended before the tier and the pass count are read, as they are read
        // one after the other and a pass in between would break the sum. Ten passes after loading
        // tier 2001, for example, the tier is 2041.
        c.pause();
        QVERIFY(waitForThreadEnd(c));
        QCOMPARE(snap(c).tier, tier + 4 * (ControllerProbe::thread(c)->passesPublished() - publishedAtLoad));
    }
    c.pause();
}

// Needs no window system, but still an application object, for the timers and the event loop the
// waits run.
QTEST_GUILESS_MAIN(TestControllerStartOver)
#include "test_controller_startover.moc"
