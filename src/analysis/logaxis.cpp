// SPDX-License-Identifier: MIT
#include "analysis/logaxis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zirvo {

namespace {

using Ticks = std::vector<LogAxisTick>;

// The share of the axis (on the log scale) the data must keep for a set of ticks to be chosen.
constexpr double kLeastShare = 0.5;
// The narrowest span, relative to its values, that an axis shows.
constexpr double kNarrowest = 1e-6;
// Beyond these exponents no tick is made: their values would leave the doubles.
constexpr int kLeastExponent = -308;
constexpr int kMostExponent = 308;

// The tick c * 10^e (c a positive whole number). Its label is written from the digits, never from
// a rounded double, and its value is what the label reads as, so the two always agree.
LogAxisTick tick(std::int64_t c, int e)
{
    while (c % 10 == 0) {
        c /= 10;
        ++e;
    }
    const std::string digits = std::to_string(c);
    const int n = int(digits.size());
    const int lead = e + n - 1; // the exponent of the first digit
    std::string text;
    if (lead >= -3 && lead <= 3) {
        if (e >= 0)
            text = digits + std::string(std::size_t(e), '0');
        else if (n + e > 0)
            text = digits.substr(0, std::size_t(n + e)) + '.' + digits.substr(std::size_t(n + e));
        else
            text = "0." + std::string(std::size_t(-(n + e)), '0') + digits;
    } else {
        text = digits.substr(0, 1);
        if (n > 1)
            text += '.' + digits.substr(1);
        text += 'e' + std::to_string(lead);
    }
    const QString label = QString::fromLatin1(text.data(), qsizetype(text.size()));
    return {label.toDouble(), label}; // QString reads numbers as the C locale does
}

double powerOfTen(int e)
{
    return tick(1, e).value;
}

// Rounding down and up in whole numbers, for negative exponents too.
int floorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

int ceilDiv(int a, int b)
{
    return -floorDiv(-a, b);
}

// What the span from lo to hi keeps of the range from the first tick to the last, on the log scale.
double share(double lo, double hi, const Ticks &ticks)
{
    const double from = std::min(ticks.front().value, lo);
    const double to = std::max(ticks.back().value, hi);
    return (std::log(hi) - std::log(lo)) / (std::log(to) - std::log(from));
}

// Ticks that stay among the doubles' normal numbers.
void keepInRange(Ticks &ticks)
{
    ticks.erase(
        std::remove_if(ticks.begin(), ticks.end(),
                       [](const LogAxisTick &t) { return !(t.value >= kLogAxisLeast && t.value <= kLogAxisMost); }),
        ticks.end());
}

// Powers of ten every `step` decades, from the last at or below lo to the first at or above hi
// (as far as the doubles' normal range allows): the finest step with no more than `most` of them.
Ticks decades(int eLo, int eHi, int most)
{
    for (int step = 1;; step *= 10) {
        for (const int s : {step, 2 * step, 5 * step}) {
            const int kLo = std::max(floorDiv(eLo, s), ceilDiv(kLeastExponent + 1, s));
            const int kHi = std::min(ceilDiv(eHi, s), floorDiv(kMostExponent, s));
            if (kHi - kLo + 1 <= most || s >= 1000) {
                Ticks ticks;
                for (int k = kLo; k <= kHi; ++k)
                    ticks.push_back(tick(1, k * s));
                keepInRange(ticks);
                return ticks;
            }
        }
    }
}

// The mantissas times the powers of ten, the i-th being mantissas[i mod K] * 10^(i div K), from the
// last at or below lo to the first at or above hi.
Ticks mantissaTicks(double lo, double hi, int eLo, int eHi, const std::vector<int> &mantissas)
{
    const int k = int(mantissas.size());
    auto at = [&](int i) {
        const int e = floorDiv(i, k);
        return tick(mantissas[std::size_t(i - k * e)], e);
    };
    int iLo = k * eLo;
    while (at(iLo + 1).value <= lo)
        ++iLo;
    int iHi = k * eHi;
    while (at(iHi - 1).value >= hi)
        --iHi;
    Ticks ticks;
    for (int i = iLo; i <= iHi; ++i) {
        if (i >= k * kLeastExponent && i < k * (kMostExponent + 1))
            ticks.push_back(at(i));
    }
    keepInRange(ticks);
    return ticks;
}

// Multiples of m * 10^j from the last at or below lo to the first at or above hi; none when that
// would take 0 or more than `most` ticks, or a step too fine for whole-number multiples.
Ticks evenSteps(double lo, double hi, int m, int j, int most)
{
    const double step = double(m) * std::pow(10.0, j);
    if (!(hi / step <= 1e15))
        return {};
    // First guesses in doubles, put right against the ticks' own values.
    auto n = std::int64_t(std::floor(lo / step));
    if (n < 1)
        return {};
    while (n > 1 && tick(n * m, j).value > lo)
        --n;
    while (tick((n + 1) * m, j).value <= lo)
        ++n;
    if (tick(n * m, j).value > lo)
        return {}; // the tick below lo would be 0
    auto nHi = std::max(n + 1, std::int64_t(std::ceil(hi / step)));
    while (nHi - 1 > n && tick((nHi - 1) * m, j).value >= hi)
        --nHi;
    while (tick(nHi * m, j).value < hi)
        ++nHi;
    if (nHi - n + 1 > most)
        return {};
    Ticks ticks;
    for (std::int64_t k = n; k <= nHi; ++k)
        ticks.push_back(tick(k * m, j));
    keepInRange(ticks);
    return ticks;
}

// The smallest e with lo < 10^(e+1), so that 10^e <= lo, and the smallest e with 10^e >= hi:
// log10 guesses them, the ticks' values settle them.
int exponentAtOrBelow(double v)
{
    int e = int(std::floor(std::log10(v)));
    while (e > kLeastExponent && powerOfTen(e) > v)
        --e;
    while (e < kMostExponent && powerOfTen(e + 1) <= v)
        ++e;
    return e;
}

int exponentAtOrAbove(double v)
{
    int e = int(std::ceil(std::log10(v)));
    while (e < kMostExponent && powerOfTen(e) < v)
        ++e;
    while (e > kLeastExponent && powerOfTen(e - 1) >= v)
        --e;
    return e;
}

} // namespace

