// SPDX-License-Identifier: MIT
#pragma once
// Whether a saved state is one that a run from the start reaches: the proof a load makes before
// the rounding drift of its value can be told.

#include <cstdint>

namespace zirvo {

// The terms up to which a proof replays the series from checkpoints a pass apart at a time;
// beyond, it jumps (engine/integersums.h) from checkpoints along the whole run.
inline constexpr std::int64_t kMostReplayedTerms = 1000000;

// Whether a run from "4" at tier 1 reaches that tier with exactly that value, bit for bit, at
// any tier (each pass adds two terms, so only 1, 5, 9, ... are reached, and the 64-bit limit
// after them). The first proof past kMostReplayedTerms makes the far checkpoints, a whole run's
// jump (some tens of milliseconds); later ones cost well under a millisecond. Safe to call from
// any thread.
bool reachedFromStart(std::int64_t tier, double value);

} // namespace zirvo
