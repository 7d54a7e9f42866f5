// SPDX-License-Identifier: MIT
// The passes as integer sums and the jump to any count, against the plain pass bit for bit.
#include "engine/calculation.h"
#include "engine/cpu.h"
#include "engine/fastloop.h"
#include "engine/integersums.h"
#include "engine/runend.h"
#include "support/seriesreference.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <random>

using namespace zirvo;

namespace {

constexpr std::int64_t kLimit = std::int64_t(1) << 53;

struct State {
    std::int64_t tier;
    double value;
};

// The plain pass as written, n times.
State plain(State s, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        s.value = seriesStepValue(s.tier, s.value);
    return s;
}

QString differs(const State &got, const State &want)
{
    if (got.tier != want.tier)
        return QStringLiteral("tier %1, plain %2").arg(got.tier).arg(want.tier);
    if (std::memcmp(&got.value, &want.value, sizeof got.value) != 0)
        return QStringLiteral("value %1, plain %2").arg(got.value, 0, 'g', 17).arg(want.value, 0, 'g', 17);
    return QString();
}

// What the fresh start reaches after one plain pass: the first state the sums take.
const State kAfterFirst = plain({1, 4.0}, 1);

// n passes as blocks: term by term in integers (passUnits), the halfway denominators by the
// double arithmetic; no runs. Below 2^53 only.
State blocks(State s, std::int64_t n)
{
    std::int64_t q = quarterUnits(s.value);
    std::int64_t tier = s.tier;
    const std::int64_t end = s.tier + 4 * n;
    while (tier < end) {
        const std::int64_t h = nextHalfwayDenominator(tier + 2);
        // The whole passes before the pass that holds h.
        const std::int64_t clear = std::min((end - tier) / 4, (h - tier - 2) / 4);
        if (clear > 0) {
            q -= passUnits(tier, clear, cpuHasAvx2());
            tier += 4 * clear;
            continue;
        }
        State one{tier, valueOfUnits(q)};
        one = plain(one, 1);
        tier = one.tier;
        q = quarterUnits(one.value);
    }
    return {tier, valueOfUnits(q)};
}

} // namespace

class TestIntegerSums : public QObject {
    Q_OBJECT
private slots:
    void halfwayDenominators();
    void termUnitsIsTheRoundedQuotient();
    void whereTheSumsHold_data();
    void whereTheSumsHold();
    void jumpMatchesPlainPasses_data();
    void jumpMatchesPlainPasses();
    void jumpAcrossEachHalfwayDenominator();
    void jumpAtRandom();
    void threadPathsThroughEveryHalfwayBelow1e7_data();
    void threadPathsThroughEveryHalfwayBelow1e7();
    void jumpRefuses_data();
    void jumpRefuses();
    void jumpAgainstPlainOrBlocks_data();
    void jumpAgainstPlainOrBlocks();
    void vectorAndPortableRunsAgree();
    void wholeRunAgainstTheReference();
    void workBoundsTheJump_data();
    void workBoundsTheJump();
};

void TestIntegerSums::halfwayDenominators()
{
    // Exactly the odd denominators below 2^53 whose quotient 2^53 / a is half way as a double,
    // checked directly below 2·10^6, and every one listed is half way.
    const std::vector<std::int64_t> &list = zirvo::halfwayDenominators();
    QCOMPARE(list.size(), std::size_t(220));
    std::vector<std::int64_t> found;
    for (std::int64_t a = 3; a < 2000000; a += 2) {
        const double x = 0x1p53 / double(a);
        if (x - std::floor(x) == 0.5)
            found.push_back(a);
    }
    std::vector<std::int64_t> listed;
    for (std::int64_t a : list) {
        const double x = 0x1p53 / double(a);
        QVERIFY2(x - std::floor(x) == 0.5, qPrintable(QString::number(a)));
        QVERIFY(a % 2 == 1 && a < kLimit);
        if (a < 2000000)
            listed.push_back(a);
    }
    QCOMPARE(listed, found);
    QCOMPARE(nextHalfwayDenominator(4), std::int64_t(5));
    QCOMPARE(nextHalfwayDenominator(list.back() + 1), kLimit);
}

