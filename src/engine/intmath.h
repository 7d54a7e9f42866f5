// SPDX-License-Identifier: MIT
#pragma once
// The 64-bit integer rules the counts and tiers follow: they stop at the limits, never wrap.

#include <cmath>
#include <cstdint>
#include <limits>

namespace zirvo {

inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

// A double as a 64-bit integer: truncated toward zero and clamped to the 64-bit range; NaN gives
// 0. A plain cast of a value outside the range is undefined.
inline std::int64_t truncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value); // truncates toward zero
}

} // namespace zirvo
