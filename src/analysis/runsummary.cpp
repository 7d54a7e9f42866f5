// SPDX-License-Identifier: MIT
#include "analysis/runsummary.h"

#include <cmath>

namespace zirvo {

namespace {

// Folds samples and forecasts into one RunSummary: error figures go through consider and drift
// crossings through overtakes, each keeping a running minimum, so sources may overlap. The
// whole-run forecast and its samples are built on first use and then shared by reference.
void consider(RunSummary &s, std::int64_t terms, double error, std::optional<int> decimals)
{
    // A NaN kept as the best would stay there, since no comparison with it is true.
    if (!std::isfinite(error))
        return;
    // On equal errors the fewer terms win: 300 replaces 500.
    if (!s.best || error < s.best->error || (error == s.best->error && terms < s.best->terms))
        s.best = RunSummary::Best{terms, error, decimals};
}

void overtakes(RunSummary &s, std::int64_t terms)
{
    if (!s.driftOvertakes || terms < *s.driftOvertakes)
        s.driftOvertakes = terms;
}

void considerForecast(RunSummary &s, const Forecast *f, bool drift)
{
    if (!f)
        return;
    for (const FuturePoint &p : f->points)
        consider(s, p.terms, p.error, p.matchingDecimals);
    // Taken besides the points, so the least error counts even where no point falls on it.
    if (f->best)
        consider(s, f->best->terms, f->best->error, f->best->matchingDecimals);
    if (drift && f->driftOvertakes)
        overtakes(s, f->driftOvertakes->terms);
}

} // namespace

RunSummary summarizeRun(const std::vector<RunSample> &samples, const Forecast *life, const Forecast *ahead,
                        bool fromStart)
{
    RunSummary s;
    for (const RunSample &r : samples) {
        consider(s, r.terms, piError(r.value), matchingDecimals(r.value));
        // The drift's sign does not matter: -0.002 against a series error of 0.001 counts.
        if (r.drift && std::fabs(*r.drift) >= r.seriesError)
            overtakes(s, r.terms);
    }
    considerForecast(s, life, fromStart);
    considerForecast(s, ahead, fromStart);
    return s;
}

const Forecast &wholeRunForecast()
{
    // A function-local static: made once, safe under threads.
    static const Forecast life = forecastRun(1, 4.0, 10);
    return life;
}

const std::vector<RunSample> &wholeRunSamples()
{
    // The first call also pays for the forecast if that is not made yet.
    static const std::vector<RunSample> samples = [] {
        RunSamples all(100000); // more than the forecast has points: none thinned out
        all.add(1, 4.0, true);
        for (const FuturePoint &p : wholeRunForecast().points)
            all.add(p.tier, p.value, true);
        return all.samples();
    }();
    return samples;
}

} // namespace zirvo
