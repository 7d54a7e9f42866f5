// SPDX-License-Identifier: MIT
// The state's protocol on its own, without the thread: what a run's copy may publish after the
// sections between, the claim a start makes on the loop, and the series start a section puts in
// place.
#include "engine/calculation.h"
#include "engine/state.h"

#include <QTest>

#include <cstdint>

using namespace zirvo;

class TestState : public QObject {
    Q_OBJECT
private slots:
    void publishFollowsTheSections_data();
    void publishFollowsTheSections();
    void aStartClaimsTheLoopOnce();
    void startSeriesFromAnyState_data();
    void startSeriesFromAnyState();
};

namespace {

// A calculation in place, as a load leaves it.
void putInPlace(CalculationState &state, std::int64_t tier, const QString &pi)
{
    CalculationState::Section s(state);
    s.edit().tier = tier;
    s.edit().pi = PiValue::fromText(pi);
    s.setDisplay(PiValue::fromText(pi), tier);
}

} // namespace

void TestState::publishFollowsTheSections_data()
{
    QTest::addColumn<QString>("between"); // what the main thread does while the copy is worked on
    QTest::addColumn<bool>("shown");      // the copy refreshed the display
    QTest::addColumn<bool>("published");

    QTest::newRow("nothing") << "" << false << true;
    QTest::newRow("nothing, a refresh") << "" << true << true;
    QTest::newRow("a read") << "read" << true << true;
    QTest::newRow("a section that writes nothing") << "open" << true << true;
    QTest::newRow("the marks taken") << "marks" << false << true;
    QTest::newRow("a write") << "write" << true << false;
    QTest::newRow("a new display") << "display" << false << false;
}

void TestState::publishFollowsTheSections()
{
    QFETCH(QString, between);
    QFETCH(bool, shown);
    QFETCH(bool, published);

    CalculationState state;
    putInPlace(state, 41, QStringLiteral("3.2"));
    CalculationState::Data before;
    {
        CalculationState::ReadSection s(state);
        before = s.get();
    }
    const PiValue later = PiValue::fromNumber(3.25);
    {
        CalculationState::Run run(state);
        CalculationState::Copy c = run.takeCopy();
        QCOMPARE(c.tier, qint64(41));
        QCOMPARE(c.pi.text(), QStringLiteral("3.2"));
        QVERIFY(!c.shownChanged);
        // The thread's passes, worked out with the lock let go.
        c.tier = 45;
        c.pi = later;
        c.calculationNum = 2;
        if (shown) {
            c.shown = later;
            c.shownTier = 45;
            c.shownChanged = true;
        }
        run.unlock();
        if (between == u"read") {
            CalculationState::ReadSection s(state);
            QCOMPARE(s->tier, qint64(41));
        } else if (between == u"open") {
            CalculationState::Section s(state);
            QCOMPARE(s->tier, qint64(41));
        } else if (between == u"marks") {
            CalculationState::Section s(state);
            s.takeMarks();
        } else if (between == u"write") {
            CalculationState::Section s(state);
            s.edit().calculationNum = 6;
        } else if (between == u"display") {
            CalculationState::Section s(state);
            s.setDisplay(PiValue::fromText(QStringLiteral("3")), 41);
        }
        run.lock();
        QCOMPARE(run.publish(c), published);
    }

    CalculationState::ReadSection s(state);
    if (published) {
        QCOMPARE(s->tier, qint64(45));
        QCOMPARE(s->pi.text(), later.text());
        QCOMPARE(s->calculationNum, qint64(2));
        QCOMPARE(s->display.text(), shown ? later.text() : QStringLiteral("3.2"));
        QCOMPARE(s->displayTier, shown ? qint64(45) : qint64(41));
        QCOMPARE(s->displaySerial, before.displaySerial + (shown ? 1 : 0));
    } else {
        // Dropped: what the section left stands, and none of the copy's passes happened.
        QCOMPARE(s->tier, qint64(41));
        QCOMPARE(s->pi.text(), QStringLiteral("3.2"));
        QCOMPARE(s->calculationNum, between == u"write" ? qint64(6) : qint64(0));
        QCOMPARE(s->display.text(), between == u"display" ? QStringLiteral("3") : QStringLiteral("3.2"));
    }
}

void TestState::aStartClaimsTheLoopOnce()
{
    CalculationState state;
    {
        CalculationState::Section s(state);
        QVERIFY(s.claimLoop());
        // A loop is alive: a second start lets it go on.
        QVERIFY(!s.claimLoop());
    }
    {
        CalculationState::Section s(state);
        QVERIFY(!s.claimLoop());
    }
    {
        // The loop's run comes and goes: its end frees the loop for the next start.
        CalculationState::Run run(state);
        run.endBy(RunEnd::ValueFinal);
    }
    CalculationState::Section s(state);
    QCOMPARE(s->ended, RunEnd::ValueFinal);
    QVERIFY(s.claimLoop());
    QVERIFY(!s.claimLoop());
}

void TestState::startSeriesFromAnyState_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("fastest");

    QTest::newRow("the series start itself") << qint64(1) << "4" << qint64(0) << false << false;
    QTest::newRow("a paced run") << qint64(4001) << "3.1420924036835256" << qint64(6) << true << false;
    QTest::newRow("a loaded text") << qint64(-6) << "3.1x" << qint64(98) << false << true;
    QTest::newRow("an ended fastest run") << qint64(INT64_MAX) << "3.14" << qint64(40) << true << true;
}

void TestState::startSeriesFromAnyState()
{
    QFETCH(qint64, tier);
    QFETCH(QString, pi);
    QFETCH(qint64, count);
    QFETCH(bool, running);
    QFETCH(bool, fastest);

    CalculationState state;
    putInPlace(state, tier, pi);
    std::uint64_t serial;
    {
        CalculationState::Section s(state);
        s.edit().calculationNum = count;
        s.edit().running = running;
        s.edit().fastest = fastest;
        s.edit().ended = RunEnd::CountAtLimit;
        serial = s->displaySerial;
    }
    {
        CalculationState::Section s(state);
        s.startSeries();
    }
    CalculationState::ReadSection s(state);
    QCOMPARE(s->tier, kFirstTier);
    QCOMPARE(s->pi.value, kFirstSum);
    // The text is "4" as it is, not the number's pi text, until the first step.
    QCOMPARE(s->pi.verbatim, QStringLiteral("4"));
    QCOMPARE(s->display.text(), QStringLiteral("4"));
    QCOMPARE(s->displayTier, kFirstTier);
    QCOMPARE(s->displaySerial, serial + 1);
    QCOMPARE(s->calculationNum, qint64(0));
    QCOMPARE(s->ended, RunEnd::Open);
    // The run flags are the run's, not the calculation's.
    QCOMPARE(s->running, running);
    QCOMPARE(s->fastest, fastest);
}

QTEST_GUILESS_MAIN(TestState)
#include "test_state.moc"
