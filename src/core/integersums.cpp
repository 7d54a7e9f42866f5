#include "core/integersums.h"

#include "core/fastloop.h"
#include "core/sharedsums.h"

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
    const __m256d scale = _mm256_set1_pd(0x1p53);
    const __m256d shift = _mm256_set1_pd(0x1p52);
    const __m256d sixteen = _mm256_set1_pd(16);
    const double a0 = static_cast<double>(tier) + 2;
    __m256d minus = _mm256_setr_pd(a0, a0 + 4, a0 + 8, a0 + 12);
    __m256d plus = _mm256_add_pd(minus, _mm256_set1_pd(2));
    __m256i sum = _mm256_setzero_si256();
    std::int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // As in the portable loop, the bits' difference is the integers'.
        const __m256i dm = _mm256_castpd_si256(_mm256_add_pd(_mm256_div_pd(scale, minus), shift));
        const __m256i dp = _mm256_castpd_si256(_mm256_add_pd(_mm256_div_pd(scale, plus), shift));
        sum = _mm256_add_epi64(sum, _mm256_sub_epi64(dm, dp));
        minus = _mm256_add_pd(minus, sixteen);
        plus = _mm256_add_pd(plus, sixteen);
    }
    alignas(32) std::int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), sum);
    std::int64_t total = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    if (i < n)
        total += scalarPassUnits(tier + 4 * i, n - i);
    return total;
}
#endif

// How Q changes over `terms` odd denominators from a (a minus first where minusFirst, the signs
// alternating), none of them halfway: by runs of equal D where the runs are long, term by term
// below.
std::int64_t signedUnits(std::int64_t a, std::int64_t terms, bool minusFirst, bool avx2)
{
    // Below this, D falls at nearly every term and a division per term costs less than two per
    // run; above it the runs grow as a² / 2^54.
    constexpr std::int64_t kRunsFrom = std::int64_t(1) << 29;
    std::int64_t change = 0;
    if (!minusFirst && terms > 0 && a < kRunsFrom) {
        change += termUnits(a);
        a += 2;
        --terms;
        minusFirst = true;
    }
    if (minusFirst && a < kRunsFrom) {
        const std::int64_t pairs = std::min(terms / 2, (kRunsFrom - a + 3) / 4);
        if (pairs > 0) {
            change -= sharedPassUnits(a - 2, pairs, avx2);
            a += 4 * pairs;
            terms -= 2 * pairs;
        }
    }
    while (terms > 0) {
        const std::int64_t d = termUnits(a);
        // D(a') ≥ d exactly while (2d − 1) · a' ≤ 2^54: the run's last denominator, of a's parity.
        const auto bound = static_cast<std::int64_t>((std::uint64_t(1) << 54) / std::uint64_t(2 * d - 1));
        std::int64_t last = std::min(bound, a + 2 * (terms - 1));
        last -= (last - a) % 2;
        const std::int64_t count = (last - a) / 2 + 1;
        if (count % 2 != 0) { // an even run adds as much as it takes
            change += minusFirst ? -d : d;
            minusFirst = !minusFirst;
        }
        a = last + 2;
        terms -= count;
    }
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
    if (tier < 1 || tier % 2 == 0 || tier > kIntegerSumsLimit - 5) // no pass below 2^53 left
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
    if (n < 0 || !integerSumsHold(tier, value))
        return false;
    if (n == 0)
        return true;
    if (n > (kIntegerSumsLimit - 1 - tier) / 4)
        return false;
    const bool avx2 = cpuHasAvx2();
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

} // namespace zirvo
