// SPDX-License-Identifier: MIT
// The Convergence window's readouts as numbers, from a state alone: which of them a state has,
// what they say of a fresh, a loaded and a running calculation, the terms per second, the rate
// over a stretch of a run and the rough, steady times said from it, and the decimal separator of a
// translation.
#include "analysis/convergence.h"
#include "analysis/convergencereadouts.h"
#include "engine/calculation.h"
#include "engine/numtext.h"

#include <QSet>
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
    void termsPerSecond_data();
    void termsPerSecond();
    void stretchRate_data();
    void stretchRate();
    void roughTimes_data();
    void roughTimes();
    void steadyThroughAWobblingRate_data();
    void steadyThroughAWobblingRate();
    void steadyFollowsARealChange();
    void decimalSeparator_data();
    void decimalSeparator();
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

void TestConvergenceReadouts::termsPerSecond_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<double>("rate"); // steps a second; negative: not known yet
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("known");
    // Two terms a step. Stopped, the rate is the last run's, said to be so.
    QTest::newRow("stopped, no run yet") << false << -1.0 << qint64(0) << false;
    QTest::newRow("stopped after a run") << false << 5000.2 << qint64(10000) << true;
    QTest::newRow("running, no rate yet") << true << -1.0 << qint64(0) << false;
    QTest::newRow("running, rounded down") << true << 1234.2 << qint64(2468) << true;
    QTest::newRow("running, half rounds up") << true << 1234.25 << qint64(2469) << true;
    QTest::newRow("running, far beyond 32 bits") << true << 6.5e11 << qint64(1300000000000) << true;
}

void TestConvergenceReadouts::termsPerSecond()
{
    QFETCH(bool, running);
    QFETCH(double, rate);
    QFETCH(qint64, expected);
    QFETCH(bool, known);
    const std::optional<double> r = rate < 0 ? std::nullopt : std::optional<double>(rate);
    const ConvergenceReadouts readouts = convergenceReadouts({1001, 3.1425916543395442, true, running, r});
    QCOMPARE(bool(readouts.termsPerSecond), known);
    if (known)
        QCOMPARE(*readouts.termsPerSecond, expected);
    QCOMPARE(readouts.rateOfLastRun, known && !running);
}

void TestConvergenceReadouts::stretchRate_data()
{
    // Samples of the tier once a second; the rate over the last 30 seconds of them.
    QTest::addColumn<QList<qint64>>("tiers");
    QTest::addColumn<double>("expected"); // negative: none yet
    QTest::newRow("one sample") << QList<qint64>{1} << -1.0;
    QTest::newRow("a second: too short to say") << QList<qint64>{1, 201} << -1.0;
    QTest::newRow("two seconds") << QList<qint64>{1, 201, 401} << 100.0;
    // The first ten seconds at 100 terms a second, then 40 at 200: the first ten are no longer in.
    QList<qint64> faster{1};
    for (int s = 1; s <= 50; ++s)
        faster << faster.back() + (s <= 10 ? 200 : 400);
    QTest::newRow("the last thirty seconds only") << faster << 200.0;
    QTest::newRow("replaced: starts over") << QList<qint64>{1, 2001, 4001, 5, 405, 805} << 200.0;
}

void TestConvergenceReadouts::stretchRate()
{
    QFETCH(QList<qint64>, tiers);
    QFETCH(double, expected);
    StretchRate rate;
    for (qsizetype i = 0; i < tiers.size(); ++i)
        rate.add(double(i), tiers[i]);
    const std::optional<double> r = rate.termsPerSecond();
    QCOMPARE(bool(r), expected >= 0);
    if (r)
        QCOMPARE(*r, expected);
    rate.clear();
    QVERIFY(!rate.termsPerSecond());
}

