// SPDX-License-Identifier: MIT
// The summary of a whole run: the same wherever the run stands, and not only what lies ahead.
#include "analysis/convergence.h"
#include "analysis/forecast.h"
#include "analysis/runsummary.h"
#include "support/seriesreference.h"

#include <QTest>

#include <cmath>

using namespace zirvo;

namespace {

// Samples of the run from the start at the whole run's own counts, up to `upTo` terms.
RunSamples samplesUpTo(const Forecast &life, std::int64_t upTo)
{
    RunSamples samples;
    test::SeriesReference series;
    samples.add(series.tier(), series.value(), true);
    for (const FuturePoint &p : life.points) {
        if (p.terms > upTo)
            break;
        series.advanceTo(p.tier);
        samples.add(series.tier(), series.value(), true);
    }
    return samples;
}

} // namespace

class TestRunSummary : public QObject {
    Q_OBJECT
private slots:
    void theSameWhereverTheRunStands();
    void notFromTheStart();
};

void TestRunSummary::theSameWhereverTheRunStands()
{
    // A run from the start, seen at 10^3 terms, at 10^9, just before its best point, past it
    // (where the state's own forecast finds a larger least error), and at its end: the least
    // error, where it is and where the drift overtakes are the whole run's each time.
    const Forecast &life = wholeRunForecast();
    QVERIFY(life.best);
    QVERIFY(life.driftOvertakes);
    QVERIFY(life.end);
    const std::int64_t bestTerms = life.best->terms;
    std::optional<RunSummary> first;
    for (const std::int64_t now :
         {std::int64_t(1000), std::int64_t(1000000000), bestTerms - 1, 3 * bestTerms / 2, life.end->terms}) {
        const RunSamples samples = samplesUpTo(life, now);
        const RunSample &last = samples.samples().back();
        const Forecast ahead = forecastRun(2 * last.terms - 1, last.value, 10);
        const RunSummary s = summarizeRun(samples.samples(), &life, &ahead, true);
        QVERIFY(s.best);
        QVERIFY(s.driftOvertakes);
        QCOMPARE(s.best->terms, bestTerms);
        QCOMPARE(s.best->error, life.best->error);
        QCOMPARE(s.driftOvertakes, life.driftOvertakes->terms);
        if (!first)
            first = s;
        QCOMPARE(s.best->matchingDecimals, first->best->matchingDecimals);
        if (now > bestTerms && !ahead.points.empty()) {
            // What the state ahead alone says is worse: the fault this summary mends.
            QVERIFY(ahead.best->error > s.best->error);
        }
    }
}

void TestRunSummary::notFromTheStart()
{
    // A loaded state whose past is not known: its samples since the load and its forecast; a
    // forecast's drift says nothing of it.
    const Forecast &life = wholeRunForecast();
    const std::int64_t past = 3 * life.best->terms / 2;
    test::SeriesReference series;
    RunSamples samples;
    for (const FuturePoint &p : life.points) {
        if (p.terms > 2 * past)
            break;
        if (p.terms < past / 2)
            continue;
        series.advanceTo(p.tier);
        samples.add(series.tier(), series.value(), false);
    }
    const RunSample &last = samples.samples().back();
    const Forecast ahead = forecastRun(2 * last.terms - 1, last.value, 10);
    const RunSummary s = summarizeRun(samples.samples(), nullptr, &ahead, false);
    QVERIFY(s.best);
    QVERIFY(s.best->terms <= last.terms); // seen among the samples, before the state in place
    QCOMPARE(s.best->error, life.best->error);
    QVERIFY(!s.driftOvertakes);
    // Nothing at all: no summary.
    QVERIFY(!summarizeRun({}, nullptr, nullptr, true).best);
}

QTEST_APPLESS_MAIN(TestRunSummary)
#include "test_runsummary.moc"
