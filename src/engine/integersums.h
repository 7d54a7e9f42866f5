// SPDX-License-Identifier: MIT
#pragma once
// The series' passes as sums of integers, bit for bit what the plain pass makes.
//
// Why it holds. A pass takes the quarter sum q = value / 4 (exact), rounds q − r(a) and then
// (q − r(a)) + r(a + 2), where r(a) = fl(1 / a), and multiplies by 4 (exact). Let every value a
// pass meets lie in [1/2, 1): there the doubles are the multiples of 2^-53, so q = Q · 2^-53 for
// an integer Q. With X(a) = r(a) · 2^53 = fl(2^53 / a) (a power of two scales exactly), the exact
// result of q − r(a) is (Q − X(a)) · 2^-53, which lies in [1/2, 1) too when the rounded result is
// at least 2^-53 inside it, so it rounds to the nearest multiple of 2^-53: Q − X(a) rounded to the
// nearest integer. That integer is Q − D(a) with D(a) the nearest integer to X(a), whatever Q is,
// except where X(a) is exactly half way between two integers, when round-half-even looks at Q's
// last bit. The addition is the same with the sign turned. So a pass moves Q by D(a + 2) − D(a),
// and passes are sums of integers, which may be added in any order.
//
// The halfway cases: r(a) = m · 2^-(k+53) with a in [2^k, 2^(k+1)) and m the nearest integer to
// 2^(k+53) / a; X(a) = m · 2^-k is half way exactly when m = 2^(k-1) · o with o odd. Then
// |2^54 − o · a| ≤ a / 2^k < 2, and it is odd, so o · a = 2^54 ± 1: a divides 2^54 − 1 or
// 2^54 + 1. Those 220 odd denominators below 2^53 are made one by one, by the double arithmetic.
// Everywhere else the real 2^53 / a is not half way either (a odd cannot divide 2^54), and
// rounding to a double cannot carry it across the half-way point, which is a double itself; so
// D(a) = floor(2^53 / a + 1/2) = floor((2^54 + a) / (2a)).
//
// Where it holds for good. D(a) does not grow as a grows (the halfway D lies between its
// neighbours), so from Q every later running value lies between Q − D(tier + 2) and Q, as the
// partial sums of an alternating series with falling terms do. When Q − D(tier + 2) ≥ 2^52 + 1
// and Q ≤ 2^53 − 1, every exact result is within half a unit of a value in that range and so in
// [2^52, 2^53): the reasoning above holds for every later pass.
//
// Past 2^53. The tier stays exact in 64 bits, but the pass divides by the denominator rounded to a
// double, fl(a), an even number. Up to a = 2^54 − 3, fl(a) is at most 2^54 − 4, so X(a) =
// fl(2^53 / fl(a)) lies in (1/2, 1]: the term moves Q by exactly 1, which is D(a) by the formula
// below too, and the two terms of a pass cancel. From a ≈ 6.0 · 10^15 (2^54 / 3) on, D is 1 anyway.
// At 2^54 − 1 and 2^54 + 1, fl(a) is 2^54 and X(a) is 1/2: round-half-even moves an odd Q by one
// and leaves an even Q. Those and everything later are the plain pass's; from the next
// denominator on, 1 / a is less than half a unit and no pass changes the value (engine/runend.h).

#include <cstdint>
#include <vector>

namespace zirvo {

inline constexpr std::int64_t kIntegerSumsLimit = std::int64_t(1) << 53; // every denominator a double
// The last denominator the sums take: the next, 2^54 − 1, is half a unit.
inline constexpr std::int64_t kIntegerSumsLast = (std::int64_t(1) << 54) - 3;
// Where the jump goes by runs rather than term by term: below, D falls at nearly every term and a
// division a term is the least; above, the runs grow as a² / 2^54 and a division a run is.
inline constexpr std::int64_t kRunsFrom = std::int64_t(1) << 27;

// The odd denominators 3 ≤ a < 2^53 at which fl(2^53 / a) is half way: the divisors of
// 2^54 − 1 and 2^54 + 1, in order.
const std::vector<std::int64_t> &halfwayDenominators();
bool isHalfwayDenominator(std::int64_t a);
// The first halfway denominator at or above a, or kIntegerSumsLimit.
std::int64_t nextHalfwayDenominator(std::int64_t a);

// D(a), for odd 3 ≤ a ≤ kIntegerSumsLast that is not halfway: how far r(a) moves the quarter sum,
// in 2^-53.
inline std::int64_t termUnits(std::int64_t a)
{
    return static_cast<std::int64_t>(((std::uint64_t(1) << 54) + std::uint64_t(a)) / (2 * std::uint64_t(a)));
}

// The quarter sum value / 4 in units of 2^-53, an integer where integerSumsHold, and back: both
// exact (powers of two).
inline std::int64_t quarterUnits(double value)
{
    return static_cast<std::int64_t>(value / 4 * 0x1p53);
}
inline double valueOfUnits(std::int64_t q)
{
    return static_cast<double>(q) * 0x1p-53 * 4;
}

// Whether every pass from this state on, while its denominators stay at most kIntegerSumsLast, is
// the integer sum above: an odd tier of at least 1, the quarter sum in [1/2, 1) with the room the
// proof asks, and a whole pass left.
bool integerSumsHold(std::int64_t tier, double value);

// How much n passes from tier lower the quarter sum, in units of 2^-53: the sum over the passes
// of D(a) − D(a + 2), a = tier + 2, tier + 6, ... No halfway denominator may be among them and
// the last, tier + 4n, must be below 2^53. Term by term, with the divisions four at a time where
// the CPU has AVX2 and avx2 is asked.
std::int64_t passUnits(std::int64_t tier, std::int64_t n, bool avx2);

// The state that n plain passes reach from (tier, value), at once: runs of equal D(a) are summed
// without visiting each term, the halfway denominators made one by one. For a state where
// integerSumsHold and n passes whose denominators stay at most kIntegerSumsLast; otherwise false,
// and nothing changes. On one core, in about jumpWork(tier, n) divisions.
bool jumpPasses(std::int64_t &tier, double &value, std::int64_t n);
// The same with the divisions four at a time (AVX2) or in portable code.
bool jumpPasses(std::int64_t &tier, double &value, std::int64_t n, bool avx2);

// About how many divisions jumpPasses makes for n passes from tier: the head's terms and one for
// each value D takes above kRunsFrom.
std::int64_t jumpWork(std::int64_t tier, std::int64_t n);
// The passes from tier (at least 1) that jumpPasses makes in about `work` divisions, as far as the
// sums reach; 0 where no whole pass is left to them.
std::int64_t passesForWork(std::int64_t tier, std::int64_t work);

} // namespace zirvo
