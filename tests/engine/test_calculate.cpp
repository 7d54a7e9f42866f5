// SPDX-License-Identifier: MIT
// The fastest-mode loop on its own: a state, the thread, and the flags a window would set.
#include "engine/calculate.h"
#include "engine/calculation.h"
#include "engine/state.h"
#include "support/controllerprobe.h"

#include "support/calculationloop.h"
#include "support/seriesreference.h"

#include <QRandomGenerator>

#include <QStringList>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <thread>

using namespace zirvo;
using namespace zirvo::test;

Q_DECLARE_METATYPE(zirvo::RunEnd)

namespace {

// Waits until the loop has published more than `beyond` passes in all.
bool publishedBeyond(Calculate &thread, std::int64_t beyond)
{
    for (int i = 0; i < 10000; ++i) {
        if (thread.passesPublished() > beyond)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Where the loop's state is not the plain passes' (empty where it is).
QString differs(const CalculationState::Data &d, const Expected &e)
{
    QStringList out;
    if (d.tier != e.tier)
        out << QStringLiteral("tier %1, plain %2").arg(d.tier).arg(e.tier);
    if (d.pi.text() != e.pi.text() || d.pi.value != e.pi.value)
        out << QStringLiteral("value %1, plain %2").arg(d.pi.text(), e.pi.text());
    if (d.calculationNum != e.count)
        out << QStringLiteral("count %1, plain %2").arg(d.calculationNum).arg(e.count);
    if (d.display.text() != e.display.text() || d.displayTier != e.displayTier)
        out << QStringLiteral("display %1 at %2, plain %3 at %4")
                   .arg(d.display.text())
                   .arg(d.displayTier)
                   .arg(e.display.text())
                   .arg(e.displayTier);
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestCalculate : public QObject {
    Q_OBJECT
private slots:
    void passBudget_data();
    void passBudget();
    void firstPassAlwaysMade_data();
    void firstPassAlwaysMade();
    void endsWithoutAnotherPass_data();
    void endsWithoutAnotherPass();
    void handlerChangeDropsTheBatch();
    void countEvenAndBelow100();
    void restartContinues();
    void stopAndWaitJoins();
    void budgetBelowPublishedEnds();
    void rapidToggles_data();
    void rapidToggles();
    void marksFollowTheRunFromItsFirstPass();
    void marksStartOverAndAreBounded();
    void endsByItself_data();
    void endsByItself();
    void freshRunToItsEnd();
    void pausesAtRandomMoments();
};

void TestCalculate::passBudget_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("passes");

    // clang-format off
    QTest::newRow("fresh, 1 pass") << qint64(1) << "4" << qint64(0) << qint64(1);
    QTest::newRow("fresh, 49 passes") << qint64(1) << "4" << qint64(0) << qint64(49);
    QTest::newRow("fresh, 50 passes") << qint64(1) << "4" << qint64(0) << qint64(50);
    QTest::newRow("fresh, 51 passes") << qint64(1) << "4" << qint64(0) << qint64(51);
    QTest::newRow("fresh, one batch and the first pass") << qint64(1) << "4" << qint64(0)
                                                         << qint64(Calculate::kBatch + 1);
    QTest::newRow("fresh, 100000 passes") << qint64(1) << "4" << qint64(0) << qint64(100000);
    QTest::newRow("loaded even tier and text") << qint64(4) << "3.1x" << qint64(0) << qint64(5000);
    QTest::newRow("odd count refreshes at the next even one") << qint64(1) << "4" << qint64(7) << qint64(300);
    QTest::newRow("count past 100 refreshes at once") << qint64(1) << "4" << qint64(102) << qint64(300);
    // clang-format on
    // 1/0 on the way: the passes up to the infinity it makes (where the run ends by itself).
    QTest::newRow("denominator 0") << qint64(-6) << "4" << qint64(0) << qint64(2);
    QTest::newRow("tier at its limit, the value 0") << qint64(INT64_MAX - 9) << "0" << qint64(0) << qint64(2);
    QTest::newRow("count at its limit") << qint64(1) << "4" << qint64(INT64_MAX - 3) << qint64(10);
}

void TestCalculate::passBudget()
{
    QFETCH(qint64, tier);
    QFETCH(QString, pi);
    QFETCH(qint64, count);
    QFETCH(qint64, passes);

    Loop loop(tier, pi, count);
    loop.thread.setPassBudget(passes);
    loop.start();
    QVERIFY(loop.thread.wait(60000));

    const Expected e = after(tier, pi, count, passes);
    const CalculationState::Data d = loop.data();
    QCOMPARE(loop.thread.passesPublished(), passes);
    QCOMPARE(loop.thread.runsStarted(), 1);
    QVERIFY2(differs(d, e).isEmpty(), qPrintable(differs(d, e)));
}

void TestCalculate::firstPassAlwaysMade_data()
{
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<bool>("running");
    QTest::newRow("fastest off") << false << true;
    QTest::newRow("paused") << true << false;
    QTest::newRow("both") << false << false;
}

void TestCalculate::firstPassAlwaysMade()
{
    QFETCH(bool, fastest);
    QFETCH(bool, running);
    Loop loop;
    {
        ControllerProbe::Section s(loop.state);
        s.edit().fastest = fastest;
        s.edit().running = running;
        loop.thread.startRun(s);
    }
    QVERIFY(loop.thread.wait(10000));
    QCOMPARE(loop.thread.passesPublished(), qint64(1));
    const CalculationState::Data d = loop.data();
    QCOMPARE(d.tier, qint64(5));
    QCOMPARE(d.pi.text(), QStringLiteral("3.466666666666667"));
    QCOMPARE(d.calculationNum, qint64(2));
    QCOMPARE(d.display.text(), QStringLiteral("4"));
}

void TestCalculate::endsWithoutAnotherPass_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("pause") << 0;
    QTest::newRow("fastest off") << 1;
    QTest::newRow("window closing") << 2;
}

void TestCalculate::endsWithoutAnotherPass()
{
    QFETCH(int, how);
    Loop loop;
    loop.start();
    QVERIFY(publishedBeyond(loop.thread, 4 * Calculate::kBatch));

    CalculationState::Data before;
    std::int64_t published;
    {
        // No pass can be published while the section holds the lock.
        ControllerProbe::Section s(loop.state);
        before = s.get();
        published = loop.thread.passesPublished();
        auto &d = s.edit();
        (how == 0 ? d.running : how == 1 ? d.fastest : d.stopRequested) = how == 2;
    }
    QVERIFY(loop.thread.wait(10000));
    const CalculationState::Data d = loop.data();
    QCOMPARE(loop.thread.passesPublished(), published);
    QCOMPARE(d.tier, before.tier);
    QCOMPARE(d.pi.text(), before.pi.text());
    QCOMPARE(d.calculationNum, before.calculationNum);
    QCOMPARE(d.displaySerial, before.displaySerial);
    QCOMPARE(d.tier, 1 + 4 * published);
}

void TestCalculate::handlerChangeDropsTheBatch()
{
    // Start Over while the loop runs: the passes after it start again from "4" and tier 1.
    Loop loop;
    loop.start();
    QVERIFY(publishedBeyond(loop.thread, 2 * Calculate::kBatch));
    std::int64_t published;
    {
        ControllerProbe::Section s(loop.state);
        published = loop.thread.passesPublished();
        loop.thread.setPassBudget(published + 7);
        auto &d = s.edit();
        d.tier = 1;
        d.pi = PiValue::fromText(QStringLiteral("4"));
        d.calculationNum = 0;
        s.setDisplay(PiValue::fromText(QStringLiteral("4")), 1);
    }
    QVERIFY(loop.thread.wait(10000));
    const Expected e = after(1, QStringLiteral("4"), 0, 7);
    const CalculationState::Data d = loop.data();
    QCOMPARE(loop.thread.passesPublished(), published + 7);
    QCOMPARE(d.tier, qint64(29));
    QCOMPARE(d.pi.text(), e.pi.text());
    QCOMPARE(d.calculationNum, qint64(14));
    QCOMPARE(d.display.text(), QStringLiteral("4"));
}

void TestCalculate::countEvenAndBelow100()
{
    Loop loop;
    loop.start();
    QVERIFY(publishedBeyond(loop.thread, 0));
    for (int i = 0; i < 2000; ++i) {
        {
            ControllerProbe::Section s(loop.state);
            const std::int64_t published = loop.thread.passesPublished();
            QVERIFY2(s->calculationNum % 2 == 0 && s->calculationNum >= 0 && s->calculationNum < 100,
                     qPrintable(QString::number(s->calculationNum)));
            QCOMPARE(s->calculationNum, (2 * published) % 100);
            QCOMPARE(s->tier, 1 + 4 * published);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    loop.thread.stopAndWait();
}

void TestCalculate::restartContinues()
{
    Loop loop;
    loop.thread.setPassBudget(10);
    loop.start();
    QVERIFY(loop.thread.wait(10000));
    QCOMPARE(loop.data().tier, qint64(41));

    loop.thread.setPassBudget(25);
    loop.start();
    QVERIFY(loop.thread.wait(10000));
    QCOMPARE(loop.thread.runsStarted(), 2);
    const Expected e = after(1, QStringLiteral("4"), 0, 25);
    const CalculationState::Data d = loop.data();
    QCOMPARE(d.tier, e.tier);
    QCOMPARE(d.pi.text(), e.pi.text());
    QCOMPARE(d.calculationNum, e.count);
}

void TestCalculate::stopAndWaitJoins()
{
    Loop loop;
    loop.start();
    QVERIFY(publishedBeyond(loop.thread, Calculate::kBatch));
    loop.thread.stopAndWait();
    QVERIFY(loop.thread.isFinished());
    const std::int64_t published = loop.thread.passesPublished();
    CalculationState::Data d = loop.data();
    QCOMPARE(d.tier, 1 + 4 * published);
    QVERIFY(!d.stopRequested);

    // Stopping an idle loop is harmless, and a stopped loop can run again.
    loop.thread.stopAndWait();
    loop.thread.setPassBudget(published + 3);
    loop.start();
    QVERIFY(loop.thread.wait(10000));
    QCOMPARE(loop.thread.passesPublished(), published + 3);
    QCOMPARE(loop.data().tier, 1 + 4 * (published + 3));
}

void TestCalculate::budgetBelowPublishedEnds()
{
    Loop loop;
    loop.start();
    QVERIFY(publishedBeyond(loop.thread, 3 * Calculate::kBatch));
    loop.thread.setPassBudget(1);
    QVERIFY(loop.thread.wait(10000));
    const std::int64_t published = loop.thread.passesPublished();
    QVERIFY(published > 3 * Calculate::kBatch);
    QCOMPARE(loop.data().tier, 1 + 4 * published);
}

void TestCalculate::rapidToggles_data()
{
    QTest::addColumn<bool>("pauseFlag"); // which flag goes off and on: the Pause button or fastest mode
    QTest::newRow("pause then calculate") << true;
    QTest::newRow("fastest off then on") << false;
}

void TestCalculate::rapidToggles()
{
    QFETCH(bool, pauseFlag);
    Loop loop;
    loop.start();
    for (int i = 0; i < 10000; ++i) {
        {
            ControllerProbe::Section s(loop.state);
            (pauseFlag ? s.edit().running : s.edit().fastest) = false;
        }
        if (i % 16 == 0)
            std::this_thread::yield(); // now and then let the loop reach its end-of-batch test
        {
            ControllerProbe::Section s(loop.state);
            (pauseFlag ? s.edit().running : s.edit().fastest) = true;
            loop.thread.startRun(s);
        }
    }
    // One loop goes on, and every published pass followed the one before it.
    const std::int64_t afterToggles = loop.thread.passesPublished();
    QVERIFY(publishedBeyond(loop.thread, afterToggles + 2 * Calculate::kBatch));
    QVERIFY(loop.thread.isRunning());
    QVERIFY(loop.thread.runsStarted() >= 1 && loop.thread.runsStarted() <= 10001);
    {
        ControllerProbe::Section s(loop.state);
        const std::int64_t published = loop.thread.passesPublished();
        QCOMPARE(s->tier, 1 + 4 * published);
        QCOMPARE(s->calculationNum, (2 * published) % 100);
        s.edit().running = false;
    }
    QVERIFY(loop.thread.wait(10000));
    const std::int64_t published = loop.thread.passesPublished();
    const Expected e = after(1, QStringLiteral("4"), 0, published);
    const CalculationState::Data d = loop.data();
    QCOMPARE(d.pi.text(), e.pi.text());
    QCOMPARE(d.display.text(), e.display.text());
}

void TestCalculate::marksFollowTheRunFromItsFirstPass()
{
    // A whole run from the start, as a chart of it needs: marks from the first pass on, at
    // log-spaced tiers, each exactly the state the plain passes reach there.
    Loop loop;
    constexpr std::int64_t kPasses = 1000000;
    loop.thread.setPassBudget(kPasses);
    loop.start();
    QVERIFY(loop.thread.wait(60000));
    std::vector<CalculationState::Mark> marks;
    {
        ControllerProbe::Section s(loop.state);
        marks = s.takeMarks();
        QVERIFY(s.takeMarks().empty()); // taken once
    }
    QVERIFY(marks.size() > 20);
    QCOMPARE(marks.front().tier, qint64(5)); // the run's first pass
    QCOMPARE(marks[1].tier, qint64(9));      // then a batch of one: the batches grow from there
    Expected e = after(1, QStringLiteral("4"), 0, 0);
    std::int64_t passes = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto &m = marks[i];
        QVERIFY2((m.tier - 1) % 4 == 0, qPrintable(QString::number(m.tier)));
        if (i > 0) {
            const std::int64_t last = marks[i - 1].tier;
            QVERIFY2(m.tier >= last + std::max<std::int64_t>(last / CalculationState::kMarkSpacing, 1),
                     qPrintable(QStringLiteral("%1 after %2").arg(m.tier).arg(last)));
        }
        const std::int64_t to = (m.tier - 1) / 4;
        while (passes < to) {
            seriesStep(e.tier, e.pi);
            ++passes;
        }
        QCOMPARE(m.tier, e.tier);
        QCOMPARE(m.value, e.pi.value);
    }
    // On to the end of the run: the last mark is no more than one spacing and a batch behind it.
    const std::int64_t end = loop.data().tier;
    QVERIFY2(end - marks.back().tier <= end / CalculationState::kMarkSpacing + 4 * Calculate::kBatch,
             qPrintable(QStringLiteral("%1 of %2").arg(marks.back().tier).arg(end)));
}

void TestCalculate::marksStartOverAndAreBounded()
{
    Loop loop;
    loop.thread.setPassBudget(1000);
    loop.start();
    QVERIFY(loop.thread.wait(10000));
    {
        ControllerProbe::Section s(loop.state);
        QVERIFY(!s.takeMarks().empty());
        // Replaced by a state of lower tier: without a restart nothing below the next mark's tier
        // would be marked.
        s.edit().tier = 1;
        s.edit().pi = PiValue::fromText(QStringLiteral("4"));
        s.restartMarks();
    }
    loop.thread.setPassBudget(1002);
    loop.start();
    QVERIFY(loop.thread.wait(10000));
    {
        ControllerProbe::Section s(loop.state);
        const auto marks = s.takeMarks();
        QCOMPARE(marks.size(), std::size_t(2));
        QCOMPARE(marks.front().tier, qint64(5));
        QCOMPARE(marks.back().tier, qint64(9));
        // Nobody takes them: they stop at the bound rather than grow with the run.
        s.restartMarks();
    }
    loop.thread.setPassBudget(-1);
    loop.start();
    QTRY_VERIFY_WITH_TIMEOUT(loop.thread.passesPublished() > 2000000, 60000);
    {
        ControllerProbe::Section s(loop.state);
        s.edit().running = false;
    }
    QVERIFY(loop.thread.wait(10000));
    ControllerProbe::Section s(loop.state);
    const auto marks = s.takeMarks();
    QVERIFY(!marks.empty());
    QVERIFY(marks.size() <= CalculationState::kMostMarks);
}

void TestCalculate::endsByItself_data()
{
    // Loaded states where the run ends within a few passes: where it ends, and why.
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<RunEnd>("why");
    constexpr std::int64_t k2To54 = std::int64_t(1) << 54;
    QTest::newRow("past 2^54") << qint64(k2To54 + 1) << "3.14159" << RunEnd::ValueFinal;
    // An odd number of units at 2^54 - 1: round-half-even takes one off, then nothing changes.
    const double odd = (double((std::int64_t(1) << 52) * 3 / 2 + 1) * 0x1p-53) * 4;
    QTest::newRow("before the half unit, odd units")
        << qint64(k2To54 - 4 * 30 - 3) << piText(odd) << RunEnd::ValueFinal;
    QTest::newRow("before the half unit, even units")
        << qint64(k2To54 - 4 * 30 - 3) << piText(std::nextafter(odd, 4.0)) << RunEnd::ValueFinal;
    QTest::newRow("too large for any term") << qint64(1) << "1e300" << RunEnd::ValueFinal;
    QTest::newRow("a loaded text first") << qint64(k2To54 + 1) << "3.14159xyz" << RunEnd::ValueFinal;
    QTest::newRow("tier near its limit") << qint64(INT64_MAX - 9) << "3.14" << RunEnd::ValueFinal;
    QTest::newRow("the count can grow no more") << qint64(INT64_MAX - 2) << "0" << RunEnd::CountAtLimit;
}

void TestCalculate::endsByItself()
{
    // The loop stops at the first state where the run is over (after its first pass, which is
    // always made), with the plain passes' state there, and says why.
    QFETCH(qint64, tier);
    QFETCH(QString, pi);
    QFETCH(RunEnd, why);
    Loop loop(tier, pi);
    loop.start();
    QVERIFY(loop.thread.wait(10000));
    std::int64_t passes = 1;
    Expected e = after(tier, pi, 0, 1);
    while (runEnd(e.tier, e.pi.value) == RunEnd::Open && passes < 1000) {
        e = after(tier, pi, 0, ++passes);
    }
    const CalculationState::Data d = loop.data();
    QCOMPARE(loop.thread.passesPublished(), passes);
    QCOMPARE(d.ended, why);
    QVERIFY2(differs(d, e).isEmpty(), qPrintable(differs(d, e)));
}

void TestCalculate::freshRunToItsEnd()
{
    // The real thread from "4" to where no pass can change the value, on one core, against the
    // series worked out apart from the program; the last refresh at the last multiple of 50.
    Loop loop;
    loop.start();
    QVERIFY(loop.thread.wait(60000));
    const CalculationState::Data d = loop.data();
    QCOMPARE(d.ended, RunEnd::ValueFinal);
    QCOMPARE(d.tier, (std::int64_t(1) << 54) + 1);
    const std::int64_t passes = (d.tier - 1) / 4;
    QCOMPARE(loop.thread.passesPublished(), passes);
    test::SeriesReference reference;
    reference.advanceTo(d.tier);
    QCOMPARE(d.pi.text(), piText(reference.value()));
    QCOMPARE(d.calculationNum, 2 * (passes % 50));
    QCOMPARE(d.displayTier, d.tier - 4 * (passes % 50));
    test::SeriesReference shown;
    shown.advanceTo(d.displayTier);
    QCOMPARE(d.display.text(), piText(shown.value()));
}

void TestCalculate::pausesAtRandomMoments()
{
    // Fresh runs paused a random time after they start: each stops where it was, exactly the
    // plain passes' state at its tier, its display the state at its last refresh.
    QRandomGenerator random(2027);
    for (int i = 0; i < 12; ++i) {
        Loop loop;
        loop.start();
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(40000)));
        CalculationState::Data paused;
        {
            ControllerProbe::Section s(loop.state);
            s.edit().running = false;
            paused = s.get();
        }
        QVERIFY(loop.thread.wait(10000));
        const CalculationState::Data d = loop.data();
        if (paused.tier == 1) {
            QCOMPARE(d.tier, qint64(5)); // paused before its first pass, which a run always makes
        } else {
            QCOMPARE(d.tier, paused.tier);
            QCOMPARE(d.pi.text(), paused.pi.text());
        }
        const std::int64_t passes = (d.tier - 1) / 4;
        QCOMPARE(loop.thread.passesPublished(), passes);
        test::SeriesReference reference;
        reference.advanceTo(d.tier);
        QVERIFY2(d.pi.text() == piText(reference.value()), qPrintable(QStringLiteral("at tier %1").arg(d.tier)));
        QCOMPARE(d.calculationNum, 2 * (passes % 50));
        if (passes >= 50) {
            QCOMPARE(d.displayTier, d.tier - 4 * (passes % 50));
            test::SeriesReference shown;
            shown.advanceTo(d.displayTier);
            QCOMPARE(d.display.text(), piText(shown.value()));
        }
    }
}

QTEST_GUILESS_MAIN(TestCalculate)

#include "test_calculate.moc"
