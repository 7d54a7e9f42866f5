// SPDX-License-Identifier: MIT
#include "engine/fastloop.h"
#include "engine/cpu.h"
#include "engine/intmath.h"

#include "engine/calculation.h"
#include "engine/integersums.h"
#include "engine/runend.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace zirvo {

namespace {

// Below 2^53 every integer is a double, so double(tier + 2k) is the denominator itself and sums of
// such integers are exact; an odd denominator beyond it would round.
constexpr std::int64_t kExactIntegers = std::int64_t(1) << 53;
// Well below the largest double, so that no value taken is near where times 4 would overflow.
constexpr double kLargestValue = 0x1p1020;
// Two steps share one turn of the loops, and their four reciprocals are divided together.
constexpr int kStepsPerTurn = 2;
// Passes from one refresh of the display to the next: the count grows by 2 a pass.
constexpr std::int64_t kPassesPerRefresh = kFastestFrequency / 2;
static_assert(kFastestFrequency % 2 == 0, "the count reaches the frequency itself, never steps over it");

// How many of n passes the shortcut may make from this state: none where it cannot prove them
// the plain pass's.
std::int64_t shortcutReach(const FastLoop &f, std::int64_t n)
{
    if (n <= 0 || f.tier < 1 || f.tier % 2 == 0 || f.tier >= kExactIntegers)
        return 0;
    if (!std::isnormal(f.value) || std::fabs(f.value) > kLargestValue)
        return 0;
    // The last pass's larger denominator, tier + 4 * passes, stays below 2^53.
    return std::min(n, (kExactIntegers - 1 - f.tier) / 4);
}

// Passes until the count, raised by 2 a pass, reaches or passes kFastestFrequency: at least one.
std::int64_t passesToRefresh(std::int64_t count)
{
    if (count >= kFastestFrequency - 2)
        return 1;
    // Unsigned: from the lowest counts the distance does not fit a signed number.
    return static_cast<std::int64_t>((std::uint64_t(kFastestFrequency) - std::uint64_t(count) + 1) / 2);
}

// The additions in order, on the quarter sum, and the count as a countdown to the next refresh.
// The quarter is divided once, as the plain pass divides; after that, times 4 is exact whenever the
// product is finite, which every step's check of its text makes sure of, so the plain pass's next
// division by 4 would give back this very quarter.
struct Chain {
    double quarter;
    std::int64_t untilRefresh;
    double shown;
    bool refreshed = false; // here, since the chain began

    explicit Chain(const FastLoop &f) : quarter(f.value / 4), untilRefresh(passesToRefresh(f.count)), shown(f.shown) {}

    // One step; false, changing nothing, where the run is over (its reciprocal is below half the
    // quarter's last place, engine/runend.h) or its value would have no exact text.
    bool step(double ra, double rb)
    {
        if (Q_UNLIKELY(ra < halfGapTowardZero(quarter)))
            return false;
        const double next = (quarter - ra) + rb;
        if (Q_UNLIKELY(!piTextRoundTripsBits(next * 4)))
            return false;
        quarter = next;
        if (--untilRefresh == 0) {
            shown = next * 4;
            refreshed = true;
            untilRefresh = kPassesPerRefresh;
        }
        return true;
    }

    // Two steps, checked together; how many were made (0, 1 or 2).
    int twoSteps(double r0, double r1, double r2, double r3)
    {
        const double first = (quarter - r0) + r1;
        const double second = (first - r2) + r3;
        // All checks, then one branch.
        const int hold = int(piTextRoundTripsBits(first * 4)) & int(piTextRoundTripsBits(second * 4)) &
                         int(r0 >= halfGapTowardZero(quarter)) & int(r2 >= halfGapTowardZero(first));
        if (Q_UNLIKELY(!hold))
            return step(r0, r1) ? int(step(r2, r3)) + 1 : 0;
        untilRefresh -= 2;
        if (untilRefresh <= 0) {
            shown = (untilRefresh == 0 ? second : first) * 4;
            refreshed = true;
            untilRefresh += kPassesPerRefresh;
        }
        quarter = second;
        return 2;
    }

