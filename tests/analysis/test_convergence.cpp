// SPDX-License-Identifier: MIT
// The arithmetic of the Convergence window: decimals that agree with pi's, the corrected
// estimate, the step rate and the bounded series of the chart.
#include "analysis/convergence.h"
#include "analysis/exactsum.h"
#include "engine/calculation.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <vector>

using namespace zirvo;

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestConvergence : public QObject {
    Q_OBJECT
private slots:
    void matchingDecimals_data();
    void matchingDecimals();
    void matchingDecimalsOfText_data();
    void matchingDecimalsOfText();
    void piErrorNeverVanishes();
    void correctedEstimateOfCorrectlyRoundedSums_data();
    void correctedEstimateOfCorrectlyRoundedSums();
    void correctedEstimateFollowsTheSumsOfTheSeries();
    void notAPartialSum_data();
    void notAPartialSum();
    void stepRate();
    void seriesStaysBounded();
    void seriesKeepsItsEnds();
    void seriesStartsOverAndReplacesTheSameX();
    void runSamplesKeepTheValuesAndTheirErrors();
    void runSamplesOfALoadedStateHaveNoDrift();
    void runSamplesIgnoreWhatIsNoPartialSumAndStartOver();
};

void TestConvergence::matchingDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<std::optional<int>>("expected");
    const std::optional<int> na;
    QTest::newRow("3.14159") << 3.14159 << std::optional<int>(5);
    QTest::newRow("3.2") << 3.2 << std::optional<int>(0);
    QTest::newRow("nearest double to pi") << 3.1415926535897931 << std::optional<int>(15);
    QTest::newRow("4") << 4.0 << std::optional<int>(0);
    QTest::newRow("3.1416 rounds up") << 3.1416 << std::optional<int>(3);
    QTest::newRow("3") << 3.0 << std::optional<int>(0);
    QTest::newRow("0.14159: digit before the point differs") << 0.14159 << std::optional<int>(0);
    QTest::newRow("13.14159") << 13.14159 << std::optional<int>(0);
    QTest::newRow("one ulp below pi") << std::nextafter(3.141592653589793, 0.0) << std::optional<int>(14);
    QTest::newRow("negative") << -3.14159 << na;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << na;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << na;
}

void TestConvergence::matchingDecimals()
{
    QFETCH(double, value);
    QFETCH(std::optional<int>, expected);
    QCOMPARE(zirvo::matchingDecimals(value), expected);
}

void TestConvergence::matchingDecimalsOfText_data()
{
    // The exact sums' texts: thirty significant digits and more, beyond what a double holds.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("expected");
    const std::optional<int> na;
    QTest::newRow("pi to 30 digits, rounded up") << "3.14159265358979323846264338328" << std::optional<int>(28);
    QTest::newRow("3.14") << "3.14" << std::optional<int>(2);
    QTest::newRow("3.") << "3." << std::optional<int>(0);
    QTest::newRow("3") << "3" << std::optional<int>(0);
    QTest::newRow("4.000") << "4.000" << std::optional<int>(0);
    QTest::newRow("13.14159") << "13.14159" << std::optional<int>(0);
    QTest::newRow("3.890625") << "3.890625" << std::optional<int>(0);
    // Agreeing further than the digits of pi it compares with.
    QTest::newRow("pi to 60 decimals") << "3.141592653589793238462643383279502884197169399375105820974944"
                                       << std::optional<int>(50);
    QTest::newRow("negative") << "-3.14159" << na;
    QTest::newRow("empty") << "" << na;
}

void TestConvergence::matchingDecimalsOfText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, expected);
    QCOMPARE(zirvo::matchingDecimalsOfText(text.toStdString()), expected);
}

void TestConvergence::piErrorNeverVanishes()
{
    // The nearest double is still 1.2e-16 away from pi: a log axis can show it.
    QCOMPARE(piError(3.141592653589793), kPiLow);
    QCOMPARE(piError(4.0), 4.0 - 3.141592653589793);
    QVERIFY(std::isnan(piError(std::numeric_limits<double>::infinity())));
}

