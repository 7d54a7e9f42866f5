// The Convergence window's readouts as numbers, from a state alone: which of them a state has,
// what they say of a fresh, a loaded and a running calculation, and the steps per second.
#include "core/calculation.h"
#include "core/convergence.h"
#include "core/convergencereadouts.h"
#include "core/numtext.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace zirvo;

class TestConvergenceReadouts : public QObject {
    Q_OBJECT
private slots:
    void whichReadoutsAStateHas_data();
    void whichReadoutsAStateHas();
    void aFreshCalculation();
    void aLoadedCorrectlyRoundedSum();
    void aRunFromTheStartShowsItsDrift();
    void stepsPerSecond_data();
    void stepsPerSecond();
};

void TestConvergenceReadouts::whichReadoutsAStateHas_data()
{
    // The states a file's lines can bring as well as those a run reaches.
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<bool>("partialSum"); // terms, the corrected estimate and the exact sums
    QTest::addColumn<bool>("finite");     // error and decimals
    QTest::addColumn<bool>("drift");
    QTest::addColumn<bool>("loadedDrift");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("fresh") << qint64(1) << 4.0 << true << true << true << true << false;
    QTest::newRow("loaded partial sum") << qint64(2001) << 3.142591654339543 << false << true << true << false << true;
    QTest::newRow("even tier") << qint64(4) << 3.2 << false << false << true << false << false;
    QTest::newRow("zero tier") << qint64(0) << 3.2 << true << false << true << false << false;
    QTest::newRow("negative tier") << qint64(-3) << 3.2 << false << false << true << false << false;
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << 3.14159 << false << true << true << false
                                  << true;
    QTest::newRow("infinite value") << qint64(5) << inf << false << true << false << false << false;
    QTest::newRow("infinite value from the start") << qint64(5) << -inf << true << true << false << false << false;
    QTest::newRow("NaN") << qint64(5) << nan << true << true << false << false << false;
}

void TestConvergenceReadouts::whichReadoutsAStateHas()
{
    QFETCH(qint64, tier);
    QFETCH(double, value);
    QFETCH(bool, fromStart);
    QFETCH(bool, partialSum);
    QFETCH(bool, finite);
    QFETCH(bool, drift);
    QFETCH(bool, loadedDrift);
    const ConvergenceReadouts r = convergenceReadouts({tier, value, fromStart, false, std::nullopt});
    QCOMPARE(bool(r.terms), partialSum);
    QCOMPARE(bool(r.error), finite);
    QCOMPARE(bool(r.decimals), finite);
    QCOMPARE(bool(r.corrected), partialSum && finite);
    QCOMPARE(bool(r.correctedDecimals), partialSum && finite);
    // The exact sum is the series' own, whatever the value.
    QCOMPARE(bool(r.exactSum), partialSum);
    QCOMPARE(bool(r.seriesError), partialSum);
    QCOMPARE(bool(r.drift), drift);
    QCOMPARE(r.driftOfALoadedValue, loadedDrift);
    QCOMPARE(bool(r.exactCorrected), partialSum && finite);
    QCOMPARE(bool(r.exactCorrectedDecimals), partialSum && finite);
    if (r.terms)
        QCOMPARE(*r.terms, tier / 2 + 1);
}

void TestConvergenceReadouts::aFreshCalculation()
{
    // One term, "4": nothing rounded yet, the exact sum is the value itself.
    const ConvergenceReadouts r = convergenceReadouts({1, 4.0, true, false, std::nullopt});
    QCOMPARE(*r.terms, qint64(1));
    QCOMPARE(r.value, 4.0);
    QCOMPARE(*r.error, 4.0 - 3.141592653589793);
    QCOMPARE(*r.decimals, 0);
    QCOMPARE(*r.corrected, 3.890625); // 4 - 2 * (1/2 - 1/8 + 5/32 - 61/128)
    QCOMPARE(*r.correctedDecimals, 0);
    QCOMPARE(textToNumber(QString::fromStdString(*r.exactSum)), 4.0);
    QCOMPARE(*r.seriesError, *r.error);
    QCOMPARE(*r.drift, 0.0);
    QCOMPARE(textToNumber(QString::fromStdString(*r.exactCorrected)), 3.890625);
    QCOMPARE(*r.exactCorrectedDecimals, 0);
}