void TestIntegerSums::termUnitsIsTheRoundedQuotient()
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        std::int64_t a = std::int64_t(random() % std::uint64_t(kLimit)) | 1;
        if (a < 3 || isHalfwayDenominator(a))
            continue;
        const double x = 0x1p53 / double(a);
        QVERIFY2(termUnits(a) == std::int64_t(std::nearbyint(x)), qPrintable(QString::number(a)));
    }
}

void TestIntegerSums::whereTheSumsHold_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("holds");
    QTest::newRow("fresh start: 4 is outside") << qint64(1) << 4.0 << false;
    QTest::newRow("after the first pass") << qint64(kAfterFirst.tier) << kAfterFirst.value << true;
    QTest::newRow("even tier") << qint64(6) << 3.1 << false;
    QTest::newRow("negative tier") << qint64(-3) << 3.1 << false;
    // value / 4 − 1/(tier + 2) must stay 2^-53 above 1/2: at tier 9, D(11) units below Q.
    const std::int64_t d = termUnits(11);
    const double edge = double((std::int64_t(1) << 52) + 1 + d) * 0x1p-53 * 4;
    QTest::newRow("lowest value the proof takes") << qint64(9) << edge << true;
    QTest::newRow("one unit lower") << qint64(9) << std::nextafter(edge, 0.0) << false;
    QTest::newRow("just below 4") << qint64(9) << std::nextafter(4.0, 0.0) << true;
    QTest::newRow("negative value") << qint64(9) << -3.1 << false;
    QTest::newRow("NaN") << qint64(9) << std::nan("") << false;
    QTest::newRow("the last tier with a pass below 2^53") << qint64(kLimit - 5) << 3.1 << true;
    QTest::newRow("past 2^53, where the denominators round") << qint64(kLimit + 1) << 3.1 << true;
    QTest::newRow("the last pass the sums take") << qint64(kIntegerSumsLast - 4) << 3.1 << true;
    QTest::newRow("2^54 - 1 is half a unit") << qint64(kIntegerSumsLast - 2) << 3.1 << false;
}

void TestIntegerSums::whereTheSumsHold()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(bool, holds);
    QCOMPARE(integerSumsHold(tier, value), holds);
}

void TestIntegerSums::jumpMatchesPlainPasses_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("passes");
    const State s = kAfterFirst;
    for (qint64 n : {0, 1, 2, 3, 49, 50, 51, 1000, 100000, 3000000})
        QTest::addRow("after the first pass, %lld", n) << qint64(s.tier) << s.value << n;
    // Where the runs of equal D begin (2^29) and go on.
    const State runs = plain(s, (std::int64_t(1) << 27) - 5);
    for (qint64 n : {1, 7, 1000, 1000000, 30000000})
        QTest::addRow("around 2^29, %lld", n) << qint64(runs.tier) << runs.value << n;
    // Near 2^53: the last passes whose denominators are doubles exactly.
    QTest::newRow("to the last pass below 2^53") << qint64(kLimit - 1 - 4 * 1000) << 3.14159 << qint64(1000);
    QTest::newRow("edge of the binade, low")
        << qint64(9) << double((std::int64_t(1) << 52) + 1 + termUnits(11)) * 0x1p-53 * 4 << qint64(100000);
    QTest::newRow("edge of the binade, high") << qint64(1001) << std::nextafter(4.0, 0.0) << qint64(100000);
}

void TestIntegerSums::jumpMatchesPlainPasses()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(qint64, passes);
    State got{tier, value};
    QVERIFY(jumpPasses(got.tier, got.value, passes));
    const QString d = differs(got, plain({tier, value}, passes));
    QVERIFY2(d.isEmpty(), qPrintable(d));
}

