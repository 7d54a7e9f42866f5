// SPDX-License-Identifier: MIT
#pragma once
// The samples of a run as comma-separated text, for a spreadsheet or a plotting program.

#include "analysis/convergence.h"

#include <QByteArray>

#include <vector>

namespace zirvo {

inline constexpr char kConvergenceCsvHeader[] =
    "terms,value,exact_partial_sum,series_error,rounding_drift,corrected_estimate";

// The header line, then a row for each sample, every line ending in a line feed:
// - terms: N;
// - value: the sample's double, as the shortest decimal that reads back as it;
// - exact_partial_sum: S_N to 30 significant digits;
// - series_error: |S_N - pi|, the series' own error, as the shortest decimal of the double nearest it;
// - rounding_drift: value - S_N, signed, likewise; empty for a value that is not a running sum from
//   a fresh start (a loaded one), whose distance from S_N says nothing about rounding;
// - corrected_estimate: S_N with the four-term Euler-Boole correction of correctedEstimate, to 30
//   significant digits. It is taken of S_N rather than of the value, so it shows what the
//   correction does with no drift in it; the value's own is correctedEstimate(value, 2N - 1).
// Numbers are written as the C locale writes them.
QByteArray convergenceCsv(const std::vector<RunSample> &samples);

} // namespace zirvo
