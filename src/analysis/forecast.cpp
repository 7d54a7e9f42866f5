// SPDX-License-Identifier: MIT
#include "analysis/forecast.h"

#include "analysis/convergence.h"
#include "analysis/exactsum.h"
#include "engine/calculation.h"
#include "engine/integersums.h"
#include "engine/runend.h"

#include <algorithm>
#include <cmath>

namespace zirvo {
namespace {

// The terms of a state with that tier; the tier is odd and positive wherever this is asked.
std::int64_t termsAt(std::int64_t tier)
{
    // A tier is 2N - 1 for N terms, so halving with the remainder dropped and adding 1 gives N:
    // tier 5 is 3 terms.
    return tier / 2 + 1;
}

// The passes from tier that reach at least `terms` terms.
std::int64_t passesToReach(std::int64_t tier, std::int64_t terms)
{
    // A pass moves the tier by 4, so the division rounds up: from tier 5, 10 terms need tier 19,
    // and (19 - 5 + 3) / 4 = 4 passes land on tier 21, which is 11 terms.
    const std::int64_t tierNeeded = 2 * terms - 1;
    return tierNeeded <= tier ? 0 : (tierNeeded - tier + 3) / 4;
}

// Derives the other fields from tier and value, which the caller sets first, along with passes and
// decade. On false the point is only partly filled and must be dropped.
bool fillPoint(FuturePoint &p)
{
    p.terms = termsAt(p.tier);
    const std::optional<ExactSum> exact = exactPartialSum(p.terms);
    const std::optional<double> drift = roundingDrift(p.value, p.terms);
    if (!exact || !drift)
        return false;
    p.error = piError(p.value);
    p.seriesError = std::fabs(exact->remainder);
    p.drift = *drift;
    p.matchingDecimals = matchingDecimals(p.value);
    return true;
}

} // namespace

// One state (t, v) is carried forward from grid point to grid point, so each jump covers only the
// gap since the last. An early return hands back whatever was gathered until then.
Forecast forecastRun(std::int64_t tier, double value, int pointsPerDecade)
{
    Forecast f;
    pointsPerDecade = std::clamp(pointsPerDecade, 1, 100);
    // The very first state (4, outside the sums' range) goes one plain pass on first.
    std::int64_t t = tier;
    double v = value;
    std::int64_t passes = 0;
    if (t == 1 && v == 4.0) {
        seriesStep(t, v);
        passes = 1;
    }
    if (t < 1 || t % 2 == 0 || !integerSumsHold(t, v))
        return f;
    const std::int64_t mostPasses = (kIntegerSumsLast - t) / 4;
    if (mostPasses <= 0)
        return f;

    // Built from the caller's own state, not from t and v, which may be one pass on. It competes
    // for best but is not among the points.
    FuturePoint start;
    start.tier = tier;
    start.value = value;
    if (tier >= 1 && tier % 2 != 0 && fillPoint(start))
        f.best = start;

    const std::int64_t lastTier = t + 4 * mostPasses;
    // Grid counts 10^(k / pointsPerDecade), from just past the start to the last tier.
    const double firstExponent = std::log10(static_cast<double>(termsAt(t)));
    // The first grid exponent strictly past the start: 3 terms at 10 points per decade give
    // floor(4.77) + 1 = 5, a target of ceil(10^0.5) = 4 terms.
    long step = static_cast<long>(std::floor(firstExponent * pointsPerDecade)) + 1;
    for (;; ++step) {
        const bool decade = step % pointsPerDecade == 0;
        const double exponent = static_cast<double>(step) / pointsPerDecade;
        // A power of ten is rounded to nearest, since ceil would turn a pow result a hair above
        // 1000 into 1001.
        const std::int64_t target = decade ? static_cast<std::int64_t>(std::llround(std::pow(10.0, exponent)))
                                           : static_cast<std::int64_t>(std::ceil(std::pow(10.0, exponent)));
        if (2 * static_cast<double>(target) - 1 > static_cast<double>(lastTier))
            break;
        const std::int64_t n = passesToReach(t, target);
        // Where the grid is finer than a pass, the state may already be at or past this target;
        // skipping it avoids a duplicate point.
        if (n == 0)
            continue;
        if (!jumpPasses(t, v, n))
            break;
        passes += n;
        FuturePoint p;
        p.tier = t;
        p.value = v;
        p.passes = passes;
        p.decade = decade;
        if (!fillPoint(p))
            break;
        f.points.push_back(p);
        if (!f.driftOvertakes && std::fabs(p.drift) >= p.seriesError)
            f.driftOvertakes = p;
        // Strictly less, so that of equal errors the earliest point stays.
        if (!f.best || p.error < f.best->error)
            f.best = p;
    }
    // Where the run ends.
    const std::int64_t before = t;
    // Goes on from the last grid state. If it fails, the grid points are still returned, with end
    // left unset.
    if (!passToTheEnd(t, v))
        return f;
    passes += (t - before) / 4;
    FuturePoint p;
    p.tier = t;
    p.value = v;
    p.passes = passes;
    if (!fillPoint(p))
        return f;
    // Added only when it lies past the last grid point, which keeps the tiers strictly growing.
    if (f.points.empty() || f.points.back().tier < p.tier)
        f.points.push_back(p);
    f.end = p;
    if (!f.driftOvertakes && std::fabs(p.drift) >= p.seriesError)
        f.driftOvertakes = p;
    if (!f.best || p.error < f.best->error)
        f.best = p;
    return f;
}

} // namespace zirvo
