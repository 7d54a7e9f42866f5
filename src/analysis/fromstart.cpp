// SPDX-License-Identifier: MIT
#include "analysis/fromstart.h"

#include "engine/calculation.h"
#include "engine/integersums.h"
#include "engine/runend.h"

#include <algorithm>
#include <limits>

#include <cstring>
#include <vector>

namespace zirvo {
namespace {

// Checkpoints of the run from the start, every kSpacing passes: a proof starts at the one below
// its tier and replays fewer than kSpacing passes. A thousand files handed over at once then cost
// one replay of the whole range (about a millisecond, once) and a microsecond each, instead of a
// replay or a jump of up to half a million passes each.
constexpr std::int64_t kSpacing = 256;
constexpr std::int64_t kMostPasses = (kMostReplayedTerms - 1) / 2;

const std::vector<double> &checkpoints()
{
    // Built once, on first use; a function-local static is safe under threads.
    static const std::vector<double> table = [] {
        std::vector<double> values;
        values.reserve(static_cast<std::size_t>(kMostPasses / kSpacing + 1));
        std::int64_t tier = kFirstTier;
        double value = kFirstSum;
        for (std::int64_t pass = 0;; ++pass) {
            if (pass % kSpacing == 0)
                values.push_back(value);
            if (pass == kMostPasses)
                break;
            seriesStep(tier, value);
        }
        return values;
    }();
    return table;
}

// Beyond the replayed range: the run's states about a hundredth of the tier apart, made by the
// jump, to the last denominator it takes, then by the plain pass to where the run ends (the value
// stays from there on). A proof jumps from the one below its tier, over about a hundredth of the
// way: a fraction of a millisecond.
struct Far {
    std::vector<std::int64_t> tiers;
    std::vector<double> values;
    std::int64_t endTier = 0; // where no later pass changes the value
    double endValue = 0;
};

const Far &farCheckpoints()
{
    static const Far far = [] {
        Far f;
        std::int64_t tier = kFirstTier;
        double value = kFirstSum;
        for (std::int64_t pass = 0; pass < kMostPasses; ++pass)
            seriesStep(tier, value);
        for (;;) {
            f.tiers.push_back(tier);
            f.values.push_back(value);
            const std::int64_t most = (kIntegerSumsLast - tier) / 4;
            if (most <= 0)
                break;
            const std::int64_t n = std::min(most, std::max<std::int64_t>(tier / 400, 1));
            if (!jumpPasses(tier, value, n))
                break; // not reached: the run from the start stays within the sums
        }
        passToTheEnd(tier, value); // the run from the start ends there, past the sums' reach
        f.endTier = tier;
        f.endValue = value;
        return f;
    }();
    return far;
}

bool reachedFar(std::int64_t tier, double value)
{
    const Far &f = farCheckpoints();
    double v;
    if (tier >= f.endTier) {
        // Nothing changes the value from the end on; at the 64-bit limit the pass from the tier
        // below it saturates, and so does every later one.
        v = f.endValue;
    } else {
        const auto above = std::upper_bound(f.tiers.begin(), f.tiers.end(), tier);
        const std::size_t i = std::size_t(above - f.tiers.begin()) - 1;
        std::int64_t t = f.tiers[i];
        v = f.values[i];
        const std::int64_t passes = (tier - t) / 4;
        if (t + 4 * passes <= kIntegerSumsLast) {
            if (passes > 0 && !jumpPasses(t, v, passes))
                return false;
        } else {
            while (t < tier)
                seriesStep(t, v);
        }
    }
    return std::memcmp(&v, &value, sizeof v) == 0;
}

} // namespace

bool reachedFromStart(std::int64_t tier, double value)
{
    if (tier == std::numeric_limits<std::int64_t>::max())
        return reachedFar(tier, value);
    if (tier < 1 || (tier - 1) % 4 != 0)
        return false;
    const std::int64_t passes = (tier - 1) / 4;
    if (passes > kMostPasses)
        return reachedFar(tier, value);
    const std::int64_t checkpoint = passes / kSpacing;
    double v = checkpoints()[static_cast<std::size_t>(checkpoint)];
    std::int64_t t = 1 + 4 * kSpacing * checkpoint;
    while (t < tier)
        seriesStep(t, v);
    return std::memcmp(&v, &value, sizeof v) == 0;
}

} // namespace zirvo
