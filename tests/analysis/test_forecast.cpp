// SPDX-License-Identifier: MIT
// The forecast against stepping, bit for bit, and what it says about where the error comes from.
#include "analysis/convergence.h"
#include "analysis/exactsum.h"
#include "analysis/forecast.h"
#include "engine/calculation.h"
#include "engine/runend.h"
#include "support/bits.h"
#include "support/seriesreference.h"

#include <QTest>

#include <cmath>

using namespace zirvo;
using zirvo::test::sameBits;

// Checks forecastRun against two independent ways of reaching the same states: plain stepping for
// the nearer points, and a separately computed series reference for the far end of a run. The data
// rows choose a starting pass count and a point density. The stepping test builds that state
// itself, asks for the forecast, then walks one run forward through the points in order. The
// remaining tests cover a full run's summary fields and the states that must give no points.
class TestForecast : public QObject {
    Q_OBJECT
private slots:
    void pointsAreWhatSteppingReaches_data();
    void pointsAreWhatSteppingReaches();
    void aWholeRunFromTheStart();
    void statesItCannotTakeOn();
};

void TestForecast::pointsAreWhatSteppingReaches_data()
{
    QTest::addColumn<qint64>("startPasses");
    QTest::addColumn<int>("pointsPerDecade");
    QTest::newRow("the start") << qint64(0) << 10;
    QTest::newRow("after the first pass") << qint64(1) << 10;
    // 777777 passes give tier 1 + 4 * 777777 = 3111109, which is 1555555 terms.
    QTest::newRow("a loaded state mid-run") << qint64(777777) << 10;
    QTest::newRow("decades only") << qint64(12345) << 1;
    // A pass adds two terms, so below 10 terms only 3, 5, 7 and 9 can follow the start. Many of
    // the 100 targets per decade fall on the same count, which must still appear only once.
    QTest::newRow("finer than passes at first") << qint64(0) << 100;
}

void TestForecast::pointsAreWhatSteppingReaches()
{
    QFETCH(qint64, startPasses);
    QFETCH(int, pointsPerDecade);
    std::int64_t tier = 1;
    double value = 4;
    for (qint64 i = 0; i < startPasses; ++i)
        value = seriesStepValue(tier, value);
    // Stepping advances tier in place, so the start is kept for the pass arithmetic below.
    const std::int64_t startTier = tier;
    const Forecast f = forecastRun(tier, value, pointsPerDecade);
    QVERIFY(!f.points.empty());

    // Step on plainly through every point up to 10^8 terms.
    constexpr std::int64_t kStepped = 100000000;
    int checked = 0;
    int decades = 0;
    std::int64_t lastTerms = tier / 2 + 1;
    for (const FuturePoint &p : f.points) {
        QVERIFY(p.terms > lastTerms);
        lastTerms = p.terms;
        QCOMPARE(p.tier, startTier + 4 * p.passes);
        // Later points skip the stepping but still get the order and tier checks above.
        if (p.terms > kStepped)
            continue;
        // Stepping resumes from the previous point, which works only because the points ascend.
        while (tier < p.tier)
            value = seriesStepValue(tier, value);
        QCOMPARE(tier, p.tier);
        // QCOMPARE on doubles allows a small tolerance, so equality to the last bit needs
        // sameBits.
        QVERIFY2(sameBits(value, p.value), qPrintable(QStringLiteral("%1 terms: %2, stepping %3")
                                                          .arg(p.terms)
                                                          .arg(p.value, 0, 'g', 17)
                                                          .arg(value, 0, 'g', 17)));
        QCOMPARE(p.error, piError(value));
        QCOMPARE(p.matchingDecimals, matchingDecimals(value));
        QCOMPARE(p.drift, *roundingDrift(value, p.terms));
        QCOMPARE(p.seriesError, std::fabs(exactPartialSum(p.terms)->remainder));
        if (p.decade) {
            // The first count at or past the power of ten: a pass earlier is short of it.
            const double power = std::pow(10.0, std::round(std::log10(static_cast<double>(p.terms))));
            // For 10 terms the count is 11: term counts are odd, and 9 is still short.
            QVERIFY2(p.terms >= power && p.terms - 2 < power, qPrintable(QString::number(p.terms)));
            ++decades;
        }
        ++checked;
    }
    // Keeps the loop from passing with nothing compared. The sparsest row, from 24691 terms, has
    // just 10^5, 10^6 and 10^7 in reach, as the first odd count past 10^8 exceeds kStepped.
    QVERIFY(checked >= 3);
    QVERIFY(decades >= 1);
}

void TestForecast::aWholeRunFromTheStart()
{
    const Forecast f = forecastRun(1, 4.0, 10);
    QVERIFY(!f.points.empty());
    // Up to where the run ends, past 2^54 - 1 (about 9.0e15 terms): the last point, the value
    // the series' runs reach there.
    const FuturePoint &last = f.points.back();
    QVERIFY(f.end);
    QCOMPARE(last.tier, f.end->tier);
    QCOMPARE(last.tier, (std::int64_t(1) << 54) + 1);
    QCOMPARE(runEnd(last.tier, last.value), RunEnd::ValueFinal);
    test::SeriesReference reference;
    reference.advanceTo(last.tier);
    QCOMPARE(last.value, reference.value());
    int decades = 0;
    for (const FuturePoint &p : f.points)
        decades += p.decade;
    QCOMPARE(decades, 15); // 10^1 .. 10^15 terms
    // The drift overtakes the series error somewhere, and from there the error stops falling
    // the way the series' does: the best point is not the last one.
    QVERIFY(f.driftOvertakes);
    QVERIFY(std::fabs(f.driftOvertakes->drift) >= f.driftOvertakes->seriesError);
    QVERIFY(f.best);
    QVERIFY(f.best->terms < last.terms);
    // Together with the check above, this makes driftOvertakes the first point where drift reaches
    // the series error.
    for (const FuturePoint &p : f.points) {
        QVERIFY(f.best->error <= p.error);
        if (p.terms < f.driftOvertakes->terms)
            QVERIFY(std::fabs(p.drift) < p.seriesError);
    }
    qInfo("drift overtakes the series error at %lld terms (drift %.3g, series error %.3g); best "
          "error %.3g at %lld terms",
          static_cast<long long>(f.driftOvertakes->terms), f.driftOvertakes->drift, f.driftOvertakes->seriesError,
          f.best->error, static_cast<long long>(f.best->terms));
}

void TestForecast::statesItCannotTakeOn()
{
    struct Case {
        const char *name;
        std::int64_t tier;
        double value;
    };
    // Except for 6, each tier has the form 1 + 4n, so its remainder alone cannot be the reason for
    // refusal.
    const Case cases[] = {
        {"an even tier", 6, 3.0},
        {"below the first tier", -3, 3.0},
        {"outside the sums' range", 1001, 5.0},
        {"not a number", 1001, std::nan("")},
        {"at the half unit of 2^54", (std::int64_t(1) << 54) - 3, 3.14159},
        {"past the run's end", (std::int64_t(1) << 54) + 1, 3.14159},
    };
    for (const Case &c : cases)
        QVERIFY2(forecastRun(c.tier, c.value).points.empty(), c.name);
}

QTEST_APPLESS_MAIN(TestForecast)
#include "test_forecast.moc"
