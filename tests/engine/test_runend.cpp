// SPDX-License-Identifier: MIT
// Where a run is over: states from which no later pass changes the value, and the count's limit.
#include "engine/calculation.h"
#include "engine/runend.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace zirvo;

Q_DECLARE_METATYPE(zirvo::RunEnd)

namespace {
constexpr std::int64_t k2To54 = std::int64_t(1) << 54;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
} // namespace

class TestRunEnd : public QObject {
    Q_OBJECT
private slots:
    void whereTheRunEnds_data();
    void whereTheRunEnds();
    void halfGap_data();
    void halfGap();
};

void TestRunEnd::whereTheRunEnds_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<RunEnd>("end");
    const double pi = 3.141592653589793;
    QTest::newRow("fresh start") << qint64(1) << 4.0 << RunEnd::Open;
    // 2^54 - 1 and 2^54 + 1 round to 2^54, whose reciprocal is half a unit of a value in [2, 4):
    // round-half-even may move it. From 2^54 + 3 on the reciprocal is below half a unit.
    QTest::newRow("2^54 - 1 next") << qint64(k2To54 - 3) << pi << RunEnd::Open;
    QTest::newRow("2^54 + 1 next") << qint64(k2To54 - 1) << pi << RunEnd::Open;
    QTest::newRow("2^54 + 3 next") << qint64(k2To54 + 1) << pi << RunEnd::ValueFinal;
    QTest::newRow("negative value, 2^54 + 3 next") << qint64(k2To54 + 1) << -pi << RunEnd::ValueFinal;
    // At a power of two the gap below is the smaller: 16 has half-gap 2^-52 on its quarter.
    QTest::newRow("value 16, 2^52 - 1 next") << qint64((std::int64_t(1) << 52) - 3) << 16.0 << RunEnd::Open;
    QTest::newRow("value 16, 2^52 + 1 next") << qint64((std::int64_t(1) << 52) - 1) << 16.0 << RunEnd::ValueFinal;
    QTest::newRow("value just above 16, 2^51 + 1 next")
        << qint64((std::int64_t(1) << 51) - 1) << std::nextafter(16.0, 32.0) << RunEnd::ValueFinal;
    QTest::newRow("a huge value from the start") << qint64(1) << 1e300 << RunEnd::ValueFinal;
    // Below -1 the terms of 1 and -1 are still ahead; an even tier meets 1/0.
    QTest::newRow("huge value, odd tier below -1") << qint64(-1001) << 1e300 << RunEnd::ValueFinal;
    QTest::newRow("huge value, even tier below -1") << qint64(-1000) << 1e300 << RunEnd::Open;
    QTest::newRow("value 4 at a negative tier") << qint64(-1001) << 4.0 << RunEnd::Open;
    // Values whose text reads back as another number change at the next pass.
    QTest::newRow("zero") << qint64(k2To54 + 1) << 0.0 << RunEnd::Open;
    QTest::newRow("tiny, no exact text") << qint64(kMax - 10) << 1e-70 << RunEnd::Open;
    // Beyond every double: an infinity stays itself unless a denominator of 0 is ahead (infinity
    // minus infinity is NaN), and NaN stays NaN.
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << qint64(k2To54 + 1) << inf << RunEnd::ValueFinal;
    QTest::newRow("infinity from the start") << qint64(1) << inf << RunEnd::ValueFinal;
    QTest::newRow("negative infinity, tier 0") << qint64(0) << -inf << RunEnd::ValueFinal;
    QTest::newRow("infinity, tier -1") << qint64(-1) << inf << RunEnd::ValueFinal;
    QTest::newRow("infinity, odd tier below -1") << qint64(-7) << inf << RunEnd::ValueFinal;
    QTest::newRow("infinity, denominator 0 ahead") << qint64(-6) << inf << RunEnd::Open;
    QTest::newRow("negative infinity, denominator 0 next") << qint64(-2) << -inf << RunEnd::Open;
    QTest::newRow("NaN") << qint64(k2To54 + 1) << nan << RunEnd::ValueFinal;
    QTest::newRow("NaN, denominator 0 ahead") << qint64(-6) << nan << RunEnd::ValueFinal;
    QTest::newRow("NaN, tier just below its limit") << qint64(kMax - 2) << nan << RunEnd::ValueFinal;
    QTest::newRow("NaN, tier at its limit") << qint64(kMax) << nan << RunEnd::CountAtLimit;
    // The count at its limit: passes no longer count, whatever they do to the value.
    QTest::newRow("tier at its limit") << qint64(kMax) << 0.0 << RunEnd::CountAtLimit;
    QTest::newRow("just below the limit, value 0") << qint64(kMax - 2) << 0.0 << RunEnd::Open;
    QTest::newRow("just below the limit, value pi") << qint64(kMax - 2) << pi << RunEnd::ValueFinal;
}

void TestRunEnd::whereTheRunEnds()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(RunEnd, end);
    QCOMPARE(runEnd(tier, value), end);
    if (end != RunEnd::ValueFinal)
        return;
    // What it claims: the plain pass leaves the value as it is, pass after pass, text and all.
    std::int64_t t = tier;
    PiValue v = PiValue::fromNumber(value);
    for (int i = 0; i < 20000; ++i) {
        seriesStep(t, v);
        QVERIFY2(std::memcmp(&v.value, &value, sizeof value) == 0 && v.verbatim.isNull(),
                 qPrintable(QStringLiteral("changed at tier %1").arg(t)));
        QCOMPARE(runEnd(t, v.value), t == kMax ? RunEnd::CountAtLimit : RunEnd::ValueFinal);
    }
}

void TestRunEnd::halfGap_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("half");
    QTest::newRow("pi / 4") << 0.7853981633974483 << 0x1p-54;
    QTest::newRow("1, the gap below") << 1.0 << 0x1p-54;
    QTest::newRow("just above 1") << std::nextafter(1.0, 2.0) << 0x1p-53;
    QTest::newRow("negative") << -0.75 << 0x1p-54;
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min()
                                        << std::numeric_limits<double>::denorm_min() / 2;
    QTest::newRow("largest") << std::numeric_limits<double>::max() << 0x1p970;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestRunEnd::halfGap()
{
    QFETCH(double, x);
    QFETCH(double, half);
    QCOMPARE(halfGapTowardZero(x), half);
}

QTEST_APPLESS_MAIN(TestRunEnd)
#include "test_runend.moc"
