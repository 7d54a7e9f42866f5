// SPDX-License-Identifier: MIT
#include "engine/runend.h"
#include "engine/intmath.h"

#include "engine/calculation.h"
#include "engine/integersums.h"
#include "engine/numtext.h"

#include <limits>

namespace zirvo {

RunEnd runEnd(std::int64_t tier, double value)
{
    if (tier == std::numeric_limits<std::int64_t>::max())
        return RunEnd::CountAtLimit;
    // NaN stays NaN whatever a pass adds. An infinity stays itself while every reciprocal ahead
    // is finite: above tier -1 the denominators are 1 and up, an odd tier below it never meets 0,
    // while an even one does, and infinity minus infinity is NaN.
    if (std::isnan(value))
        return RunEnd::ValueFinal;
    if (std::isinf(value))
        return tier >= -1 || tier % 2 != 0 ? RunEnd::ValueFinal : RunEnd::Open;
    // A tiny value's text reads back as another number, and zero takes whatever a pass adds.
    if (value == 0 || !piTextRoundTrips(value))
        return RunEnd::Open;
    double largest; // the largest reciprocal a later pass divides
    if (tier >= -1)
        largest = 1.0 / static_cast<double>(saturatingAdd(tier, 2));
    else if (tier % 2 != 0)
        largest = 1.0;
    else
        return RunEnd::Open;
    return largest < halfGapTowardZero(value / 4) ? RunEnd::ValueFinal : RunEnd::Open;
}

bool passToTheEnd(std::int64_t &tier, double &value)
{
    const std::int64_t rest = (kIntegerSumsLast - tier) / 4;
    if (rest > 0 && !jumpPasses(tier, value, rest))
        return false;
    for (int more = 0; runEnd(tier, value) == RunEnd::Open && more < 8; ++more)
        seriesStep(tier, value);
    return runEnd(tier, value) == RunEnd::ValueFinal;
}

} // namespace zirvo