void TestIntegerSums::jumpAcrossEachHalfwayDenominator()
{
    // Each one above the first few million terms, reached from a state a few passes before it,
    // at both of its places in a pass (subtracted, added).
    for (std::int64_t h : zirvo::halfwayDenominators()) {
        if (h < 10000000)
            continue;
        for (std::int64_t before : {2, 4, 6}) {
            const State start{h - before, 3.141592653589793};
            const std::int64_t n = std::min<std::int64_t>(20, (kLimit - 1 - start.tier) / 4);
            State got = start;
            QVERIFY(jumpPasses(got.tier, got.value, n));
            const QString d = differs(got, plain(start, n));
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("at %1: %2").arg(h).arg(d)));
        }
    }
}

void TestIntegerSums::jumpAtRandom()
{
    // Random states in the range and random counts, each checked by the plain pass.
    std::mt19937_64 random(2026);
    for (int i = 0; i < 60; ++i) {
        const std::int64_t tier = std::int64_t(random() % std::uint64_t(kLimit - 8000000)) | 1;
        const double value = 3.0 + double(random() % 1000000) / 1e6 * 0.9;
        if (!integerSumsHold(tier, value))
            continue;
        const std::int64_t n = std::int64_t(random() % 200000);
        State got{tier, value};
        QVERIFY(jumpPasses(got.tier, got.value, n));
        const QString d = differs(got, plain({tier, value}, n));
        QVERIFY2(d.isEmpty(),
                 qPrintable(QStringLiteral("tier %1 value %2 n %3: %4").arg(tier).arg(value).arg(n).arg(d)));
    }
}

void TestIntegerSums::threadPathsThroughEveryHalfwayBelow1e7_data()
{
    QTest::addColumn<FastLoopPath>("path");
    QTest::newRow("jump") << FastLoopPath::Plain; // the jump itself
    QTest::newRow("scalar") << FastLoopPath::Sums;
    if (cpuHasAvx2())
        QTest::newRow("avx2") << FastLoopPath::Avx2Sums;
}

void TestIntegerSums::threadPathsThroughEveryHalfwayBelow1e7()
{
    // 2.5 million passes from a fresh start take the denominators past 10^7, through every
    // halfway one there, in batches of odd sizes so that the refreshes fall inside them.
    QFETCH(FastLoopPath, path);
    constexpr std::int64_t kPasses = 2500000;
    const State want = plain({1, 4.0}, kPasses);
    State got{1, 4.0};
    if (path == FastLoopPath::Plain) {
        got = plain(got, 1);
        QVERIFY(jumpPasses(got.tier, got.value, kPasses - 1));
    } else {
        FastLoop f{1, 4.0, 0, 4.0, 1, false};
        std::int64_t made = 0;
        std::int64_t batch = 1;
        while (made < kPasses) {
            const std::int64_t n = std::min(kPasses - made, batch);
            const std::int64_t m = fastLoopPasses(f, n, path);
            QCOMPARE(m, n);
            made += m;
            batch = batch * 3 + 1;
            if (batch > 40000)
                batch = 37;
        }
        got = {f.tier, f.value};
        // The count and the last refresh as the plain pass leaves them: every 50 passes.
        QCOMPARE(f.count, 2 * (kPasses % 50));
        const State shown = plain({1, 4.0}, kPasses - kPasses % 50);
        QCOMPARE(f.shownTier, shown.tier);
        QVERIFY(std::memcmp(&f.shown, &shown.value, sizeof f.shown) == 0);
    }
    const QString d = differs(got, want);
    QVERIFY2(d.isEmpty(), qPrintable(d));
    QVERIFY(want.tier > 10000000);
}

void TestIntegerSums::jumpRefuses_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("passes");
    QTest::newRow("fresh start") << qint64(1) << 4.0 << qint64(10);
    QTest::newRow("value outside") << qint64(21) << 1.9 << qint64(10);
    QTest::newRow("past the sums' last denominator") << qint64(kIntegerSumsLast - 4 * 10) << 3.14 << qint64(11);
    QTest::newRow("negative count") << qint64(21) << 3.14 << qint64(-1);
}

