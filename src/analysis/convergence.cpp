// SPDX-License-Identifier: MIT
#include "analysis/convergence.h"

#include "analysis/exactsum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zirvo {

namespace {

// More of pi's decimals than a double's shortest form or an exact sum's text ever has.
constexpr std::string_view kPiDecimals = "14159265358979323846264338327950288419716939937510";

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
    return matchingDecimalsOfText(std::string_view(buf, std::size_t(r.ptr - buf)));
}

std::optional<int> matchingDecimalsOfText(std::string_view text)
{
    if (text.empty() || text[0] == '-')
        return std::nullopt;
    if (text.substr(0, 2) != "3.")
        return 0;
    const std::string_view decimals = text.substr(2);
    std::size_t n = 0;
    while (n < decimals.size() && n < kPiDecimals.size() && decimals[n] == kPiDecimals[n])
        ++n;
    return int(n);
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

void RunSamples::add(qint64 tier, double value, bool fromStart)
{
    const std::optional<qint64> terms = termsSummed(tier);
    if (!terms || !std::isfinite(value))
        return;
    RunSample sample;
    sample.terms = *terms;
    sample.value = value;
    sample.fromStart = fromStart;
    // The window samples the same state again while nothing moves: no exact sum for that.
    if (!samples().empty() && samples().back() == sample)
        return;
    sample.seriesError = std::fabs(exactPartialSum(*terms)->remainder);
    if (fromStart)
        sample.drift = roundingDrift(value, *terms);
    m_samples.add(sample);
}

} // namespace zirvo
