// SPDX-License-Identifier: MIT
#include "engine/integersums.h"

#include "engine/cpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zirvo {

namespace {

constexpr std::int64_t kLow = (std::int64_t(1) << 52) + 1;  // the least Q the proof allows
constexpr std::int64_t kHigh = (std::int64_t(1) << 53) - 1; // the greatest

std::vector<std::int64_t> makeHalfway()
{
    struct Factor {
        std::uint64_t prime;
        int power;
    };
    // 2^54 − 1 and 2^54 + 1, as the divisors are made from them; checked below.
    const Factor minus[] = {{3, 4}, {7, 1}, {19, 1}, {73, 1}, {87211, 1}, {262657, 1}};
    const Factor plus[] = {{5, 1}, {13, 1}, {37, 1}, {109, 1}, {246241, 1}, {279073, 1}};
    std::vector<std::int64_t> all;
    auto divisors = [&](const Factor *f, int count, std::uint64_t product) {
        std::vector<std::uint64_t> ds{1};
        std::uint64_t check = 1;
        for (int i = 0; i < count; ++i) {
            const std::size_t had = ds.size();
            std::uint64_t p = 1;
            for (int e = 1; e <= f[i].power; ++e) {
                p *= f[i].prime;
                check *= f[i].prime;
                for (std::size_t j = 0; j < had; ++j)
                    ds.push_back(ds[j] * p);
            }
        }
        if (check != product) // a wrong factor would make a wrong list: take none
            return;
        for (std::uint64_t d : ds)
            if (d >= 3 && d < std::uint64_t(kIntegerSumsLimit))
                all.push_back(std::int64_t(d));
    };
    divisors(minus, 6, (std::uint64_t(1) << 54) - 1);
    divisors(plus, 6, (std::uint64_t(1) << 54) + 1);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// The nearest integer to a double in [0, 2^52): adding 2^52 leaves it in the units place, rounded
// to nearest (the halfway ones never come here).
inline std::int64_t nearest(double x)
{
    const double shifted = x + 0x1p52;
    std::int64_t bits, base;
    const double two52 = 0x1p52;
    std::memcpy(&bits, &shifted, sizeof bits);
    std::memcpy(&base, &two52, sizeof base);
    return bits - base;
}

std::int64_t scalarPassUnits(std::int64_t tier, std::int64_t n)
{
    double a = static_cast<double>(tier) + 2; // exact: below 2^53
    std::int64_t total = 0;
    std::int64_t i = 0;
    // Two passes a turn in two-lane vectors (SSE2 on x86-64, NEON on arm64): the divisions of
    // both go to one instruction. Both shifted quotients are in [2^52, 2^53), with one exponent,
    // so the difference of their bits is the difference of the integers.
    using Doubles = double __attribute__((vector_size(16)));
    using Integers = std::int64_t __attribute__((vector_size(16)));
    const Doubles scale = {0x1p53, 0x1p53};
    const Doubles shift = {0x1p52, 0x1p52};
    Doubles minus = {a, a + 4};
    Doubles plus = {a + 2, a + 6};
    Integers sum = {0, 0};
    for (; i + 2 <= n; i += 2) {
        const Doubles dm = scale / minus + shift;
        const Doubles dp = scale / plus + shift;
        Integers bm, bp;
        std::memcpy(&bm, &dm, sizeof bm);
        std::memcpy(&bp, &dp, sizeof bp);
        sum += bm - bp;
        minus += 8;
        plus += 8;
    }
    total = sum[0] + sum[1];
    if (i < n) {
        a += 4 * double(i);
        total += nearest(0x1p53 / a) - nearest(0x1p53 / (a + 2));
    }
    return total;
}

#if defined(__x86_64__)
// Four passes a turn: the subtracted denominators in one vector, the added ones in another.
__attribute__((target("avx2"))) std::int64_t avx2PassUnits(std::int64_t tier, std::int64_t n)
{
    // The last ninth of the passes goes to the integer divider, a term each turn beside the
    // vector's two divisions: the two dividers work at once, and the vector's pace is kept.
    const std::int64_t byIntegers = n / 9;
    const std::int64_t byVectors = n - byIntegers;
    std::int64_t a = tier + 2 + 4 * byVectors; // the integer divider's next denominator
    const std::int64_t last = tier + 4 * n;
    std::int64_t integers = 0;
    bool minus = true;
    const __m256d scale = _mm256_set1_pd(0x1p53);
    const __m256d shift = _mm256_set1_pd(0x1p52);
    const __m256d sixteen = _mm256_set1_pd(16);
    const double a0 = static_cast<double>(tier) + 2;
    __m256d minusDenominators = _mm256_setr_pd(a0, a0 + 4, a0 + 8, a0 + 12);
    __m256d plusDenominators = _mm256_add_pd(minusDenominators, _mm256_set1_pd(2));
    __m256i sum = _mm256_setzero_si256();
    std::int64_t i = 0;
    for (; i + 4 <= byVectors; i += 4) {
        // As in the portable loop, the bits' difference is the integers'.
        const __m256i dm = _mm256_castpd_si256(_mm256_add_pd(_mm256_div_pd(scale, minusDenominators), shift));
        const __m256i dp = _mm256_castpd_si256(_mm256_add_pd(_mm256_div_pd(scale, plusDenominators), shift));
        sum = _mm256_add_epi64(sum, _mm256_sub_epi64(dm, dp));
        minusDenominators = _mm256_add_pd(minusDenominators, sixteen);
        plusDenominators = _mm256_add_pd(plusDenominators, sixteen);
        if (a <= last) {
            const std::int64_t d = termUnits(a);
            integers += minus ? d : -d;
            minus = !minus;
            a += 2;
        }
    }
    alignas(32) std::int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), sum);
    std::int64_t total = lanes[0] + lanes[1] + lanes[2] + lanes[3] + integers;
    if (i < byVectors)
        total += scalarPassUnits(tier + 4 * i, byVectors - i);
    for (; a <= last; a += 2, minus = !minus)
        total += minus ? termUnits(a) : -termUnits(a);
    return total;
}
#endif