void TestIntegerSums::jumpRefuses()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(qint64, passes);
    std::int64_t t = tier;
    double v = value;
    QVERIFY(!jumpPasses(t, v, passes));
    QCOMPARE(t, std::int64_t(tier));
    QCOMPARE(v, value);
}

void TestIntegerSums::jumpAgainstPlainOrBlocks_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("passes");
    QTest::addColumn<bool>("byBlocks"); // the reference: blocks term by term, or the plain pass
    // Past 2^53 the denominators round to even doubles and each term moves the sum by one unit,
    // up to 2^54 - 3; the plain pass checks each, from loaded states of both classes mod 4 and
    // values across the range.
    const qint64 past = (kLimit - 1 - 4 * 500);
    QTest::newRow("across 2^53") << past << 3.141592653589793 << qint64(1000) << false;
    QTest::newRow("across 2^53, tier 3 mod 4") << past - 2 << 3.141592653589793 << qint64(1000) << false;
    QTest::newRow("across 2^53, a value near 2")
        << past << std::nextafter(2.0, 4.0) + 4 * 0x1p-53 * 4 << qint64(1000) << false;
    QTest::newRow("across 2^53, a value just below 4") << past << std::nextafter(4.0, 0.0) << qint64(1000) << false;
    QTest::newRow("where D becomes 1") << qint64(((std::int64_t(1) << 54) / 3 - 2001) | 1) << 3.141592653589793
                                       << qint64(1000) << false;
    QTest::newRow("to the sums' last denominator")
        << qint64(kIntegerSumsLast - 4 * 1000) << 3.141592653589793 << qint64(1000) << false;
    QTest::newRow("to the last, tier 3 mod 4")
        << qint64(kIntegerSumsLast - 2 - 4 * 1000) << 3.0 << qint64(999) << false;
    std::mt19937_64 random(54);
    for (int i = 0; i < 8; ++i) {
        const std::int64_t span = kIntegerSumsLast - kLimit - 8000;
        const qint64 tier = (kLimit + std::int64_t(random() % std::uint64_t(span))) | 1;
        const double value = 2.0 + double(random() % 1000000) / 1e6 * 1.99;
        QTest::addRow("random past 2^53, %d", i) << tier << value << qint64(random() % 1000) << false;
    }
    // The runs against blocks made term by term (no runs at all), from random states and counts
    // log-spread up to 10^10 passes, and far out, at 10^12.
    for (int i = 0; i < 10; ++i) {
        const qint64 tier = std::int64_t(std::pow(10.0, 3 + double(random() % 9000) / 1000)) | 1;
        const double value = 3.0 + double(random() % 1000000) / 1e6 * 0.9;
        const qint64 passes = std::int64_t(std::pow(10.0, 1 + double(random() % 8000) / 1000));
        QTest::addRow("random against blocks, %d", i) << tier << value << passes << true;
    }
    QTest::newRow("10^10 passes from the first state")
        << qint64(kAfterFirst.tier) << kAfterFirst.value << qint64(10000000000) << true;
    QTest::newRow("far out: from 10^12 passes on")
        << qint64(4000000000001) << 3.14159265358979 << qint64(100000000) << true;
    QTest::newRow("across the switch to runs")
        << qint64((kRunsFrom - 4 * 1000001) | 1) << 3.14159 << qint64(2000000) << true;
}

void TestIntegerSums::jumpAgainstPlainOrBlocks()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(qint64, passes);
    QFETCH(bool, byBlocks);
    if (!integerSumsHold(tier, value))
        QFAIL("the row's state is outside the sums");
    State got{tier, value};
    QVERIFY(jumpPasses(got.tier, got.value, passes));
    const State want = byBlocks ? blocks({tier, value}, passes) : plain({tier, value}, passes);
    const QString d = differs(got, want);
    QVERIFY2(d.isEmpty(), qPrintable(d));
}