void TestConvergenceReadouts::roughTimes_data()
{
    using U = RoughTime::Unit;
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("count");
    constexpr double minute = 60, hour = 3600, day = 86400, year = 365.25 * day;
    QTest::newRow("now") << 0.0 << int(U::FewSeconds) << 0;
    QTest::newRow("6 s") << 6.0 << int(U::FewSeconds) << 0;
    QTest::newRow("7 s") << 7.0 << int(U::Seconds) << 10;
    QTest::newRow("12 s") << 12.0 << int(U::Seconds) << 10;
    QTest::newRow("21 s") << 21.0 << int(U::Seconds) << 20;
    QTest::newRow("46 s") << 46.0 << int(U::Seconds) << 50;
    QTest::newRow("56 s") << 56.0 << int(U::Minutes) << 1;
    QTest::newRow("84 s") << 84.0 << int(U::Minutes) << 1;
    QTest::newRow("86 s") << 86.0 << int(U::Minutes) << 2;
    QTest::newRow("7 min") << 7 * minute << int(U::Minutes) << 8;
    QTest::newRow("12 min") << 12 * minute << int(U::Minutes) << 10;
    QTest::newRow("35 min") << 35 * minute << int(U::Minutes) << 40;
    QTest::newRow("70 min") << 70 * minute << int(U::Hours) << 1;
    QTest::newRow("5 h 20 min") << 5.33 * hour << int(U::Hours) << 5;
    QTest::newRow("15 h") << 15 * hour << int(U::Hours) << 15;
    QTest::newRow("17 h") << 17 * hour << int(U::Hours) << 18;
    QTest::newRow("29 h") << 29 * hour << int(U::Days) << 1;
    QTest::newRow("5 days") << 5 * day << int(U::Days) << 5;
    QTest::newRow("9 days") << 9 * day << int(U::Weeks) << 1;
    QTest::newRow("40 days") << 40 * day << int(U::Months) << 1;
    QTest::newRow("11 months") << 11 * year / 12 << int(U::Years) << 1;
    QTest::newRow("7 years") << 7 * year << int(U::Years) << 8;
    QTest::newRow("120 years") << 120 * year << int(U::Years) << 100;
    QTest::newRow("130 years") << 130 * year << int(U::Years) << 150;
    QTest::newRow("990 years") << 990 * year << int(U::Years) << 800;
    QTest::newRow("a thousand years") << 1000 * year << int(U::Beyond) << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << int(U::Beyond) << 0;
}

void TestConvergenceReadouts::roughTimes()
{
    QFETCH(double, seconds);
    QFETCH(int, unit);
    QFETCH(int, count);
    const RoughTime t = roughTime(seconds);
    QCOMPARE(int(t.unit), unit);
    QCOMPARE(t.count, count);
    // The first estimate is said as it rounds.
    SteadyRoughTime steady;
    QVERIFY(steady.update(seconds) == t);
}

void TestConvergenceReadouts::steadyThroughAWobblingRate_data()
{
    // Terms a second, a third or less off the run's own pace, changing every second or more
    // slowly; a target that far away at that pace once the time seen is over. What is said is
    // one from the second given on: a slow wobble makes the first seconds' pace the run's own
    // until the stretch has seen it turn.
    QTest::addColumn<double>("pace");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("period"); // of the wobble, in seconds
    QTest::addColumn<int>("settled");
    const int stretch = int(StretchRate::kStretch);
    QTest::newRow("five hours, every second") << 1e9 << 5 * 3600.0 << 1 << 5;
    QTest::newRow("five hours, slow wobble") << 1e9 << 5 * 3600.0 << 12 << 2 * stretch;
    QTest::newRow("a day, every other second") << 3e8 << 86400.0 << 2 << 5;
    QTest::newRow("an hour") << 1e7 << 3600.0 << 1 << 5;
    // Where 15 hours and 18 hours meet: rounding alone would say both in turn.
    QTest::newRow("on the edge of 15 and 18 hours") << 2e9 << 16.43 * 3600 << 3 << stretch;
}

