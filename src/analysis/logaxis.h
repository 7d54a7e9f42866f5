// SPDX-License-Identifier: MIT
#pragma once
// Readable ticks for a logarithmic axis: a range and labelled ticks for any span of data, from a
// sliver of one decade to hundreds of decades, so that a chart's axis always has numbers to read.

#include <QString>

#include <vector>

namespace zirvo {

struct LogAxisTick {
    double value; // exactly the number its label reads as
    QString label;
};

struct LogAxis {
    double from = 1.0;
    double to = 10.0;
    // Ascending, the first at `from` and the last at `to` (but at an end that logAxis stopped at
    // the doubles' limits).
    std::vector<LogAxisTick> ticks;
};

// The doubles' normal range bounds an axis: data beyond it is left out.
inline constexpr double kLogAxisLeast = 1e-307;
inline constexpr double kLogAxisMost = 1e308;

// The axis for data from lo to hi (in either order): the range widened to a tick at each end, and
// from 3 to mostTicks ticks (mostTicks is taken as at least 5), the coarsest of these that leaves
// the data at least half of the axis:
// - over decades, powers of ten, every 1, 2, 5, 10, 20, 50, ... decades;
// - 1, 2 and 5 times the powers of ten (over a decade or two, for a small budget, 1 and 3);
// - within a sliver of a decade, even steps of 1, 2 or 5 times a power of ten.
// Labels are plain decimals from 0.001 to 9999 ("0.002", "50", "1.25") and carry an exponent
// beyond ("2e-11", "1.5e7", "1e300"); they read as the C locale reads numbers.
// An end that is not positive and finite gives way to the other one, and none to 1 to 10; a
// single value, or a span narrower than a millionth of it, is widened to a millionth around it.
// Where the tick an end would widen to lies beyond kLogAxisLeast to kLogAxisMost, that end stays
// at the data's own and carries no tick.
LogAxis logAxis(double lo, double hi, int mostTicks = 8);

} // namespace zirvo