void TestConvergence::correctedEstimateOfCorrectlyRoundedSums_data()
{
    // 4 * sum_{k<M} (-1)^k / (2k+1) computed to 70 digits and rounded once to the nearest double,
    // as a file saved by a calculation that never lost a bit would hold it.
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("sum");
    QTest::addColumn<int>("plainDecimals");
    QTest::newRow("M = 1001") << qint64(2001) << 3.142591654339543 << 2;
    QTest::newRow("M = 500000") << qint64(999999) << 3.1415906535897933 << 5;
}

void TestConvergence::correctedEstimateOfCorrectlyRoundedSums()
{
    QFETCH(qint64, tier);
    QFETCH(double, sum);
    QFETCH(int, plainDecimals);
    QCOMPARE(zirvo::matchingDecimals(sum), std::optional<int>(plainDecimals));
    const std::optional<double> corrected = correctedEstimate(sum, tier);
    QVERIFY(corrected);
    const std::optional<int> decimals = zirvo::matchingDecimals(*corrected);
    QVERIFY(decimals);
    QVERIFY2(*decimals >= 13, qPrintable(QString::number(*corrected, 'g', 17)));
    QVERIFY(piError(*corrected) < 1e-15);
}

void TestConvergence::correctedEstimateFollowsTheSumsOfTheSeries()
{
    // Sums with an odd and an even number of terms lie on opposite sides of pi; the correction
    // must pull each towards it, and by far more than the sum's own error as M grows.
    double s = 0;
    for (qint64 k = 0; k < 400; ++k) {
        s += (k % 2 == 0 ? 4.0 : -4.0) / double(2 * k + 1);
        const qint64 terms = k + 1;
        const qint64 tier = 2 * terms - 1;
        const std::optional<double> c = correctedEstimate(s, tier);
        QVERIFY(c);
        QVERIFY2(piError(*c) < piError(s), qPrintable(QString::number(terms)));
        // The first term left out, 2 * 1385 / (2M)^9, is below 1e-13 from M = 40 on.
        if (terms >= 40)
            QVERIFY2(piError(*c) < 1e-12, qPrintable(QString::number(terms)));
    }
    // One term: 4 - 2 * (1/2 - 1/8 + 5/32 - 61/128).
    QCOMPARE(*correctedEstimate(4.0, 1), 4.0 - 0.109375);
}

void TestConvergence::notAPartialSum_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("sum");
    QTest::addColumn<bool>("computable");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("odd tier") << qint64(5) << 3.4666666666666668 << true;
    QTest::newRow("even tier") << qint64(4) << 3.0 << false;
    QTest::newRow("zero tier") << qint64(0) << 3.0 << false;
    QTest::newRow("negative odd tier") << qint64(-3) << 3.0 << false;
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << 3.0 << true;
    QTest::newRow("infinite sum") << qint64(5) << inf << false;
    QTest::newRow("NaN sum") << qint64(5) << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestConvergence::notAPartialSum()
{
    QFETCH(qint64, tier);
    QFETCH(double, sum);
    QFETCH(bool, computable);
    QCOMPARE(bool(correctedEstimate(sum, tier)), computable);
    const bool tierOk = tier >= 1 && tier % 2 != 0;
    QCOMPARE(bool(termsSummed(tier)), tierOk);
    if (tierOk)
        QCOMPARE(*termsSummed(tier), tier / 2 + 1);
}

void TestConvergence::stepRate()
{
    StepRate rate;
    QVERIFY(!rate.perSecond());
    rate.add(0.0, 1);
    QVERIFY(!rate.perSecond());
    // 1000 steps per second for three seconds, sampled at 60 Hz; then a tenfold speed-up.
    double t = 0;
    qint64 tier = 1;
    for (int i = 0; i < 180; ++i) {
        t += 1.0 / 60;
        tier += 4 * 1000 / 60;
        rate.add(t, tier);
    }
    QVERIFY(qAbs(*rate.perSecond() - 1000.0 / 60 * 60 / 1.0) < 20);
    for (int i = 0; i < 120; ++i) {
        t += 1.0 / 60;
        tier += 4 * 10000 / 60;
        rate.add(t, tier);
    }
    // Only the last second counts: the slow part has gone out of it.
    QVERIFY2(qAbs(*rate.perSecond() - 9996.0) < 100, qPrintable(QString::number(*rate.perSecond())));
    // Start Over: the tier goes down, the old samples are worthless.
    rate.add(t + 0.01, 1);
    QVERIFY(!rate.perSecond());
}

