// SPDX-License-Identifier: MIT
#pragma once
// What the Convergence window reads out for one state of the calculation, as numbers and the
// exact sums' decimal texts: the window only puts them into words.

#include <QtGlobal>

#include <deque>
#include <optional>
#include <string>

namespace zirvo {

// The state the readouts are of, and how fast it moves.
struct ReadoutInput {
    qint64 tier = 0;
    double value = 0.0;
    // The value is a running sum from "4" at the first term (see Controller::fromStart).
    bool fromStart = false;
    bool running = false;
    // Steps per second (two terms each) while it runs, or of the last run while it is stopped;
    // none until known.
    std::optional<double> rate;
};

// Each readout; none where the state makes it meaningless (a tier that is no partial sum's, a
// value that is not finite, a loaded value's drift).
struct ConvergenceReadouts {
    std::optional<qint64> terms;
    double value = 0.0;
    std::optional<double> error; // |value - pi|
    std::optional<int> decimals; // of the value that agree with pi's
    // Terms a second, beside the terms summed: of the run going on, or stopped of the last run;
    // none while neither is known.
    std::optional<qint64> termsPerSecond;
    bool rateOfLastRun = false; // stopped: the rate is the last run's

    std::optional<double> corrected; // the value with the Euler-Boole correction
    std::optional<int> correctedDecimals;
    std::optional<std::string> exactSum; // S_N without rounding
    std::optional<double> seriesError;   // |S_N - pi|
    std::optional<double> drift;         // value - S_N, for a value from a fresh start only
    // There is an S_N and a finite value, but the value was loaded at a state no run from the
    // start provably reaches: its distance from S_N says nothing about rounding.
    bool driftOfALoadedValue = false;
    std::optional<std::string> exactCorrected; // S_N with the same correction, without rounding
    std::optional<int> exactCorrectedDecimals;
};

ConvergenceReadouts convergenceReadouts(const ReadoutInput &state);

// Why a state has no figures to read out or draw, when its own numbers make them meaningless: a
// value beyond every double has no error, and a tier that is even or below 1 is no partial sum's,
// so it has no count of terms and no exact sum. Only a load brings such a state (a run from the
// start never reaches one). The value is looked at first: it leaves nothing to read whatever the
// tier.
enum class NoFigures {
    None,              // the state has its figures
    ValueNotFinite,    // ±infinity or NaN
    EvenDenominator,   // 0, 22, 2^53, ...: the denominator of no partial sum
    DenominatorBelow1, // an odd one below 1: the same
};
NoFigures whyNoFigures(qint64 tier, double value);

// Terms a second over the last stretch of a run, kStretch seconds or as much of it as was seen:
// what says when a count is reached. The last second alone moves by a third either way with a
// fastest run's batches and the machine's other work; so would every time said from it.
class StretchRate {
public:
    static constexpr double kStretch = 30; // seconds
    static constexpr double kShortest = 2; // seconds seen before it says anything
    // The tier at that time; a tier or a time below the last one's starts it over.
    void add(double seconds, qint64 tier);
    void clear() { m_samples.clear(); }
    std::optional<double> termsPerSecond() const;

private:
    struct Sample {
        double seconds;
        qint64 tier;
    };
    std::deque<Sample> m_samples;
};

// A time to come, said roughly: a round count of a unit ("about 5 hours"), from a short ladder
// of such times each a third or so beyond the one before. FewSeconds and Beyond (a thousand years
// or more: as far out of reach as any longer time) have no count.
struct RoughTime {
    enum class Unit { FewSeconds, Seconds, Minutes, Hours, Days, Weeks, Months, Years, Beyond };
    Unit unit = Unit::FewSeconds;
    int count = 0;
    bool operator==(const RoughTime &o) const { return unit == o.unit && count == o.count; }
};

// The rough time nearest that many seconds (of zero or more), by ratio.
RoughTime roughTime(double seconds);

// Keeps a rough time steady while the estimate under it wobbles: what is said changes only once
// the estimate is kMargin beyond the edges of the time said.
class SteadyRoughTime {
public:
    static constexpr double kMargin = 1.2;
    RoughTime update(double seconds);
    void clear() { m_step.reset(); }

private:
    std::optional<int> m_step; // on the ladder
};

} // namespace zirvo