// The last denominator of the run of D at least d: D(a) ≥ d exactly while (2d − 1) · a ≤ 2^54.
inline std::int64_t lastWithAtLeast(std::int64_t d)
{
    return static_cast<std::int64_t>((std::uint64_t(1) << 54) / std::uint64_t(2 * d - 1));
}

// How many of the odd k = first, first + 2, ..., `count` of them, 3 ≤ k < 2^53, have an odd D(k),
// by the double quotient: fl(2^53 / k) + 2^52 holds the nearest integer in its low bits (as in
// scalarPassUnits), which is D(k) except at a halfway k, where it is the even neighbour; those
// are put right one by one.
std::int64_t scalarOddUnits(std::int64_t first, std::int64_t count)
{
    using Doubles = double __attribute__((vector_size(16)));
    using Integers = std::int64_t __attribute__((vector_size(16)));
    const Doubles scale = {0x1p53, 0x1p53};
    const Doubles shift = {0x1p52, 0x1p52};
    const double k0 = static_cast<double>(first);
    Doubles k = {k0, k0 + 2};
    Integers odd = {0, 0};
    std::int64_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const Doubles shifted = scale / k + shift;
        Integers bits;
        std::memcpy(&bits, &shifted, sizeof bits);
        odd += bits & 1;
        k += 4;
    }
    std::int64_t total = odd[0] + odd[1];
    if (i < count)
        total += nearest(0x1p53 / (k0 + 2 * double(i))) & 1;
    return total;
}

#if defined(__x86_64__)
// The same four at a time, and beside them, every other turn, one more by the integer divider
// from the k after them: `exact` of them, counted by D(k) itself, halfway or not.
__attribute__((target("avx2"))) std::int64_t avx2OddUnits(std::int64_t first, std::int64_t count, std::int64_t exact)
{
    const __m256d scale = _mm256_set1_pd(0x1p53);
    const __m256d shift = _mm256_set1_pd(0x1p52);
    const __m256d eight = _mm256_set1_pd(8);
    const __m256i one = _mm256_set1_epi64x(1);
    const double k0 = static_cast<double>(first);
    __m256d k = _mm256_setr_pd(k0, k0 + 2, k0 + 4, k0 + 6);
    __m256i odd = _mm256_setzero_si256();
    std::int64_t ik = first + 2 * count; // the integer divider's next k
    const std::int64_t ikEnd = ik + 2 * exact;
    std::int64_t integers = 0;
    std::int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(_mm256_div_pd(scale, k), shift));
        odd = _mm256_add_epi64(odd, _mm256_and_si256(bits, one));
        k = _mm256_add_pd(k, eight);
        if ((i & 4) == 0 && ik < ikEnd) {
            integers += termUnits(ik) & 1;
            ik += 2;
        }
    }
    alignas(32) std::int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), odd);
    std::int64_t total = lanes[0] + lanes[1] + lanes[2] + lanes[3] + integers;
    if (i < count)
        total += scalarOddUnits(first + 2 * i, count - i);
    for (; ik < ikEnd; ik += 2)
        total += termUnits(ik) & 1;
    return total;
}
#endif

