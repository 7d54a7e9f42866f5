// SPDX-License-Identifier: MIT
#pragma once
// What a run will show later, worked out now: the state that stepping reaches at chosen counts of
// terms, bit for bit, with how far each is from pi and where the error comes from.

#include <cstdint>
#include <optional>
#include <vector>

namespace zirvo {

struct FuturePoint {
    std::int64_t terms = 0;              // terms summed there
    std::int64_t tier = 0;               // the state's tier there
    std::int64_t passes = 0;             // passes from the forecast's start (two terms each)
    double value = 0.0;                  // the approximation stepping shows there, bit for bit
    double error = 0.0;                  // |value - pi|
    double seriesError = 0.0;            // |S_n - pi|: what the series itself still lacks
    double drift = 0.0;                  // value - S_n: what the double arithmetic added on the way
    std::optional<int> matchingDecimals; // of the value's shown text with pi's
    bool decade = false;                 // the first point at or past a power of ten of terms
};

struct Forecast {
    // In growing order of terms, from after the start to where the run ends (about 9 · 10^15
    // terms, where no later pass changes the value): that state last.
    std::vector<FuturePoint> points;
    // Where the run ends, when the forecast reaches it.
    std::optional<FuturePoint> end;
    // The first point at which the drift is at least the series error: from about there on, more
    // terms stop bringing the value closer to pi. None when no point reaches it.
    std::optional<FuturePoint> driftOvertakes;
    // The point with the least error among the start and the points.
    std::optional<FuturePoint> best;
};

// The forecast from a state, at pointsPerDecade counts of terms spaced evenly on a log scale
// (each decade's own power of ten among them), and the run's end. Empty for a state the exact
// jump cannot take on (not reached by passes from the series' second on, or past the jump's
// last denominator already). Takes up
// to a few tenths of a second for the whole range: not for the main thread.
Forecast forecastRun(std::int64_t tier, double value, int pointsPerDecade = 10);

} // namespace zirvo
