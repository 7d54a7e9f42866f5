// SPDX-License-Identifier: MIT
#pragma once
// How fast the partial sums close in on pi: their error, the decimals that agree with pi's, an
// estimate corrected by the Euler-Boole expansion of the sums, a rate of steps, and the samples of
// a whole run, a bounded series of points for a log-log chart.

#include "engine/terms.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace zirvo {

// Pi split in two doubles: the nearest double and what it leaves over. The error of a sum is
// taken against both, so it never reads 0 where the sum merely equals the nearest double.
inline constexpr double kPi = 3.14159265358979323846264338327950288;
inline constexpr double kPiLow = 1.2246467991473532e-16;

// |value - pi|; NaN for a non-finite value.
double piError(double value);

// How many digits after the point of the value's shortest decimal form agree with pi's (3.14159
// gives 5, 3.1416 gives 3, 4 gives 0). None for a negative or non-finite value.
std::optional<int> matchingDecimals(double value);
// The same for a decimal text ("3.1415..." of any length): none for an empty or negative one, 0
// for one that does not start "3.".
std::optional<int> matchingDecimalsOfText(std::string_view text);

// The sum of M terms corrected by the first four terms of its asymptotic expansion:
// S + (-1)^M * 2 * (E0 / (2M) + E2 / (2M)^3 + E4 / (2M)^5 + E6 / (2M)^7), with the Euler numbers
// 1, -1, 5, -61. None for a tier that is not a partial sum's or a non-finite sum.
std::optional<double> correctedEstimate(double sum, qint64 tier);

// Steps per second over the last second of samples of the tier (a step adds 4 to it).
class StepRate {
public:
    void add(double seconds, qint64 tier);
    void clear() { m_samples.clear(); }
    // None until two samples at least a moment apart have been seen.
    std::optional<double> perSecond() const;

private:
    struct Sample {
        double seconds;
        qint64 tier;
    };
    std::deque<Sample> m_samples;
};

// Points in growing order of one of their members, x, kept for a logarithmic x axis: never more
// than the capacity however many are added. The last point added is always the last point kept;
// when full it keeps points evenly spaced along log x at half its capacity, and new points keep
// that spacing. X is a pointer to that member (a positive number).
template <typename Point, auto X> class LogSpacedPoints {
public:
    explicit LogSpacedPoints(int capacity) : m_capacity(std::max(capacity, 4))
    {
        m_points.reserve(std::size_t(m_capacity) + 1);
    }

    // A point with an x below the last one's starts the series over; one with the same x takes the
    // last one's place.
    void add(const Point &p)
    {
        if (!m_points.empty()) {
            Point &last = m_points.back();
            if (p.*X < last.*X) {
                clear();
            } else if (p.*X == last.*X) {
                if (!(last == p)) {
                    last = p;
                    ++m_revision;
                }
                return;
            }
        }
        ++m_revision;
        const std::size_t n = m_points.size();
        // The last point is the live end of the line: it moves on until it is far enough from the
        // point before it, and only then stays.
        if (n >= 2 && logX(m_points[n - 1]) - logX(m_points[n - 2]) < m_gap) {
            m_points.back() = p;
            return;
        }
        m_points.push_back(p);
        if (m_points.size() > std::size_t(m_capacity))
            thin();
    }

    void clear()
    {
        m_points.clear();
        m_gap = 0.0;
        ++m_revision;
    }

    const std::vector<Point> &points() const { return m_points; }
    int capacity() const { return m_capacity; }
    // Bumped whenever the points change, so a chart redraws only when there is something new.
    std::uint64_t revision() const { return m_revision; }

private:
    static double logX(const Point &p) { return std::log10(static_cast<double>(p.*X)); }

    void thin()
    {
        // Even spacing along the log axis: half the capacity over the whole span, so the series has
        // room to grow again before the next thinning.
        const double first = logX(m_points.front());
        const double span = logX(m_points.back()) - first;
        m_gap = std::max(m_gap, span / (m_capacity / 2));
        const Point last = m_points.back();
        std::size_t kept = 1;
        double keptAt = first;
        for (std::size_t i = 1; i + 1 < m_points.size(); ++i) {
            const double at = logX(m_points[i]);
            if (at - keptAt >= m_gap) {
                m_points[kept++] = m_points[i];
                keptAt = at;
            }
        }
        m_points.resize(kept);
        m_points.push_back(last);
    }

    int m_capacity;
    std::vector<Point> m_points;
    double m_gap = 0.0; // the least log10 step between the two last points before a new one is kept
    std::uint64_t m_revision = 0;
};

// One sample of a run for the Convergence chart: the state's terms and value, and what the exact
// partial sum S_N makes of them, worked out once when the sample is taken.
struct RunSample {
    qint64 terms = 0;
    double value = 0.0;
    // The value is the running sum of a calculation that started afresh, so its distance from
    // S_N is the rounding drift of the double arithmetic; a loaded value has no such meaning.
    bool fromStart = false;
    double seriesError = 0.0;    // |S_N - pi|: the error of the series itself
    std::optional<double> drift; // value - S_N, for a value from a fresh start only

    // The derived fields follow from the others.
    friend bool operator==(const RunSample &a, const RunSample &b)
    {
        return a.terms == b.terms && a.value == b.value && a.fromStart == b.fromStart;
    }
};

// The samples of a whole run, log-spaced in terms, at most the capacity of them.
class RunSamples {
public:
    explicit RunSamples(int capacity = 2000) : m_samples(capacity) {}

    // A sample of the state; none for a tier that is not a partial sum's or a value that is not
    // finite. Fewer terms than the last sample start the samples over (the state was replaced).
    void add(qint64 tier, double value, bool fromStart);
    // A sample whose exact figures were worked out before, as it is.
    void add(const RunSample &sample) { m_samples.add(sample); }
    // Start Over, a load: the run the samples were of is gone.
    void clear() { m_samples.clear(); }

    const std::vector<RunSample> &samples() const { return m_samples.points(); }
    int capacity() const { return m_samples.capacity(); }
    std::uint64_t revision() const { return m_samples.revision(); }

private:
    LogSpacedPoints<RunSample, &RunSample::terms> m_samples;
};

} // namespace zirvo