// How many d in [first, last] end their run at a denominator that is 1 mod 4. The run's last odd
// denominator is b = floor(2^54 / (2d − 1)) rounded down to odd, which is 1 mod 4 exactly when b
// mod 4 is 1 or 2, that is when floor((b + 1) / 2) = D(2d − 1) is odd.
std::int64_t runEndsAtOne(std::int64_t first, std::int64_t last, bool avx2)
{
    std::int64_t count = 0;
    if (first == 1) { // D(1) = 2^53, even; the quotient trick wants k ≥ 3
        ++first;
    }
    if (first > last)
        return count;
    const std::int64_t k0 = 2 * first - 1;
    const std::int64_t n = last - first + 1;
    // With AVX2 the last ninth by the integer divider beside the vectors, exactly.
    std::int64_t byQuotients = n;
#if defined(__x86_64__)
    if (avx2) {
        const std::int64_t exact = n / 9;
        byQuotients = n - exact;
        count += avx2OddUnits(k0, byQuotients, exact);
    } else {
        count += scalarOddUnits(k0, n);
    }
#else
    (void)avx2;
    count += scalarOddUnits(k0, n);
#endif
    // At a halfway k the double quotient took the even neighbour.
    const std::int64_t quotientsEnd = k0 + 2 * (byQuotients - 1);
    const auto &half = halfwayDenominators();
    for (auto it = std::lower_bound(half.begin(), half.end(), k0); it != half.end() && *it <= quotientsEnd; ++it)
        count += termUnits(*it) & 1;
    return count;
}

// How Q changes over the odd denominators first ≤ a ≤ last, none halfway: D(a) subtracted on
// first's class mod 4 where minusFirst (on the other class otherwise) and added on the other.
// By runs of equal D: a run's terms alternate, so it adds d · (s(lo) + s(hi)) / 2, s the signs of
// its ends; a run begins where the one of d + 1 ends, at the other sign, so summed by parts every
// inner run leaves only the sign of its last denominator, once:
//   2 · change = D(last) · s(last) + D(first) · s(first) + Σ s(end of the run of d), D(last) < d ≤ D(first).
// That is one division for each value D takes, whatever the runs' lengths.
std::int64_t runUnits(std::int64_t first, std::int64_t last, bool minusFirst, bool avx2)
{
    const std::int64_t dFirst = termUnits(first);
    const std::int64_t dLast = termUnits(last);
    const std::int64_t minusClass = (minusFirst ? first : first + 2) & 3;
    auto sign = [minusClass](std::int64_t a) -> std::int64_t { return (a & 3) == minusClass ? -1 : 1; };
    const std::int64_t inner = dFirst - dLast;
    const std::int64_t ones = inner > 0 ? runEndsAtOne(dLast + 1, dFirst, avx2) : 0;
    const std::int64_t innerSigns = minusClass == 1 ? inner - 2 * ones : 2 * ones - inner;
    return (dLast * sign(last) + dFirst * sign(first) + innerSigns) / 2;
}

// The same term by term, two terms a pass.
std::int64_t headUnits(std::int64_t a, std::int64_t terms, bool minusFirst, bool avx2)
{
    std::int64_t change = 0;
    if (!minusFirst && terms > 0) {
        change += termUnits(a);
        a += 2;
        --terms;
    }
    const std::int64_t pairs = terms / 2;
    if (pairs > 0)
        change -= passUnits(a - 2, pairs, avx2);
    if (terms % 2 != 0)
        change -= termUnits(a + 4 * pairs);
    return change;
}

// How Q changes over `terms` odd denominators from a, none halfway: term by term where D falls at
// nearly every term, by runs above.
std::int64_t signedUnits(std::int64_t a, std::int64_t terms, bool minusFirst, bool avx2)
{
    std::int64_t change = 0;
    if (a < kRunsFrom && terms > 0) {
        const std::int64_t head = std::min(terms, (kRunsFrom + 1 - a) / 2);
        change += headUnits(a, head, minusFirst, avx2);
        if (head % 2 != 0)
            minusFirst = !minusFirst;
        a += 2 * head;
        terms -= head;
    }
    if (terms > 0)
        change += runUnits(a, a + 2 * (terms - 1), minusFirst, avx2);
    return change;
}

} // namespace

