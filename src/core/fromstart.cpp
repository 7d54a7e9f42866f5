#include "core/fromstart.h"

#include "core/calculation.h"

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
        std::int64_t tier = 1;
        double value = 4;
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

} // namespace

bool reachedFromStart(std::int64_t tier, double value)
{
    if (tier < 1 || (tier - 1) % 4 != 0)
        return false;
    const std::int64_t passes = (tier - 1) / 4;
    if (passes > kMostPasses)
        return false;
    const std::int64_t checkpoint = passes / kSpacing;
    double v = checkpoints()[static_cast<std::size_t>(checkpoint)];
    std::int64_t t = 1 + 4 * kSpacing * checkpoint;
    while (t < tier)
        seriesStep(t, v);
    return std::memcmp(&v, &value, sizeof v) == 0;
}

} // namespace zirvo
