// SPDX-License-Identifier: MIT
// The thread's passes against the series worked out here, and closing, which ends them.
#include "controllertesting.h"

#include "format/pifile.h"
#include "support/calculationloop.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace zirvo;
using namespace zirvo::test;

class TestControllerThread : public QObject {
    Q_OBJECT
private slots:
    void threadPasses_data();
    void threadPasses();
    void oneSectionIsOneStep();
    void closeEndsEverything_data();
    void closeEndsEverything();
};

void TestControllerThread::threadPasses_data()
{
    QTest::addColumn<qint64>("budget"); // -1: paused while it runs
    QTest::newRow("1 pass") << qint64(1);
    QTest::newRow("49 passes") << qint64(49);
    QTest::newRow("50 passes: the first refresh") << qint64(50);
    QTest::newRow("51 passes") << qint64(51);
    QTest::newRow("one batch") << qint64(Calculate::kBatch);
    QTest::newRow("one batch and the first pass") << qint64(Calculate::kBatch + 1);
    QTest::newRow("100000 passes") << qint64(100000);
    QTest::newRow("paused while running") << qint64(-1);
}

void TestControllerThread::threadPasses()
{
    QFETCH(qint64, budget);
    // Paused while it runs: term by term, so that it still runs when paused and the plain passes
    // can follow it (the jump would be at the run's end).
    std::unique_ptr<TermByTerm> lasting;
    if (budget < 0)
        lasting = std::make_unique<TermByTerm>();

    Controller c;
    c.open();
    c.setFastest(true);
    QCOMPARE(c.frequency(), 100.0);
    QSignalSpy due(&c, &Controller::displayDue);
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
    const std::int64_t passes = ControllerProbe::thread(c)->passesPublished();
    if (budget >= 0)
        QCOMPARE(passes, budget);

    PlainRun plain;
    plain.passes(passes, kFastestFrequency);
    const Controller::Snapshot s = snap(c);
    QVERIFY2(differences(s, plain).isEmpty(), qPrintable(differences(s, plain)));
    // The display stops following once the thread is gone.
    QVERIFY(!c.findChild<QTimer *>(QStringLiteral("DisplayTimer"))->isActive());
    c.pause();
    QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
}

void TestControllerThread::oneSectionIsOneStep()
{
    // Pause and Calculate inside one section: the thread never sees the pause, so its one loop
    // goes on and no pass is lost or made twice. Term by term, so that the run lasts through the
    // thousand commands and the plain passes can follow it.
    const TermByTerm lasting;
    Controller c;
    c.open();
    c.setFastest(true);
    c.calculate();
    QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > Calculate::kBatch, 10000);
    const int runs = ControllerProbe::thread(c)->runsStarted();
    for (int i = 0; i < 1000; ++i) {
        ControllerProbe::Section s(ControllerProbe::state(c));
        c.pause();
        c.calculate();
    }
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

void TestControllerThread::closeEndsEverything_data()
{
    QTest::addColumn<bool>("fastest");
    QTest::newRow("paced") << false;
    QTest::newRow("fastest mode") << true;
}

void TestControllerThread::closeEndsEverything()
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
    const std::int64_t passes = ControllerProbe::thread(c)->passesPublished();
    QCOMPARE(snap(c).tier, 1 + 4 * passes);
    QCOMPARE(passes > 0, fastest);
}

QTEST_GUILESS_MAIN(TestControllerThread)
#include "test_controller_thread.moc"