    std::int64_t finish(FastLoop &f, std::int64_t made) const
    {
        f.tier += 4 * made;
        f.value = quarter * 4;
        if (refreshed) {
            // Counted from 0 at the last refresh: kFastestFrequency - 2 * untilRefresh, and each pass since then
            // raised the tier by 4 and the count by 2.
            f.count = kFastestFrequency - 2 * untilRefresh;
            f.shown = shown;
            f.shownTier = f.tier - 2 * f.count;
            f.refreshed = true;
        } else { // no refresh yet: the count only grew
            f.count = saturatingAdd(f.count, 2 * made);
        }
        return made;
    }
};

// Reciprocals are divided this many turns ahead of their additions, in a ring of twice that.
constexpr int kAhead = 8;
constexpr int kRing = 2 * kAhead;
static_assert((kRing & (kRing - 1)) == 0, "the ring is indexed by a mask");

// The reciprocals of the denominators from a tier + 2 on, four a turn. The portable turns divide
// one at a time, which compilers pair where they can (SSE2 on x86-64); the wide ones make one
// vector division of four, for a caller compiled for AVX2.
struct PortableTurns {
    double next; // the first denominator not divided yet

    explicit PortableTurns(std::int64_t tier) : next(static_cast<double>(tier) + 2) {}
    __attribute__((always_inline)) void divide(double *r)
    {
        r[0] = 1.0 / next;
        r[1] = 1.0 / (next + 2);
        r[2] = 1.0 / (next + 4);
        r[3] = 1.0 / (next + 6);
        next += 8;
    }
};

typedef double Four __attribute__((vector_size(32)));

struct WideTurns {
    Four next; // the four denominators of the next turn to divide