namespace {

// A point of a chart's line, as the samples' series keeps them by their x.
struct XY {
    double x;
    double y;
    friend bool operator==(const XY &a, const XY &b) { return a.x == b.x && a.y == b.y; }
};
using Series = LogSpacedPoints<XY, &XY::x>;

} // namespace

void TestConvergence::seriesStaysBounded()
{
    Series series(2000);
    // A million refreshes of a run at a steady pace, as the chart sees a long fastest run.
    double maxSize = 0;
    for (int i = 1; i <= 1000000; ++i) {
        const double terms = double(i) * 1000.0;
        series.add({terms, 1.0 / terms});
        maxSize = std::max(maxSize, double(series.points().size()));
    }
    QVERIFY(maxSize <= 2000);
    const auto &p = series.points();
    // Still a line over the whole run, not a few points at one end.
    QVERIFY2(p.size() >= 500, qPrintable(QString::number(p.size())));
    for (std::size_t i = 1; i < p.size(); ++i)
        QVERIFY(p[i].x > p[i - 1].x);
    // Spread along the log axis: no decade of the run is left without points (the first decade
    // had only nine samples to begin with).
    for (double decade = 1e4; decade < 1e9; decade *= 10) {
        const auto in =
            std::count_if(p.begin(), p.end(), [&](const auto &q) { return q.x >= decade && q.x < decade * 10; });
        QVERIFY2(in >= 10, qPrintable(QStringLiteral("%1: %2").arg(decade).arg(in)));
    }
}

void TestConvergence::seriesKeepsItsEnds()
{
    Series series(16);
    for (int i = 1; i <= 5000; ++i)
        series.add({double(i), 1.0 / i});
    QVERIFY(series.points().size() <= 16);
    QCOMPARE(series.points().front().x, 1.0);
    QCOMPARE(series.points().back().x, 5000.0);
    QCOMPARE(series.points().back().y, 1.0 / 5000);
}

void TestConvergence::seriesStartsOverAndReplacesTheSameX()
{
    Series series(100);
    series.add({10, 0.1});
    series.add({20, 0.05});
    const auto before = series.revision();
    series.add({20, 0.05}); // nothing new: nothing to redraw
    QCOMPARE(series.revision(), before);
    series.add({20, 0.04}); // same x: the newer y
    QCOMPARE(series.points().size(), std::size_t(2));
    QCOMPARE(series.points().back().y, 0.04);
    QVERIFY(series.revision() != before);
    series.add({3, 0.3}); // the state went back: a new line
    QCOMPARE(series.points().size(), std::size_t(1));
    QCOMPARE(series.points().front().x, 3.0);
    const auto started = series.revision();
    series.clear();
    QVERIFY(series.points().empty());
    QVERIFY(series.revision() != started);
}

