// SPDX-License-Identifier: MIT
#pragma once
// The series from "4" at tier 1, worked out apart from the program, to check its runs by where the
// plain pass cannot go in a test's time: nothing here comes from src/.
//
// Up to denominators of 2^29 it is the plain pass as written. From there, with the quarter sum in
// [1/2, 1), a term moves the sum by a whole number of units of 2^-53: the quotient 2^53 / a rounded
// to the nearest integer, d = floor((2^54 + a) / (2a)), except where 2^53 / a is exactly half way
// (the divisors of 2^54 - 1 and 2^54 + 1, found here by trial division), which the plain pass's
// double arithmetic makes. A run of equal d alternates its signs, so it moves the sum by d once if
// its length is odd and not at all if even; the runs are walked one by one, each by its two
// integer divisions. From 2^54 - 1 on, the denominator rounds to 2^54 or more and the plain pass
// goes on.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zirvo::test {

class SeriesReference {
public:
    std::int64_t tier() const { return m_tier; }
    double value() const { return m_value; }

    // The plain pass's state at `tier`, which is this tier plus a multiple of 4.
    void advanceTo(std::int64_t tier)
    {
        while (m_tier < tier && m_tier + 4 < kRunsFrom)
            plainPass();
        if (m_tier < tier && m_tier + 4 <= kLastRun) {
            const std::int64_t last = std::min(tier, kLastRun - (kLastRun - m_tier) % 4);
            byRuns(last);
        }
        while (m_tier < tier)
            plainPass();
    }

    // The denominators below 2^53 at which 2^53 / a is half way as a double, checked one by one.
    static const std::vector<std::int64_t> &halfway()
    {
        static const std::vector<std::int64_t> list = [] {
            std::vector<std::int64_t> found;
            const std::uint64_t products[] = {(std::uint64_t(1) << 54) - 1, (std::uint64_t(1) << 54) + 1};
            for (const std::uint64_t m : products) {
                for (std::uint64_t p = 3; p * p <= m; p += 2) {
                    if (m % p != 0)
                        continue;
                    for (const std::uint64_t d : {p, m / p})
                        if (d < (std::uint64_t(1) << 53))
                            found.push_back(std::int64_t(d));
                }
            }
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
            // Kept only if the double quotient is half way indeed.
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [](std::int64_t a) {
                                           const double x = 0x1p53 / double(a);
                                           return x - double(std::int64_t(x)) != 0.5;
                                       }),
                        found.end());
            return found;
        }();
        return list;
    }

private:
    static constexpr std::int64_t kRunsFrom = std::int64_t(1) << 29;
    static constexpr std::int64_t kLastRun = (std::int64_t(1) << 54) - 3;

    void plainPass()
    {
        double s = m_value / 4;
        m_tier += 2;
        s = s - 1.0 / static_cast<double>(m_tier);
        m_tier += 2;
        s = s + 1.0 / static_cast<double>(m_tier);
        m_value = s * 4;
    }

    // Up to `last`, the last denominator, by runs.
    void byRuns(std::int64_t last)
    {
        // Exact: the quarter sum is a multiple of 2^-53 in [1/2, 1).
        std::int64_t units = static_cast<std::int64_t>(m_value / 4 * 0x1p53);
        const std::vector<std::int64_t> &half = halfway();
        std::int64_t a = m_tier + 2;
        bool minus = true;
        while (a <= last) {
            const auto h = std::lower_bound(half.begin(), half.end(), a);
            if (h != half.end() && *h == a) {
                const double x = double(units) * 0x1p-53;
                const double r = 1.0 / double(a);
                units = static_cast<std::int64_t>((minus ? x - r : x + r) * 0x1p53);
                minus = !minus;
                a += 2;
                continue;
            }
            const std::uint64_t two54 = std::uint64_t(1) << 54;
            const std::int64_t d = std::int64_t((two54 + std::uint64_t(a)) / (2 * std::uint64_t(a)));
            std::int64_t end = std::int64_t(two54 / std::uint64_t(2 * d - 1)); // the last with this d
            if ((end - a) % 2 != 0)
                --end;
            end = std::min(end, last);
            if (h != half.end())
                end = std::min(end, *h - 2);
            const std::int64_t count = (end - a) / 2 + 1;
            if (count % 2 != 0) {
                units += minus ? -d : d;
                minus = !minus;
            }
            a = end + 2;
        }
        m_tier = last;
        m_value = double(units) * 0x1p-53 * 4;
    }

    std::int64_t m_tier = 1;
    double m_value = 4;
};

} // namespace zirvo::test
