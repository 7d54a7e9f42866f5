#pragma once
// How fast the partial sums close in on pi: their error, the decimals that agree with pi's, an
// estimate corrected by the Euler-Boole expansion of the sums, a rate of steps and a bounded
// series of (terms, error) points for a log-log chart.

#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <optional>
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

// The number of terms a state with that tier has summed, (tier + 1) / 2; none when the tier is
// not that of a partial sum (even or below 1).
std::optional<qint64> termsSummed(qint64 tier);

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

// Points with growing x for a logarithmic x axis, never more than the capacity however many are
// added. The last point added is always the last point kept; when the series is full it keeps
// points evenly spaced along log x at half its capacity, and new points keep that spacing.
class ThinnedSeries {
public:
    struct Point {
        double x;
        double y;
    };

    explicit ThinnedSeries(int capacity = 2000);

    // x and y must be positive and finite (others are ignored). An x below the last one starts the
    // series over; the same x replaces the last y.
    void add(double x, double y);
    void clear();

    const std::vector<Point> &points() const { return m_points; }
    int capacity() const { return m_capacity; }
    // Bumped whenever the points change, so a chart redraws only when there is something new.
    std::uint64_t revision() const { return m_revision; }

private:
    void thin();

    int m_capacity;
    std::vector<Point> m_points;
    double m_gap = 0.0; // the least log10 step between the two last points before a new one is kept
    std::uint64_t m_revision = 0;
};

} // namespace zirvo
