// SPDX-License-Identifier: MIT
#pragma once
// Where a run is over: the states from which no later pass can change the value, or at which the
// count can grow no more. The passes still go on there (the plain pass would only count), so a run
// that reaches one stops, and the state it stops at is a state like any other.
//
// Why a state is final. A pass divides the value by 4 (exact for a normal value), subtracts
// r = fl(1 / fl(a)), adds the next reciprocal and multiplies by 4 (exact). Where |r| is less than
// half the gap from the quarter s to its neighbour towards zero, s − r and s + r are nearer s than
// any other double (the gap away from zero is never the smaller), so the pass gives s back. The
// reciprocals of later passes are no larger: their denominators grow from tier + 2 ≥ 1 on, and
// rounding keeps the order. So the value stays what it is for good. Where an odd tier is below −1
// the largest reciprocal ahead is that of ±1, and an even one meets a denominator of 0. Beyond
// every double, NaN is final anywhere and an infinity wherever no denominator of 0 is ahead.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zirvo {

enum class RunEnd {
    Open,         // a later pass may still change the value
    ValueFinal,   // no later pass changes the value
    CountAtLimit, // the tier is at the 64-bit limit: passes no longer count
};

// Half the gap from x to its neighbour towards zero, exactly; 0 for zero, infinities and NaN, so
// that nothing compares below it.
inline double halfGapTowardZero(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= ~(std::uint64_t(1) << 63);
    if (bits == 0 || bits >= 0x7ff0000000000000u)
        return 0;
    const std::uint64_t belowBits = bits - 1;
    double magnitude, below;
    std::memcpy(&magnitude, &bits, sizeof magnitude);
    std::memcpy(&below, &belowBits, sizeof below);
    return (magnitude - below) / 2;
}

// Whether the state (tier, value), the value being the one its text reads as, is where a run ends.
RunEnd runEnd(std::int64_t tier, double value);

// From a state the integer sums take (engine/integersums.h), the state where its run ends: the
// jump to their last denominator, then the plain pass over the half units at 2^54 - 1 and
// 2^54 + 1. False, with the state as far as it got, where that is not a state whose value is
// final.
bool passToTheEnd(std::int64_t &tier, double &value);

} // namespace zirvo
