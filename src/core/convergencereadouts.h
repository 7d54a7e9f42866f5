#pragma once
// What the Convergence window reads out for one state of the calculation, as numbers and the
// exact sums' decimal texts: the window only puts them into words.

#include <QtGlobal>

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
    // Steps per second while it runs, or of the last run while it is stopped; none until known.
    std::optional<double> rate;
};

// Each readout; none where the state makes it meaningless (a tier that is no partial sum's, a
// value that is not finite, a loaded value's drift).
struct ConvergenceReadouts {
    std::optional<qint64> terms;
    double value = 0.0;
    std::optional<double> error; // |value - pi|
    std::optional<int> decimals; // of the value that agree with pi's
    // Of the run going on, or stopped of the last run; none while neither is known.
    std::optional<qint64> stepsPerSecond;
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

} // namespace zirvo
