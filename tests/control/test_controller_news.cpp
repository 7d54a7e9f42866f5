// SPDX-License-Identifier: MIT
// What the controller tells and when: its signals once a command's section has closed, the one
// rate of the run it measures for every window, and the series start that opening and Start
// Over both put in place.
#include "controllertesting.h"
#include "support/calculationloop.h"

#include "format/pifile.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <thread>

using namespace zirvo;
using namespace zirvo::test;

class TestControllerNews : public QObject {
    Q_OBJECT
private slots:
    void listenersRunAfterTheSection_data();
    void listenersRunAfterTheSection();
    void rateFollowsTheRun_data();
    void rateFollowsTheRun();
    void openAndStartOverPutTheSeriesStart_data();
    void openAndStartOverPutTheSeriesStart();
};

namespace {

// Waits, up to ten seconds, for what the thread can do only when it gets the lock.
template <typename Done> bool threadGets(Done done)
{
    for (int i = 0; i < 10000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

SavedCalculation aSavedCalculation()
{
    SavedCalculation calc;
    calc.pi = QStringLiteral("3.142591654339543");
    calc.tier = 2001;
    calc.caption = QStringLiteral("0:00:00:07");
    calc.seconds = QStringLiteral("07");
    return calc;
}

} // namespace

void TestControllerNews::listenersRunAfterTheSection_data()
{
    // "fastest": on and running; "fastest on": on, not running; "paced": running paced
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("threadEnds"); // else it goes on publishing passes

    // clang-format off
    QTest::newRow("Calculate: runningChanged") << "fastest on" << "calculate" << "runningChanged" << false;
    QTest::newRow("Calculate: commandDone") << "fastest on" << "calculate" << "commandDone" << false;
    QTest::newRow("Start Over: samplesChanged") << "fastest" << "startOver" << "samplesChanged" << false;
    QTest::newRow("Start Over: clockChanged") << "fastest" << "startOver" << "clockChanged" << false;
    QTest::newRow("Start Over: calculationReset") << "fastest" << "startOver" << "calculationReset" << false;
    QTest::newRow("Start Over: commandDone") << "fastest" << "startOver" << "commandDone" << false;
    QTest::newRow("a load: calculationReset") << "fastest" << "load" << "calculationReset" << false;
    QTest::newRow("a load: commandDone") << "fastest" << "load" << "commandDone" << false;
    QTest::newRow("fastest on: frequencyShown") << "paced" << "fastestOn" << "frequencyShown" << false;
    QTest::newRow("fastest on: commandDone") << "paced" << "fastestOn" << "commandDone" << false;
    QTest::newRow("fastest off: commandDone") << "fastest" << "fastestOff" << "commandDone" << true;
    QTest::newRow("Pause: runningChanged") << "fastest" << "pause" << "runningChanged" << true;
    QTest::newRow("Pause: commandDone") << "fastest" << "pause" << "commandDone" << true;
    // clang-format on
}

void TestControllerNews::listenersRunAfterTheSection()
{
    // A listener that waits for the thread: inside the command's section the thread could not
    // take the lock, and the wait would fail.
    const TermByTerm lasting;
    QFETCH(QString, before);
    QFETCH(QString, command);
    QFETCH(QString, signal);
    QFETCH(bool, threadEnds);

    Controller c;
    c.open();
    Calculate *thread = ControllerProbe::thread(c);
    if (before.startsWith(u"fastest"))
        c.setFastest(true);
    if (before != u"fastest on")
        c.calculate();
    if (before == u"fastest")
        QTRY_VERIFY_WITH_TIMEOUT(thread->passesPublished() > Calculate::kBatch, 10000);

    int heard = 0;
    bool threadWent = false;
    auto listener = [&] {
        ++heard;
        const std::int64_t published = thread->passesPublished();
        threadWent = threadEnds ? threadGets([&] { return thread->isFinished(); })
                                : threadGets([&] { return thread->passesPublished() > published; });
    };
    QMetaObject::Connection told;
    if (signal == u"runningChanged")
        told = connect(&c, &Controller::runningChanged, &c, listener);
    else if (signal == u"samplesChanged")
        told = connect(&c, &Controller::samplesChanged, &c, listener);
    else if (signal == u"clockChanged")
        told = connect(&c, &Controller::clockChanged, &c, listener);
    else if (signal == u"calculationReset")
        told = connect(&c, &Controller::calculationReset, &c, listener);
    else if (signal == u"frequencyShown")
        told = connect(&c, &Controller::frequencyShown, &c, listener);
    else if (signal == u"commandDone")
        told = connect(&c, &Controller::commandDone, &c, listener);
    QVERIFY(told);

    if (command == u"calculate")
        c.calculate();
    else if (command == u"startOver")
        c.startOver();
    else if (command == u"load")
        c.load(aSavedCalculation());
    else if (command == u"fastestOn")
        c.setFastest(true);
    else if (command == u"fastestOff")
        c.setFastest(false);
    else if (command == u"pause")
        c.pause();
    else
        QFAIL("unknown command");
    disconnect(told);

    QCOMPARE(heard, 1);
    QVERIFY2(threadWent, threadEnds ? "the thread could not end while the listener ran"
                                    : "the thread could not publish while the listener ran");
    c.pause();
    QVERIFY(waitForThreadEnd(c));
}

void TestControllerNews::rateFollowsTheRun_data()
{
    QTest::addColumn<QString>("after"); // what follows a paced run whose rate is known
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("steps"); // a rate over the last second is told
    QTest::addColumn<bool>("sameAsThePause");

    QTest::newRow("still running") << "" << true << true << false;
    QTest::newRow("paused: the last run's") << "pause" << false << true << true;
    QTest::newRow("paused, then Start Over") << "pause, start over" << false << false << false;
    QTest::newRow("paused, then a load") << "pause, load" << false << false << false;
    QTest::newRow("Start Over while running") << "start over" << true << false << false;
    QTest::newRow("paused, then Calculate: a new run") << "pause, calculate" << true << false << false;
}

void TestControllerNews::rateFollowsTheRun()
{
    QFETCH(QString, after);
    QFETCH(bool, running);
    QFETCH(bool, steps);
    QFETCH(bool, sameAsThePause);

    Controller c;
    c.open();
    QVERIFY(!snap(c).rate.stepsPerSecond);
    QVERIFY(!snap(c).rate.termsPerSecond);
    c.setPacedInterval(1);
    c.setFrequency(2);
    c.calculate();
    QTRY_VERIFY_WITH_TIMEOUT(snap(c).rate.stepsPerSecond.has_value(), 10000);
    QVERIFY(*snap(c).rate.stepsPerSecond > 0);
    // The stretch tells nothing before two seconds of the run.
    QTRY_VERIFY_WITH_TIMEOUT(snap(c).rate.termsPerSecond.has_value(), 10000);
    QVERIFY(*snap(c).rate.termsPerSecond > 0);

    std::optional<double> atThePause;
    for (const QString &step : after.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        if (step == u"pause") {
            c.pause();
            atThePause = snap(c).rate.stepsPerSecond;
        } else if (step == u"start over") {
            c.startOver();
        } else if (step == u"load") {
            c.load(aSavedCalculation());
        } else if (step == u"calculate") {
            c.calculate();
        } else {
            QFAIL("unknown step");
        }
    }

    const Controller::Snapshot s = snap(c);
    QCOMPARE(s.running, running);
    QCOMPARE(s.rate.stepsPerSecond.has_value(), steps);
    // Stopped, or from a look or two at a new calculation, the stretch has nothing to tell.
    QCOMPARE(s.rate.termsPerSecond.has_value(), running && after.isEmpty());
    if (sameAsThePause) {
        QVERIFY(atThePause && *atThePause > 0);
        QCOMPARE(*s.rate.stepsPerSecond, *atThePause);
        // Stopped, nothing moves it: a while later it is the same.
        QTest::qWait(50);
        QCOMPARE(*snap(c).rate.stepsPerSecond, *atThePause);
    }
    c.pause();
}

void TestControllerNews::openAndStartOverPutTheSeriesStart_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("ranBefore"); // paced steps, a clock tick and a load came first

    QTest::newRow("open, a new controller") << "open" << false;
    QTest::newRow("open again") << "open" << true;
    QTest::newRow("Start Over, a new controller") << "startOver" << false;
    QTest::newRow("Start Over") << "startOver" << true;
}

void TestControllerNews::openAndStartOverPutTheSeriesStart()
{
    QFETCH(QString, command);
    QFETCH(bool, ranBefore);

    Controller c;
    if (ranBefore) {
        c.open();
        c.setFrequency(7);
        for (int i = 0; i < 5; ++i)
            c.pacedStep();
        c.clockTick();
        c.load(aSavedCalculation());
        c.pacedStep();
    }
    if (command == u"open")
        c.open();
    else
        c.startOver();
    c.setFrequency(7);

    const Controller::Snapshot s = snap(c);
    QCOMPARE(s.tier, std::int64_t(1));
    QCOMPARE(s.pi.text(), QStringLiteral("4"));
    QCOMPARE(s.pi.value, 4.0);
    QCOMPARE(s.display.text(), QStringLiteral("4"));
    QCOMPARE(s.displayTier, std::int64_t(1));
    QCOMPARE(s.calculationNum, std::int64_t(0));
    QCOMPARE(s.ended, RunEnd::Open);
    QCOMPARE(s.elapsed, QStringLiteral("0:00:00:00"));
    // A new window's clock fields are empty until its first second; Start Over's are zero.
    const QStringList fields{s.clock.seconds, s.clock.minutes, s.clock.hours, s.clock.days};
    QCOMPARE(fields, command == u"open" ? QStringList({"", "", "", ""}) : QStringList({"00", "00", "00", "0"}));
    QVERIFY(c.fromStart());
    QCOMPARE(int(c.samples().samples().size()), 1);
    QCOMPARE(c.samples().samples().front().terms, qint64(1));
    // The next step is a fresh window's first.
    PlainRun plain;
    c.pacedStep();
    plain.passes(1, 7.0);
    QVERIFY2(differences(snap(c), plain).isEmpty(), qPrintable(differences(snap(c), plain)));
}

QTEST_GUILESS_MAIN(TestControllerNews)
#include "test_controller_news.moc"
