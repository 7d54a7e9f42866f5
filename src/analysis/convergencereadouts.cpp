// SPDX-License-Identifier: MIT
#include "analysis/convergencereadouts.h"

#include "analysis/convergence.h"
#include "analysis/exactsum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zirvo {

ConvergenceReadouts convergenceReadouts(const ReadoutInput &state)
{
    ConvergenceReadouts r;
    const bool finite = std::isfinite(state.value);
    r.terms = termsSummed(state.tier);
    r.value = state.value;
    if (finite)
        r.error = piError(state.value);
    r.decimals = matchingDecimals(state.value);
    if (state.rate) {
        r.termsPerSecond = std::llround(2 * *state.rate);
        r.rateOfLastRun = !state.running;
    }
    r.corrected = correctedEstimate(state.value, state.tier);
    if (r.corrected)
        r.correctedDecimals = matchingDecimals(*r.corrected);

    // What the series itself gives at this many terms, and how far the double sum is from it.
    const std::optional<ExactSum> exact = exactSumAtTier(state.tier);
    if (!exact)
        return r;
    r.exactSum = exact->decimal;
    r.seriesError = std::fabs(exact->remainder);
    if (!finite)
        return r;
    if (state.fromStart)
        r.drift = roundingDrift(state.value, *r.terms);
    else
        r.driftOfALoadedValue = true;
    // The correction makes of the sum what a double cannot hold; it is of the exact sum, and of a
    // finite approximation only, as the running value's is.
    r.exactCorrected = exact->correctedDecimal;
    r.exactCorrectedDecimals = matchingDecimalsOfText(exact->correctedDecimal);
    return r;
}

NoFigures whyNoFigures(qint64 tier, double value)
{
    if (!std::isfinite(value))
        return NoFigures::ValueNotFinite;
    if (termsSummed(tier))
        return NoFigures::None;
    return tier % 2 == 0 ? NoFigures::EvenDenominator : NoFigures::DenominatorBelow1;
}

void StretchRate::add(double seconds, qint64 tier)
{
    if (!m_samples.empty() && (tier < m_samples.back().tier || seconds < m_samples.back().seconds))
        m_samples.clear(); // the state was replaced
    m_samples.push_back({seconds, tier});
    // The stretch, and the sample just before it.
    while (m_samples.size() > 2 && m_samples[1].seconds <= seconds - kStretch)
        m_samples.pop_front();
}

std::optional<double> StretchRate::termsPerSecond() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const double span = m_samples.back().seconds - m_samples.front().seconds;
    if (span < kShortest)
        return std::nullopt;
    // A tier grows by two for each term.
    return (double(m_samples.back().tier) - double(m_samples.front().tier)) / 2.0 / span;
}

namespace {

struct Step {
    RoughTime time;
    double seconds;
};

// The ladder of rough times, shortest first.
const std::vector<Step> &ladder()
{
    static const std::vector<Step> steps = [] {
        using U = RoughTime::Unit;
        constexpr double minute = 60, hour = 3600, day = 86400, week = 7 * day, year = 365.25 * day, month = year / 12;
        std::vector<Step> s;
        const auto add = [&s](U unit, double length, std::initializer_list<int> counts) {
            for (int n : counts)
                s.push_back({{unit, n}, n * length});
        };
        s.push_back({{U::FewSeconds, 0}, 4});
        add(U::Seconds, 1, {10, 15, 20, 30, 40, 50});
        add(U::Minutes, minute, {1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50});
        add(U::Hours, hour, {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 18});
        add(U::Days, day, {1, 2, 3, 4, 5, 6});
        add(U::Weeks, week, {1, 2, 3});
        add(U::Months, month, {1, 2, 3, 4, 5, 6, 8, 10});
        add(U::Years, year, {1, 2, 3, 4, 5, 6, 8});
        add(U::Years, year, {10, 15, 20, 30, 40, 50, 60, 80, 100, 150, 200, 300, 400, 500, 600, 800});
        s.push_back({{U::Beyond, 0}, 1000 * year});
        return s;
    }();
    return steps;
}

// Where step i ends and the next begins: half way between them by ratio; a thousand years for
// the last before Beyond, which "over 1000 years" must not undersell.
double upperEdge(std::size_t i)
{
    const std::vector<Step> &s = ladder();
    if (i + 1 >= s.size())
        return std::numeric_limits<double>::infinity();
    if (i + 2 == s.size())
        return s.back().seconds;
    return std::sqrt(s[i].seconds * s[i + 1].seconds);
}

double lowerEdge(std::size_t i)
{
    return i == 0 ? 0.0 : upperEdge(i - 1);
}

std::size_t stepOf(double seconds)
{
    std::size_t i = 0;
    while (i + 1 < ladder().size() && seconds >= upperEdge(i))
        ++i;
    return i;
}

} // namespace

RoughTime roughTime(double seconds)
{
    return ladder()[stepOf(std::max(seconds, 0.0))].time;
}

RoughTime SteadyRoughTime::update(double seconds)
{
    seconds = std::max(seconds, 0.0);
    if (m_step) {
        const std::size_t i = std::size_t(*m_step);
        if (seconds >= lowerEdge(i) / kMargin && seconds < upperEdge(i) * kMargin)
            return ladder()[i].time;
    }
    m_step = int(stepOf(seconds));
    return ladder()[std::size_t(*m_step)].time;
}

} // namespace zirvo