LogAxis logAxis(double lo, double hi, int mostTicks)
{
    const int most = std::max(mostTicks, 5);
    auto usable = [](double v) { return v > 0 && std::isfinite(v); };
    if (!usable(lo) && !usable(hi)) {
        lo = 1;
        hi = 10;
    } else if (!usable(lo)) {
        lo = hi;
    } else if (!usable(hi)) {
        hi = lo;
    }
    if (lo > hi)
        std::swap(lo, hi);
    lo = std::clamp(lo, kLogAxisLeast, kLogAxisMost);
    hi = std::clamp(hi, kLogAxisLeast, kLogAxisMost);
    if (hi - lo < kNarrowest * hi) {
        const double mid = lo + (hi - lo) / 2;
        lo = std::max(mid * (1 - kNarrowest / 2), kLogAxisLeast);
        hi = std::min(mid * (1 + kNarrowest / 2), kLogAxisMost);
    }
    const int eLo = exponentAtOrBelow(lo);
    const int eHi = exponentAtOrAbove(hi);

    auto fits = [&](const Ticks &t) { return int(t.size()) >= 3 && int(t.size()) <= most; };
    auto readable = [&](const Ticks &t) { return fits(t) && share(lo, hi, t) >= kLeastShare; };

    Ticks chosen;
    const Ticks powers = decades(eLo, eHi, most);
    const Ticks ones = mantissaTicks(lo, hi, eLo, eHi, {1, 2, 5});
    // Coarser than 1, 2, 5 for a budget too small for those over a decade or two.
    const Ticks threes = mantissaTicks(lo, hi, eLo, eHi, {1, 3});
    // Over a decade or so the powers of ten alone are too far apart while 1, 2, 5 still have room;
    // within one they never do.
    const bool overDecades = hi > 31.6 * lo;
    const bool overADecade = hi > 10 * lo;
    if (overDecades && readable(powers)) {
        chosen = powers;
    } else if (readable(ones)) {
        chosen = ones;
    } else if (overADecade && readable(powers)) {
        chosen = powers;
    } else if (overADecade && readable(threes)) {
        chosen = threes;
    } else {
        // A sliver of a decade: even steps, from as coarse as the span allows to ever finer, the
        // first that leaves the data half of the axis, else the first with room for its ticks.
        Ticks roomy;
        for (int j = eHi; j >= eLo - 10 && chosen.empty(); --j) {
            for (const int m : {5, 2, 1}) {
                Ticks t = evenSteps(lo, hi, m, j, most);
                if (readable(t)) {
                    chosen = std::move(t);
                    break;
                }
                if (roomy.empty() && fits(t))
                    roomy = std::move(t);
            }
        }
        if (chosen.empty())
            chosen = !roomy.empty() ? roomy : fits(ones) || !overADecade ? ones : fits(threes) ? threes : powers;
    }

    LogAxis axis;
    axis.ticks = std::move(chosen);
    axis.from = axis.ticks.empty() ? lo : std::min(axis.ticks.front().value, lo);
    axis.to = axis.ticks.empty() ? hi : std::max(axis.ticks.back().value, hi);
    return axis;
}

} // namespace zirvo