void TestConvergence::runSamplesKeepTheValuesAndTheirErrors()
{
    // The program's own running sum from a fresh start, sampled at every step.
    RunSamples samples(200);
    std::int64_t tier = 1;
    double value = 4;
    std::vector<double> values; // by step: terms = 2 * step + 1
    for (int step = 0; step <= 200000; ++step) {
        if (step > 0)
            value = seriesStepValue(tier, value);
        values.push_back(value);
        samples.add(tier, value, true);
    }
    const auto &s = samples.samples();
    QVERIFY(s.size() <= 200);
    QCOMPARE(s.front().terms, qint64(1));
    QCOMPARE(s.back().terms, qint64(400001));
    QCOMPARE(s.back().value, value);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const RunSample &p = s[i];
        const QByteArray at = QByteArray::number(p.terms);
        if (i > 0)
            QVERIFY2(p.terms > s[i - 1].terms, at.constData());
        QCOMPARE(p.terms % 2, qint64(1));
        QVERIFY2(p.value == values[std::size_t(p.terms / 2)], at.constData());
        QVERIFY(p.fromStart);
        // |S_N - pi| = 1/N - 1/(4N^3) + ...: N times it falls short of 1 by at most 1/(4N^2).
        const double n = double(p.terms);
        const double shortfall = 1 - p.seriesError * n;
        QVERIFY2(shortfall >= -1e-15 && shortfall <= 0.25 / (n * n) + 1e-15, at.constData());
        // value - drift is S_N: against its double-double, to the drift's own last bits.
        QVERIFY2(p.drift, at.constData());
        const std::optional<ExactSum> exact = exactPartialSum(p.terms);
        const double gap = (p.value - exact->nearest) - exact->low - *p.drift;
        QVERIFY2(std::fabs(gap) <= std::fabs(*p.drift) * 2.3e-16 + 1e-31,
                 (at + " drift " + QByteArray::number(*p.drift, 'g', 17)).constData());
    }
    // Log-spaced: every decade of the run keeps its share of the samples.
    for (double decade = 10; decade < 1e5; decade *= 10) {
        const auto in = std::count_if(s.begin(), s.end(),
                                      [&](const RunSample &p) { return p.terms >= decade && p.terms < decade * 10; });
        QVERIFY2(in >= 10, qPrintable(QStringLiteral("%1: %2").arg(decade).arg(in)));
    }
}

void TestConvergence::runSamplesOfALoadedStateHaveNoDrift()
{
    RunSamples samples;
    samples.add(2001, 3.2, false);
    QCOMPARE(samples.samples().size(), std::size_t(1));
    const RunSample loaded = samples.samples().back();
    QVERIFY(!loaded.drift);
    QCOMPARE(loaded.seriesError, std::fabs(exactPartialSum(1001)->remainder));
    // Sampled again while nothing moved: nothing new for the chart.
    const auto before = samples.revision();
    samples.add(2001, 3.2, false);
    QCOMPARE(samples.revision(), before);
    // The same terms reached from a fresh start take the loaded sample's place.
    const std::optional<ExactSum> exact = exactPartialSum(1001);
    samples.add(2001, exact->nearest, true);
    QCOMPARE(samples.samples().size(), std::size_t(1));
    QVERIFY(samples.revision() != before);
    QVERIFY(samples.samples().back().drift);
    QCOMPARE(*samples.samples().back().drift, -exact->low);
    // The largest tier there is.
    samples.add(std::numeric_limits<qint64>::max(), kPi, true);
    const RunSample &top = samples.samples().back();
    QCOMPARE(top.terms, qint64(1) << 62);
    QVERIFY(std::fabs(top.seriesError * 0x1p62 - 1) < 1e-15);
    QVERIFY(top.drift && std::fabs(*top.drift + kPiLow - top.seriesError) < 1e-30);
    // Start Over or a load: the run sampled is gone.
    const auto full = samples.revision();
    samples.clear();
    QVERIFY(samples.samples().empty());
    QVERIFY(samples.revision() != full);
}

void TestConvergence::runSamplesIgnoreWhatIsNoPartialSumAndStartOver()
{
    RunSamples samples(100);
    samples.add(1, 4.0, true);
    samples.add(9, 3.3396825396825403, true);
    const auto before = samples.revision();
    samples.add(10, 3.0, true); // an even tier
    samples.add(0, 0.0, true);
    samples.add(-1, 4.0, true);
    samples.add(11, std::numeric_limits<double>::quiet_NaN(), true);
    samples.add(11, std::numeric_limits<double>::infinity(), true);
    QCOMPARE(samples.samples().size(), std::size_t(2));
    QCOMPARE(samples.revision(), before);
    samples.add(5, 3.4666666666666668, true); // the state went back: a new run
    QCOMPARE(samples.samples().size(), std::size_t(1));
    QCOMPARE(samples.samples().front().terms, qint64(3));
}

QTEST_APPLESS_MAIN(TestConvergence)
#include "test_convergence.moc"