void TestIntegerSums::vectorAndPortableRunsAgree()
{
    // The runs four at a time in doubles and one at a time in integers, from random states to
    // random counts, up to the sums' last denominator.
    if (!cpuHasAvx2())
        QFAIL("this CPU has no AVX2: the vector runs cannot be tested here");
    std::mt19937_64 random(4);
    for (int i = 0; i < 40; ++i) {
        const std::int64_t tier = std::int64_t(std::pow(10.0, 8 + double(random() % 8000) / 1000)) | 1;
        const double value = 2.5 + double(random() % 1000000) / 1e6 * 1.4;
        if (!integerSumsHold(tier, value))
            continue;
        const std::int64_t most = (kIntegerSumsLast - tier) / 4;
        const std::int64_t n = std::min(most, std::int64_t(std::pow(10.0, double(random() % 16000) / 1000)));
        State vector{tier, value}, portable{tier, value};
        QVERIFY(jumpPasses(vector.tier, vector.value, n, true));
        QVERIFY(jumpPasses(portable.tier, portable.value, n, false));
        const QString d = differs(vector, portable);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("tier %1, %2 passes: %3").arg(tier).arg(n).arg(d)));
    }
}

void TestIntegerSums::wholeRunAgainstTheReference()
{
    // From the first state to the sums' last denominator, then the plain pass to where the run
    // is over, against the series worked out apart from the program at points along the way.
    test::SeriesReference reference;
    State s = kAfterFirst;
    for (const std::int64_t to :
         {std::int64_t(1) << 30, std::int64_t(1000000000001), std::int64_t(1) << 50, (std::int64_t(1) << 54) / 3 + 1,
          std::int64_t(1) << 53 | 1, kIntegerSumsLast - (kIntegerSumsLast - 5) % 4}) {
        const std::int64_t n = (to - s.tier) / 4;
        QVERIFY(jumpPasses(s.tier, s.value, n));
        reference.advanceTo(s.tier);
        const QString d = differs(s, {reference.tier(), reference.value()});
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("at tier %1: %2").arg(s.tier).arg(d)));
    }
    // The halfway unit at 2^54 - 1 and 2^54 + 1, by the plain pass, then nothing changes.
    int more = 0;
    while (runEnd(s.tier, s.value) == RunEnd::Open && more < 10) {
        s = plain(s, 1);
        ++more;
    }
    QCOMPARE(runEnd(s.tier, s.value), RunEnd::ValueFinal);
    QCOMPARE(s.tier, (std::int64_t(1) << 54) + 1);
    reference.advanceTo(s.tier);
    const QString d = differs(s, {reference.tier(), reference.value()});
    QVERIFY2(d.isEmpty(), qPrintable(d));
}

void TestIntegerSums::workBoundsTheJump_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<qint64>("work");
    for (const qint64 tier : {qint64(5), qint64(kRunsFrom - 1001), qint64(kRunsFrom + 3), qint64(1000000000001),
                              qint64(kLimit - 1), qint64(kIntegerSumsLast - 400)})
        for (const qint64 work : {qint64(2), qint64(1000), qint64(1) << 21})
            QTest::addRow("tier %lld, work %lld", tier, work) << tier << work;
}

void TestIntegerSums::workBoundsTheJump()
{
    // A batch of passesForWork passes makes about that many divisions, never many more: the
    // fastest-mode thread's batches stay short wherever they start.
    QFETCH(qint64, tier);
    QFETCH(qint64, work);
    const std::int64_t n = passesForWork(tier, work);
    QVERIFY(n >= 1);
    QVERIFY(tier + 4 * n <= kIntegerSumsLast);
    QVERIFY2(jumpWork(tier, n) <= work + 4, qPrintable(QString::number(jumpWork(tier, n))));
    // And not far fewer, where the sums reach further.
    if (tier + 4 * (n + 1) <= kIntegerSumsLast && work > 8)
        QVERIFY2(jumpWork(tier, 2 * n + 2) > work / 2, qPrintable(QString::number(jumpWork(tier, 2 * n + 2))));
}

QTEST_APPLESS_MAIN(TestIntegerSums)
#include "test_integersums.moc"