    explicit WideTurns(std::int64_t tier)
    {
        const double t = static_cast<double>(tier);
        next = Four{t + 2, t + 4, t + 6, t + 8};
    }
    __attribute__((always_inline)) void divide(double *r)
    {
        const Four reciprocals = 1.0 / next;
        std::memcpy(r, &reciprocals, sizeof reciprocals);
        next += 8.0;
    }
};

// The chain's passes with the reciprocals divided kAhead turns ahead of their additions, in a
// ring; the turns divided ahead of the last pass may pass 2^53 and round, and are never added.
// Always inlined, so that each caller compiles it for its own instruction set.
template <typename Turns> __attribute__((always_inline)) inline std::int64_t ringPasses(FastLoop &f, std::int64_t n)
{
    n = shortcutReach(f, n);
    if (n == 0)
        return 0;
    Chain chain(f);
    Turns turns(f.tier);
    alignas(32) double ring[4 * kRing];
    auto at = [&ring](std::int64_t turn) { return ring + 4 * (turn & (kRing - 1)); };
    for (int turn = 0; turn < kAhead; ++turn)
        turns.divide(at(turn));
    std::int64_t made = 0;
    std::int64_t turn = 0;
    for (; made + kStepsPerTurn <= n; ++turn) {
        turns.divide(at(turn + kAhead));
        const double *r = at(turn);
        const int steps = chain.twoSteps(r[0], r[1], r[2], r[3]);
        made += steps;
        if (steps < kStepsPerTurn)
            return chain.finish(f, made);
    }
    if (made < n) {
        const double *r = at(turn);
        made += chain.step(r[0], r[1]);
    }
    return chain.finish(f, made);
}

std::int64_t portableChainPasses(FastLoop &f, std::int64_t n)
{
    return ringPasses<PortableTurns>(f, n);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::int64_t avx2ChainPasses(FastLoop &f, std::int64_t n)
{
    return ringPasses<WideTurns>(f, n);
}
#endif

// Passes as integer sums from a state where they are proven (engine/integersums.h), by the jump;
// the count and the refresh as the plain pass keeps them.
std::int64_t integerPasses(FastLoop &f, std::int64_t n, bool avx2)
{
    if (n <= 0 || !integerSumsHold(f.tier, f.value))
        return 0;
    n = std::min(n, (kIntegerSumsLast - f.tier) / 4);
    if (n <= 0)
        return 0;
    std::int64_t tier = f.tier;
    double value = f.value;
    bool jumped = true;
    const std::int64_t first = passesToRefresh(f.count);
    if (first <= n) {
        // Only the last refresh of the run is seen: a jump to it, and one on for the few passes
        // after it.
        const std::int64_t last = first + kPassesPerRefresh * ((n - first) / kPassesPerRefresh);
        jumped = jumpPasses(tier, value, last, avx2);
        f.shown = value;
        f.shownTier = tier;
        f.refreshed = true;
        if (n > last)
            jumped = jumped && jumpPasses(tier, value, n - last, avx2);
        f.count = 2 * (n - last);
    } else {
        jumped = jumpPasses(tier, value, n, avx2);
        f.count = saturatingAdd(f.count, 2 * n);
    }
    Q_ASSERT(jumped); // the sums hold for good once they hold, and n is within their reach
    (void)jumped;
    f.tier = tier;
    f.value = value;
    return n;
}

std::int64_t chainPasses(FastLoop &f, std::int64_t n, bool avx2)
{
#if defined(__x86_64__)
    if (avx2)
        return avx2ChainPasses(f, n);
#else
    (void)avx2;
#endif
    return portableChainPasses(f, n);
}

// The integer sums where they hold, the chain for the rest: the first passes of a fresh start
// (its value 4 is outside their range), loaded values outside the range.
std::int64_t summedPasses(FastLoop &f, std::int64_t n, bool avx2)
{
    // The chain's stretch before the sums are asked again, where they did not take the state.
    constexpr std::int64_t kChainStretch = 64;
    std::int64_t made = 0;
    while (made < n) {
        std::int64_t m = integerPasses(f, n - made, avx2);
        if (m == 0) {
            m = chainPasses(f, std::min(n - made, kChainStretch), avx2);
            if (m == 0)
                break;
        }
        made += m;
    }
    return made;
}

FastLoopPath available(FastLoopPath path)
{
    return path == FastLoopPath::Avx2Sums && !cpuHasAvx2() ? FastLoopPath::Sums : path;
}

FastLoopPath fastest()
{
    return cpuHasAvx2() ? FastLoopPath::Avx2Sums : FastLoopPath::Sums;
}

FastLoopPath fromEnvironment()
{
    const QByteArray name = qgetenv("ZIRVO_FASTLOOP");
    if (name.isEmpty())
        return fastest();
    for (FastLoopPath path : {FastLoopPath::Plain, FastLoopPath::Chain, FastLoopPath::Sums, FastLoopPath::Avx2Sums}) {
        if (name == fastLoopPathName(path)) {
            const FastLoopPath runs = available(path);
            if (runs != path)
                qWarning("ZIRVO_FASTLOOP=%s: this CPU has no AVX2, the %s loop runs", fastLoopPathName(path),
                         fastLoopPathName(runs));
            return runs;
        }
    }
    // Not echoed: it is whatever the environment holds, control characters and all.
    qWarning("ZIRVO_FASTLOOP is not plain, chain, sums or avx2; the %s loop runs", fastLoopPathName(fastest()));
    return fastest();
}

std::atomic<FastLoopPath> &currentPath()
{
    static std::atomic<FastLoopPath> path{fromEnvironment()};
    return path;
}

} // namespace

const char *fastLoopPathName(FastLoopPath path)
{
    switch (path) {
    case FastLoopPath::Plain:
        return "plain";
    case FastLoopPath::Chain:
        return "chain";
    case FastLoopPath::Sums:
        return "sums";
    case FastLoopPath::Avx2Sums:
        return "avx2";
    }
    return "?";
}

FastLoopPath fastLoopPath()
{
    return currentPath().load(std::memory_order_relaxed);
}

FastLoopPath setFastLoopPath(FastLoopPath path)
{
    const FastLoopPath runs = available(path);
    currentPath().store(runs, std::memory_order_relaxed);
    return runs;
}

bool fastLoopSums(std::int64_t tier, double value)
{
    const FastLoopPath path = fastLoopPath();
    return (path == FastLoopPath::Sums || path == FastLoopPath::Avx2Sums) && integerSumsHold(tier, value);
}

std::int64_t fastLoopPasses(FastLoop &loop, std::int64_t n)
{
    return fastLoopPasses(loop, n, fastLoopPath());
}

std::int64_t fastLoopPasses(FastLoop &loop, std::int64_t n, FastLoopPath path)
{
    switch (available(path)) {
    case FastLoopPath::Plain:
        return 0;
    case FastLoopPath::Chain:
        return portableChainPasses(loop, n);
    case FastLoopPath::Sums:
        return summedPasses(loop, n, false);
    case FastLoopPath::Avx2Sums:
        return summedPasses(loop, n, true);
    }
    return 0;
}

} // namespace zirvo