const std::vector<std::int64_t> &halfwayDenominators()
{
    static const std::vector<std::int64_t> list = makeHalfway();
    return list;
}

bool isHalfwayDenominator(std::int64_t a)
{
    const auto &list = halfwayDenominators();
    return std::binary_search(list.begin(), list.end(), a);
}

std::int64_t nextHalfwayDenominator(std::int64_t a)
{
    const auto &list = halfwayDenominators();
    const auto it = std::lower_bound(list.begin(), list.end(), a);
    return it == list.end() ? kIntegerSumsLimit : *it;
}

bool integerSumsHold(std::int64_t tier, double value)
{
    if (tier < 1 || tier % 2 == 0 || tier > kIntegerSumsLast - 4) // no whole pass left
        return false;
    const double quarter = value / 4;
    if (!(quarter >= 0.5 && quarter < 1))
        return false;
    const std::int64_t q = quarterUnits(value);
    const std::int64_t a = tier + 2;
    // The halfway D is one of the two integers next to X(a); the larger is the safe bound.
    const std::int64_t d = isHalfwayDenominator(a) ? termUnits(a) + 1 : termUnits(a);
    return q <= kHigh && q - d >= kLow;
}

std::int64_t passUnits(std::int64_t tier, std::int64_t n, bool avx2)
{
#if defined(__x86_64__)
    if (avx2)
        return avx2PassUnits(tier, n);
#else
    (void)avx2;
#endif
    return scalarPassUnits(tier, n);
}

bool jumpPasses(std::int64_t &tier, double &value, std::int64_t n)
{
    return jumpPasses(tier, value, n, cpuHasAvx2());
}

bool jumpPasses(std::int64_t &tier, double &value, std::int64_t n, bool avx2)
{
    if (n < 0 || !integerSumsHold(tier, value))
        return false;
    if (n == 0)
        return true;
    if (n > (kIntegerSumsLast - tier) / 4)
        return false;
    std::int64_t q = quarterUnits(value);
    std::int64_t a = tier + 2;             // the next term's denominator
    const std::int64_t end = tier + 4 * n; // the last one
    bool minus = true;
    while (a <= end) {
        const std::int64_t next = nextHalfwayDenominator(a);
        const std::int64_t halfway = next < kIntegerSumsLimit ? next : end + 2; // odd, as a is
        const std::int64_t last = std::min(end, halfway - 2);
        if (last >= a) {
            const std::int64_t terms = (last - a) / 2 + 1;
            q += signedUnits(a, terms, minus, avx2);
            if (terms % 2 != 0)
                minus = !minus;
            a = last + 2;
        }
        if (a <= end && a == halfway) {
            // The double arithmetic itself: Q's last bit picks the rounding.
            const double r = 1.0 / static_cast<double>(a);
            const double x = valueOfUnits(q) / 4;
            q = quarterUnits((minus ? x - r : x + r) * 4);
            minus = !minus;
            a += 2;
        }
    }
    tier = end;
    value = valueOfUnits(q);
    return true;
}

std::int64_t jumpWork(std::int64_t tier, std::int64_t n)
{
    if (n <= 0)
        return 0;
    std::int64_t a = tier + 2;
    const std::int64_t last = tier + 4 * n;
    std::int64_t work = 0;
    if (a < kRunsFrom) {
        const std::int64_t head = std::min(last, kRunsFrom - 1);
        work += (head - a) / 2 + 1;
        a = head + 2;
    }
    if (a <= last)
        work += termUnits(a) - termUnits(last) + 1;
    return work;
}

std::int64_t passesForWork(std::int64_t tier, std::int64_t work)
{
    const std::int64_t most = (kIntegerSumsLast - tier) / 4;
    if (most <= 0)
        return 0;
    work = std::max<std::int64_t>(work, 2);
    std::int64_t a = tier + 2;
    if (a < kRunsFrom) {
        const std::int64_t head = (kRunsFrom + 1 - a) / 2; // the head's terms
        if (work < head)
            return std::min(most, work / 2);
        work -= head;
        a += 2 * head;
    }
    // Each value of D below D(a) costs one division: the runs down to D(a) − work.
    const std::int64_t d = termUnits(a) - work;
    const std::int64_t end = d <= 1 ? kIntegerSumsLast : lastWithAtLeast(d);
    return std::clamp<std::int64_t>((end - tier) / 4, 1, most);
}

} // namespace zirvo
