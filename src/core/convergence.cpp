#include "core/convergence.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zirvo {

namespace {

// More of pi's decimals than a double's shortest form can ever have.
constexpr char kPiDecimals[] = "14159265358979323846264338327950288419716939937510";

bool isPartialSumTier(qint64 tier)
{
    return tier >= 1 && tier % 2 != 0;
}

} // namespace

double piError(double value)
{
    if (!std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    // Near pi the first difference is exact, so the low part is not lost in it.
    return std::fabs((value - kPi) - kPiLow);
}

std::optional<int> matchingDecimals(double value)
{
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    if (!(value >= 3 && value < 4))
        return 0; // the digit before the point already differs
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const char *point = static_cast<const char *>(std::memchr(buf, '.', std::size_t(r.ptr - buf)));
    if (!point)
        return 0;
    int n = 0;
    for (const char *p = point + 1; p < r.ptr && *p == kPiDecimals[n]; ++p)
        ++n;
    return n;
}

std::optional<qint64> termsSummed(qint64 tier)
{
    if (!isPartialSumTier(tier))
        return std::nullopt;
    return tier / 2 + 1; // (tier + 1) / 2 without overflowing at the top
}

std::optional<double> correctedEstimate(double sum, qint64 tier)
{
    const std::optional<qint64> terms = termsSummed(tier);
    if (!terms || !std::isfinite(sum))
        return std::nullopt;
    // pi - S_M = (-1)^M * 2 * sum of E_2m / (2M)^(2m+1), evaluated by Horner's rule in 1/(2M)^2.
    const double inv = 1.0 / (2.0 * static_cast<double>(*terms));
    const double inv2 = inv * inv;
    const double tail = inv * (1.0 + inv2 * (-1.0 + inv2 * (5.0 + inv2 * -61.0)));
    const double sign = (*terms % 2 == 0) ? 1.0 : -1.0;
    return sum + sign * 2.0 * tail;
}

void StepRate::add(double seconds, qint64 tier)
{
    if (!m_samples.empty() && (tier < m_samples.back().tier || seconds < m_samples.back().seconds))
        m_samples.clear(); // the state was replaced
    m_samples.push_back({seconds, tier});
    // Keep the samples of the last second and the one just before them.
    while (m_samples.size() > 2 && m_samples[1].seconds <= seconds - 1.0)
        m_samples.pop_front();
}

std::optional<double> StepRate::perSecond() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const double span = m_samples.back().seconds - m_samples.front().seconds;
    if (span <= 0)
        return std::nullopt;
    const double tiers = static_cast<double>(m_samples.back().tier) - static_cast<double>(m_samples.front().tier);
    return tiers / 4.0 / span;
}

ThinnedSeries::ThinnedSeries(int capacity) : m_capacity(std::max(capacity, 4))
{
    m_points.reserve(std::size_t(m_capacity) + 1);
}

void ThinnedSeries::add(double x, double y)
{
    if (!(x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y)))
        return;
    if (!m_points.empty()) {
        Point &last = m_points.back();
        if (x < last.x) {
            clear();
        } else if (x == last.x) {
            if (last.y != y) {
                last.y = y;
                ++m_revision;
            }
            return;
        }
    }
    ++m_revision;
    const std::size_t n = m_points.size();
    // The last point is the live end of the line: it moves on until it is far enough from the
    // point before it, and only then stays.
    if (n >= 2 && std::log10(m_points[n - 1].x) - std::log10(m_points[n - 2].x) < m_gap) {
        m_points.back() = {x, y};
        return;
    }
    m_points.push_back({x, y});
    if (m_points.size() > std::size_t(m_capacity))
        thin();
}

void ThinnedSeries::clear()
{
    m_points.clear();
    m_gap = 0.0;
    ++m_revision;
}

void ThinnedSeries::thin()
{
    // Even spacing along the log axis: half the capacity over the whole span, so the series has
    // room to grow again before the next thinning.
    const double first = std::log10(m_points.front().x);
    const double span = std::log10(m_points.back().x) - first;
    m_gap = std::max(m_gap, span / (m_capacity / 2));
    const Point last = m_points.back();
    std::size_t kept = 1;
    double keptAt = first;
    for (std::size_t i = 1; i + 1 < m_points.size(); ++i) {
        const double at = std::log10(m_points[i].x);
        if (at - keptAt >= m_gap) {
            m_points[kept++] = m_points[i];
            keptAt = at;
        }
    }
    m_points.resize(kept);
    m_points.push_back(last);
}

} // namespace zirvo