void TestConvergenceReadouts::aLoadedCorrectlyRoundedSum()
{
    // S_N of 1001 terms rounded once, as a saved file holds it: its error is the series' own, and
    // the corrected exact sum is short of pi by the first term left out, 2 * 1385 / 2002^9, about
    // 5e-27.
    const double value = 3.142591654339543;
    const ConvergenceReadouts r = convergenceReadouts({2001, value, false, false, std::nullopt});
    QCOMPARE(*r.terms, qint64(1001));
    QCOMPARE(*r.decimals, 2);
    QVERIFY(QString::fromStdString(*r.exactSum).startsWith(QLatin1String("3.14259165433954")));
    QVERIFY2(std::fabs(*r.seriesError - 1.0 / 1001) < 1e-9, qPrintable(QString::number(*r.seriesError)));
    QVERIFY(std::fabs(*r.error - *r.seriesError) < 1e-15);
    QVERIFY(!r.drift);
    QVERIFY2(*r.correctedDecimals >= 13, qPrintable(QString::number(*r.correctedDecimals)));
    QVERIFY2(*r.exactCorrectedDecimals >= 25 && *r.exactCorrectedDecimals <= 27,
             qPrintable(QString::number(*r.exactCorrectedDecimals)));
}

void TestConvergenceReadouts::aRunFromTheStartShowsItsDrift()
{
    // 10001 terms stepped as the program steps them: the double sum has drifted from S_N by a
    // little, and the drift is the value less S_N to within S_N's own rounding to a double.
    std::int64_t tier = 1;
    double value = 4;
    while (tier < 20001)
        value = seriesStepValue(tier, value);
    const ConvergenceReadouts r = convergenceReadouts({tier, value, true, false, std::nullopt});
    QCOMPARE(*r.terms, qint64(10001));
    QVERIFY(r.drift);
    QVERIFY(!r.driftOfALoadedValue);
    QVERIFY2(*r.drift != 0 && std::fabs(*r.drift) < 1e-13, qPrintable(QString::number(*r.drift)));
    const double nearest = textToNumber(QString::fromStdString(*r.exactSum));
    QVERIFY2(std::fabs(*r.drift - (value - nearest)) <= 2.3e-16, qPrintable(QString::number(*r.drift)));
    QVERIFY(std::fabs(*r.error - *r.seriesError) <= std::fabs(*r.drift) + 1e-18);
}

void TestConvergenceReadouts::stepsPerSecond_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<double>("rate"); // negative: not known yet
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("known");
    // Stopped, the rate is the last run's, said to be so.
    QTest::newRow("stopped, no run yet") << false << -1.0 << qint64(0) << false;
    QTest::newRow("stopped after a run") << false << 5000.4 << qint64(5000) << true;
    QTest::newRow("running, no rate yet") << true << -1.0 << qint64(0) << false;
    QTest::newRow("running, rounded down") << true << 1234.4 << qint64(1234) << true;
    QTest::newRow("running, half rounds up") << true << 1234.5 << qint64(1235) << true;
    QTest::newRow("running, far beyond 32 bits") << true << 6.5e11 << qint64(650000000000) << true;
}

void TestConvergenceReadouts::stepsPerSecond()
{
    QFETCH(bool, running);
    QFETCH(double, rate);
    QFETCH(qint64, expected);
    QFETCH(bool, known);
    const std::optional<double> r = rate < 0 ? std::nullopt : std::optional<double>(rate);
    const ConvergenceReadouts readouts = convergenceReadouts({1001, 3.1425916543395442, true, running, r});
    QCOMPARE(bool(readouts.stepsPerSecond), known);
    if (known)
        QCOMPARE(*readouts.stepsPerSecond, expected);
    QCOMPARE(readouts.rateOfLastRun, known && !running);
}

QTEST_APPLESS_MAIN(TestConvergenceReadouts)
#include "test_convergencereadouts.moc"
