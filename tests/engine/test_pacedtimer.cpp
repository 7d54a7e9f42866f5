// SPDX-License-Identifier: MIT
// The paced timer's schedule: what one wake-up delivers after the event loop was held up, and
// that stopping, restarting or changing the interval lets nothing be caught up. The event loop is
// held up by sleeping in the test; the assertions are on counts, never on how fast it went.
#include "engine/pacedtimer.h"

#include <QList>
#include <QTest>

using namespace zirvo;

namespace {

// Counts timeouts per wake-up: all timeouts of one wake-up come from one call of the timer
// without a return to the event loop, so a queued call marks where a wake-up ended.
class Bursts : public QObject {
public:
    explicit Bursts(PacedTimer &timer) : m_timer(timer)
    {
        connect(&timer, &PacedTimer::timeout, this, &Bursts::onTimeout);
    }

    QList<int> sizes;
    int total = 0;
    // When the total reaches this, the slot calls the action below.
    int actAt = -1;
    enum class Action { Stop, Start } action = Action::Stop;

private:
    void onTimeout()
    {
        if (!m_open) {
            m_open = true;
            sizes.append(0);
            QMetaObject::invokeMethod(
                this, [this] { m_open = false; }, Qt::QueuedConnection);
        }
        ++sizes.last();
        if (++total == actAt) {
            if (action == Action::Stop)
                m_timer.stop();
            else
                m_timer.start();
        }
    }

    PacedTimer &m_timer;
    bool m_open = false;
};

} // namespace

class TestPacedTimer : public QObject {
    Q_OBJECT
private slots:
    void firstWakeUpAfterAHoldUp_data();
    void firstWakeUpAfterAHoldUp();
    void missedFiringsBeyondTheBoundAreLetGo();
    void aSlotThatStopsOrRestartsEndsTheBurst_data();
    void aSlotThatStopsOrRestartsEndsTheBurst();
    void intervalAndActivity();
};

void TestPacedTimer::firstWakeUpAfterAHoldUp_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("holdUp");
    QTest::addColumn<QString>("then");   // what the test does right after the hold-up
    QTest::addColumn<int>("firstBurst"); // 0: no timeout at all

    const int bound = 1 + PacedTimer::kMaxCatchUp;
    QTest::newRow("1 ms, held up 20 ms: bounded catch-up") << 1 << 20 << "" << bound;
    QTest::newRow("1 ms, held up 100 ms: still bounded") << 1 << 100 << "" << bound;
    QTest::newRow("stop, then start: nothing caught up") << 50 << 300 << "restart" << 1;
    QTest::newRow("start again while active: nothing caught up") << 50 << 300 << "start" << 1;
    QTest::newRow("interval changed while active: nothing caught up") << 50 << 300 << "interval" << 1;
    QTest::newRow("stopped: no timeout") << 1 << 20 << "stop" << 0;
}

void TestPacedTimer::firstWakeUpAfterAHoldUp()
{
    QFETCH(int, period);
    QFETCH(int, holdUp);
    QFETCH(QString, then);
    QFETCH(int, firstBurst);

    PacedTimer timer;
    timer.setInterval(period);
    Bursts bursts(timer);
    timer.start();
    QTest::qSleep(holdUp);
    if (then == u"restart") {
        timer.stop();
        timer.start();
    } else if (then == u"start") {
        timer.start();
    } else if (then == u"interval") {
        timer.setInterval(period + 10);
        QCOMPARE(timer.interval(), period + 10);
    } else if (then == u"stop") {
        timer.stop();
    }

    if (firstBurst == 0) {
        QTest::qWait(3 * period + 30);
        QCOMPARE(bursts.total, 0);
        QVERIFY(!timer.isActive());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!bursts.sizes.isEmpty(), 5000);
    timer.stop();
    QCOMPARE(bursts.sizes.first(), firstBurst);
}

void TestPacedTimer::missedFiringsBeyondTheBoundAreLetGo()
{
    // At 5 ms a hold-up of 200 ms misses about 40 firings. The first wake-up makes up the bound;
    // had the rest been kept, the next wake-up would make up the bound again.
    PacedTimer timer;
    timer.setInterval(5);
    Bursts bursts(timer);
    timer.start();
    QTest::qSleep(200);
    QTRY_VERIFY_WITH_TIMEOUT(bursts.sizes.size() >= 2, 5000);
    timer.stop();
    QCOMPARE(bursts.sizes[0], 1 + PacedTimer::kMaxCatchUp);
    QVERIFY2(bursts.sizes[1] < 1 + PacedTimer::kMaxCatchUp,
             qPrintable(QStringLiteral("second wake-up delivered %1").arg(bursts.sizes[1])));
}

void TestPacedTimer::aSlotThatStopsOrRestartsEndsTheBurst_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("stop") << false;
    QTest::newRow("start") << true;
}

void TestPacedTimer::aSlotThatStopsOrRestartsEndsTheBurst()
{
    QFETCH(bool, restart);

    PacedTimer timer;
    timer.setInterval(1);
    Bursts bursts(timer);
    bursts.actAt = 3;
    bursts.action = restart ? Bursts::Action::Start : Bursts::Action::Stop;
    timer.start();
    QTest::qSleep(20); // eleven timeouts are due at the next wake-up
    QTRY_VERIFY_WITH_TIMEOUT(!bursts.sizes.isEmpty(), 5000);
    QCOMPARE(bursts.sizes.first(), 3);
    QCOMPARE(timer.isActive(), restart);
    if (restart) {
        QTRY_VERIFY_WITH_TIMEOUT(bursts.sizes.size() >= 2, 5000);
        timer.stop();
    } else {
        QTest::qWait(30);
        QCOMPARE(bursts.total, 3);
    }
}

void TestPacedTimer::intervalAndActivity()
{
    PacedTimer timer;
    QVERIFY(!timer.isActive());
    timer.setInterval(100);
    QCOMPARE(timer.interval(), 100);
    QVERIFY(!timer.isActive()); // setting the interval does not start it
    timer.start();
    QVERIFY(timer.isActive());
    timer.setInterval(7);
    QVERIFY(timer.isActive()); // nor stop it
    QCOMPARE(timer.interval(), 7);
    timer.stop();
    QVERIFY(!timer.isActive());
    // Its own single-shot timer is its child, and it is off while the paced timer is.
    const auto inner = timer.findChildren<QTimer *>();
    QCOMPARE(inner.size(), 1);
    QVERIFY(!inner.first()->isActive());
    timer.start();
    QVERIFY(inner.first()->isActive());
    timer.stop();
    QVERIFY(!inner.first()->isActive());
}

QTEST_GUILESS_MAIN(TestPacedTimer)
#include "test_pacedtimer.moc"
