// SPDX-License-Identifier: MIT
#pragma once
// Doubles compared as the bits they are, and the plain replay of the series they are checked by: +0 and -0 differ, a
// NaN equals the same NaN. Header only, without Qt, so the core tests and the fuzz targets share it.

#include <cstdint>
#include <cstring>
#include <utility>

namespace zirvo::test {

inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The state a run from "4" at tier 1 reaches after that many passes, step by step as the series
// is written: divide by 4, subtract 1/(tier + 2), add 1/(tier + 4), multiply by 4.
inline std::pair<std::int64_t, double> replayed(std::int64_t passes)
{
    std::int64_t tier = 1;
    double value = 4;
    for (std::int64_t i = 0; i < passes; ++i) {
        value = ((value / 4 - 1.0 / double(tier + 2)) + 1.0 / double(tier + 4)) * 4;
        tier += 4;
    }
    return {tier, value};
}

} // namespace zirvo::test