void TestConvergenceReadouts::steadyThroughAWobblingRate()
{
    QFETCH(double, pace);
    QFETCH(double, seconds);
    QFETCH(int, period);
    QFETCH(int, settled);
    // Wobbling +30 %, -30 % and between, in a fixed pattern.
    const double wobble[] = {1.3, 0.7, 1.15, 0.85, 1.3, 0.75, 1.0, 1.25, 0.7, 1.05};
    constexpr int kSeen = 150;
    const double target = 1 + 2 * pace * (seconds + kSeen); // the tier, the time seen more
    StretchRate stretch;
    SteadyRoughTime steady;
    QSet<QString> said, fromTheLastSecond;
    double tier = 1;
    stretch.add(0, qint64(tier));
    for (int s = 1; s <= kSeen; ++s) {
        const double rate = pace * wobble[(s / period) % std::size(wobble)];
        tier += 2 * rate;
        stretch.add(s, qint64(tier));
        const std::optional<double> r = stretch.termsPerSecond();
        if (s < StretchRate::kShortest) {
            QVERIFY(!r);
            continue;
        }
        QVERIFY(r);
        const RoughTime t = steady.update((target - tier) / 2 / *r);
        if (s >= settled)
            said << QStringLiteral("%1 %2").arg(int(t.unit)).arg(t.count);
        const RoughTime last = roughTime((target - tier) / 2 / rate);
        fromTheLastSecond << QStringLiteral("%1 %2").arg(int(last.unit)).arg(last.count);
    }
    QVERIFY2(said.size() == 1, qPrintable(said.values().join(QStringLiteral(", "))));
    // The wobble is one that the last second's rate would say in more than one way.
    QVERIFY2(fromTheLastSecond.size() > 1, qPrintable(fromTheLastSecond.values().join(QStringLiteral(", "))));
}

void TestConvergenceReadouts::steadyFollowsARealChange()
{
    using U = RoughTime::Unit;
    SteadyRoughTime steady;
    // A count coming nearer is said nearer, step by step, at most a margin late.
    QVERIFY(steady.update(5 * 3600) == (RoughTime{U::Hours, 5}));
    QVERIFY(steady.update(4.3 * 3600) == (RoughTime{U::Hours, 5})); // just past the edge: kept
    QVERIFY(steady.update(3.2 * 3600) == (RoughTime{U::Hours, 3})); // beyond the margin
    QVERIFY(steady.update(60) == (RoughTime{U::Minutes, 1}));
    QVERIFY(steady.update(3) == (RoughTime{U::FewSeconds, 0}));
    // And farther at once when the run slows down a lot.
    QVERIFY(steady.update(40 * 86400) == (RoughTime{U::Months, 1}));
    steady.clear();
    QVERIFY(steady.update(4.3 * 3600) == (RoughTime{U::Hours, 4}));
}

void TestConvergenceReadouts::decimalSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("shortest") << shortestText(3.25) << "3.25"
                              << "3,25";
    QTest::newRow("whole") << shortestText(4.0) << "4"
                           << "4";
    QTest::newRow("scientific") << scientificText(-9.0125e-3, 2) << "-9.01e-03"
                                << "-9,01e-03";
    QTest::newRow("large exponent") << shortestText(1e15) << "1e+15"
                                    << "1e+15";
    QTest::newRow("exact sum") << QStringLiteral("3.14159265358979323846264338328") << "3.14159265358979323846264338328"
                               << "3,14159265358979323846264338328";
    QTest::newRow("pi text") << piText(0.5) << ".5"
                             << ",5";
    QTest::newRow("grouped digits stay") << groupedText(1234567) << "1\u202f234\u202f567"
                                         << "1\u202f234\u202f567";
}

void TestConvergenceReadouts::decimalSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, english);
    QFETCH(QString, german);
    QCOMPARE(withDecimalSeparator(text, QLocale(QLocale::English)), english);
    QCOMPARE(withDecimalSeparator(text, QLocale(QLocale::German)), german);
    // No translation loaded: the point, whatever the system's locale.
    QCOMPARE(withDecimalSeparator(text, translationLocale()), english);
}

QTEST_APPLESS_MAIN(TestConvergenceReadouts)
#include "test_convergencereadouts.moc"
