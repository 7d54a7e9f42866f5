#pragma once
// Whether a saved state is one that a run from the start reaches: the proof a load makes before
// the rounding drift of its value can be told.

#include <cstdint>

namespace zirvo {

// The most terms a proof replays; a state beyond it is not proved.
inline constexpr std::int64_t kMostReplayedTerms = 1000000;

// Whether a run from "4" at tier 1 reaches that tier with exactly that value, bit for bit. False
// beyond kMostReplayedTerms terms and for tiers no run reaches (each pass adds two terms, so
// only 1, 5, 9, ... are). Safe to call from any thread.
bool reachedFromStart(std::int64_t tier, double value);

} // namespace zirvo
