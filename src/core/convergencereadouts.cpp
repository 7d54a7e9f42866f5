#include "core/convergencereadouts.h"

#include "core/convergence.h"
#include "core/exactsum.h"

#include <cmath>

namespace zirvo {

ConvergenceReadouts convergenceReadouts(const ReadoutInput &state)
{
    ConvergenceReadouts r;
    const bool finite = std::isfinite(state.value);
    r.terms = termsSummed(state.tier);
    r.value = state.value;
    if (finite)
        r.error = piError(state.value);
    r.decimals = matchingDecimals(state.value);
    if (state.rate) {
        r.stepsPerSecond = std::llround(*state.rate);
        r.rateOfLastRun = !state.running;
    }
    r.corrected = correctedEstimate(state.value, state.tier);
    if (r.corrected)
        r.correctedDecimals = matchingDecimals(*r.corrected);

    // What the series itself gives at this many terms, and how far the double sum is from it.
    const std::optional<ExactSum> exact = exactSumAtTier(state.tier);
    if (!exact)
        return r;
    r.exactSum = exact->decimal;
    r.seriesError = std::fabs(exact->remainder);
    if (!finite)
        return r;
    if (state.fromStart)
        r.drift = roundingDrift(state.value, *r.terms);
    else
        r.driftOfALoadedValue = true;
    // The correction makes of the sum what a double cannot hold; it is of the exact sum, and of a
    // finite approximation only, as the running value's is.
    r.exactCorrected = exact->correctedDecimal;
    r.exactCorrectedDecimals = matchingDecimalsOfText(exact->correctedDecimal);
    return r;
}

} // namespace zirvo
