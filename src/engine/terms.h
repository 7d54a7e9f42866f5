// SPDX-License-Identifier: MIT
#pragma once
// How many terms of the series a state has summed, told by its tier alone: the one rule the
// convergence figures, the exact sums and the controller's samples share.

#include <QtGlobal>

#include <optional>

namespace zirvo {

// The number of terms a state with that tier has summed, (tier + 1) / 2; none when the tier is
// not that of a partial sum (even or below 1).
inline std::optional<qint64> termsSummed(qint64 tier)
{
    if (tier < 1 || tier % 2 == 0)
        return std::nullopt;
    return tier / 2 + 1; // (tier + 1) / 2 without overflowing at the top
}

} // namespace zirvo
