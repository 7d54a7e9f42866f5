// SPDX-License-Identifier: MIT
#pragma once
// What a whole run shows: its least error and where, and where the rounding drift overtook the
// series error, from the samples taken of it and what the forecasts say of the rest. For a run
// from the start the whole run is known ahead (forecastRun from "4"), so the summary is the same
// whether the run goes on, is paused, was loaded or is over.

#include "analysis/convergence.h"
#include "analysis/forecast.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zirvo {

struct RunSummary {
    struct Best {
        std::int64_t terms = 0;
        double error = 0;
        std::optional<int> matchingDecimals;
    };
    std::optional<Best> best;
    // The fewest terms, seen or forecast, at which the drift is at least the series error.
    std::optional<std::int64_t> driftOvertakes;
};

// From the samples, the run's whole life when it is known (the forecast from the start: a run
// from the start), and the forecast from the state in place; any may be missing or empty. A
// forecast's drift says something only of a run from the start: where fromStart is false, where
// the drift overtakes comes from the samples alone (which then have none).
RunSummary summarizeRun(const std::vector<RunSample> &samples, const Forecast *life, const Forecast *ahead,
                        bool fromStart);

// The forecast from "4" at tier 1, worked out once and kept: every run from the start goes
// through its states. A few tenths of a second the first time; not for the main thread then.
const Forecast &wholeRunForecast();
// The same as the samples of a run from the start, its first term's first, their exact figures
// worked out once.
const std::vector<RunSample> &wholeRunSamples();

} // namespace zirvo
