// SPDX-License-Identifier: MIT
#pragma once
// The partial sums of the series without rounding: S_N = 4 * sum_{k<N} (-1)^k / (2k+1) to far more
// digits than a double holds, how far each is from pi, and how far a running double sum has
// drifted from it. The arithmetic behind them (MPFR) stays in exactsum.cpp: callers see doubles
// and decimal texts only.

#include <QtGlobal>

#include <optional>
#include <string>

namespace zirvo {

// From this many terms on, S_N is pi less the Euler-Boole expansion of the rest of the series,
// pi - S_N = (-1)^N * 2 * sum_m E_2m / (2N)^(2m+1) (E the Euler numbers 1, -1, 5, -61, ...);
// its terms fall so fast there that a dozen reach far past a double-double. Below it the terms
// of the series are added one by one, which costs no more than a fraction of a millisecond.
inline constexpr qint64 kExpansionTerms = 2048;

// Significant digits of the decimal texts.
inline constexpr int kExactDigits = 30;

struct ExactSum {
    double nearest = 0.0;   // S_N rounded to the nearest double
    double low = 0.0;       // S_N - nearest, rounded: nearest + low is S_N to about 32 digits
    std::string decimal;    // S_N rounded to kExactDigits significant digits, "3.14..."
    double remainder = 0.0; // pi - S_N rounded once: positive for an even N, negative for an odd one
    // S_N corrected as correctedEstimate corrects a double sum (the expansion's first four terms,
    // E_0 to E_6), worked out without rounding and given to kExactDigits significant digits: what
    // that correction makes of the series itself, with no rounding drift in it.
    std::string correctedDecimal;
};

// How S_N is worked out. The choice follows kExpansionTerms; the other two are there to check one
// way against the other. Term by term costs time in proportion to N.
enum class ExactSumMethod { Chosen, TermByTerm, Expansion };

// S_N for N >= 1 terms; none below. It is worked out to 160 bits (48 digits), the expansion cut
// below what they hold, and rounded from there to each field's form. Calling it again with the
// same N, or a larger N below kExpansionTerms, reuses the work of the call before (per thread).
std::optional<ExactSum> exactPartialSum(qint64 terms, ExactSumMethod method = ExactSumMethod::Chosen);

// S_N of a state with that tier (N = termsSummed(tier)); none for a tier that is not a partial
// sum's (even or below 1).
std::optional<ExactSum> exactSumAtTier(qint64 tier);

// value - S_N, rounded once from the exact difference, so that it is right to the last bit even
// where it is a tiny fraction of S_N: the rounding drift of a running double sum after N terms.
// None for N below 1 or a value that is not finite.
std::optional<double> roundingDrift(double value, qint64 terms);

// The size of the first term of the expansion left out, relative to S_N, where S_N comes from the
// expansion (N >= kExpansionTerms): the terms fall steeply there, so the truncation error is of
// that size. 0 where S_N is added term by term, none for N below 1.
std::optional<double> expansionTruncationBound(qint64 terms);

} // namespace zirvo
