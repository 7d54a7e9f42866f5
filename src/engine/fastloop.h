// SPDX-License-Identifier: MIT
#pragma once
// Fastest-mode passes at the speed of their additions, bit for bit what the plain pass makes.
//
// The plain pass divides the value by 4, subtracts 1/a, adds 1/b and multiplies by 4; its result
// is fixed by that order, so the two additions are kept in order and only the work beside them
// moves. Dividing by 4 and multiplying by 4 are exact for every value that has an exact text, so
// the quarter sum is kept from step to step instead. The reciprocals depend only on the tier, so
// they are divided ahead, several to an instruction, while the additions of earlier steps run.
//
// The shortcut takes only states where it is proven identical: an odd positive tier with every
// denominator below 2^53 (where each is a double exactly), a normal value of magnitude at most
// 2^1020, and values whose text reads back. It makes fewer passes, possibly none, elsewhere, and
// the caller goes on with the plain pass.

#include <cstdint>
#include <cstring>

namespace zirvo {

// The numbers of a run of passes, as the fastest-mode loop holds them between two texts.
struct FastLoop {
    std::int64_t tier = 0;
    double value = 0;
    std::int64_t count = 0;     // calculations since the display was refreshed
    double shown = 0;           // the value at the last refresh, when refreshed is set
    std::int64_t shownTier = 0; // the tier at the last refresh, when refreshed is set
    bool refreshed = false;     // set at a refresh, never cleared here
};

enum class FastLoopPath {
    Plain,    // no shortcut: the caller's plain pass makes every pass
    Chain,    // the kept sum and reciprocals divided ahead, in portable code (compilers pair its
              // divisions where they can: SSE2 on x86-64), the additions one after the other
    Sums,     // passes as integer sums (engine/integersums.h) wherever they are proven, in portable
              // code; the chain elsewhere
    Avx2Sums, // the same with four divisions to an AVX2 instruction, in the sums and the chain
};

// Up to n passes on the current path, each exactly the plain pass (the series step, the count
// raised by 2 and the display refreshed when it reaches or passes kFastestFrequency, then counted from 0). Returns how
// many it made: fewer than n where the shortcut stops holding, or before a value whose text
// would not read back.
std::int64_t fastLoopPasses(FastLoop &loop, std::int64_t n);
// The same on the given path; Avx2Sums on a CPU without it runs the portable sums.
std::int64_t fastLoopPasses(FastLoop &loop, std::int64_t n, FastLoopPath path);

// Whether fastLoopPasses makes the passes from this state as integer sums, at a small fraction
// of the chain's time a pass, which longer batches are worth.
bool fastLoopSums(std::int64_t tier, double value);

// The path fastLoopPasses takes: ZIRVO_FASTLOOP=plain, chain, sums or avx2, read at the first
// call, or the fastest this CPU has.
FastLoopPath fastLoopPath();
// Sets the path and returns the one that now runs: Scalar when Avx2 is asked on a CPU without it.
FastLoopPath setFastLoopPath(FastLoopPath path);
const char *fastLoopPathName(FastLoopPath path);

// piTextRoundTrips on the value's bits, without a branch, so the loop checks every step for
// nothing but a few integer operations beside its additions: zero of either sign, or a magnitude
// from 1e-60 to the largest double, compared as the magnitude's bits (which order as the numbers
// do, with infinity and NaN above every finite number).
inline bool piTextRoundTripsBits(double value)
{
    constexpr double smallest = 1e-60;
    constexpr double largest = 1.7976931348623157e308;
    std::uint64_t bits, lo, hi;
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&lo, &smallest, sizeof lo);
    std::memcpy(&hi, &largest, sizeof hi);
    const std::uint64_t magnitude = bits << 1; // the sign shifted out; the order is kept
    return (magnitude - (lo << 1) <= (hi << 1) - (lo << 1)) | (magnitude == 0);
}

} // namespace zirvo
