// SPDX-License-Identifier: MIT
#pragma once
// The run logic under the main window, without a widget: the calculation state and the thread
// that works on it, the paced timer, the clock with its caption, the run state, the display
// frequency, fastest mode and the run's rate.
//
// A window handler forwards to one command here. Each command is one section of the state, so it
// is one indivisible step between two passes of the thread, and it tells what to show by signals
// once the section has closed: commandDone with a snapshot taken inside it, frequencyShown when
// fastest mode changes the frequency. Everything here runs on the main thread except the thread
// itself.

#include "analysis/convergence.h"
#include "analysis/convergencereadouts.h"
#include "analysis/fromstart.h"
#include "engine/calculate.h"
#include "engine/calculation.h"
#include "engine/clock.h"
#include "engine/pacedtimer.h"
#include "engine/state.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <optional>

namespace zirvo {

struct SavedCalculation;

class Controller : public QObject {
    Q_OBJECT
public:
    explicit Controller(QObject *parent = nullptr);
    ~Controller() override;

    // How fast the run goes, measured here from the controller's own samples of the tier, for
    // every window that tells it.
    struct Rate {
        // Steps a second (two terms each) over the last second while it runs; stopped, the last
        // run's; none before a run of this calculation was measured.
        std::optional<double> stepsPerSecond;
        // Terms a second over the last stretch of the run (StretchRate) while it runs; none while
        // it is stopped or too short to tell.
        std::optional<double> termsPerSecond;
    };

    // What the windows show and save, taken at one moment: the state, the clock and the rate.
    struct Snapshot : CalculationState::Data {
        ClockFields clock;
        QString elapsed; // the elapsed-time caption
        Rate rate;
    };
    Snapshot snapshot() const;

    // The display frequency fastest mode switched away from, brought back when it ends.
    int oldnum() const { return m_oldnum; }
    // A paced step shows the approximation once the count reaches this.
    double frequency() const { return m_frequency; }
    const ClockFields &clock() const { return m_clock; }
    const QString &elapsed() const { return m_elapsed; }
    // The samples of the run since the last open, Start Over or load, whether or not anything
    // shows them: one at the start, after paced steps and from the display timer while the thread
    // runs (at most kSamplesPerSecond of those), and the state each pause leaves.
    static constexpr int kSamplesPerSecond = 60;
    const RunSamples &samples() const { return m_samples; }
    // The calculation is a running sum from "4" at the first term: after an open or Start Over,
    // and after a load of a state that the series provably reaches from there.
    bool fromStart() const { return m_fromStart; }
    // Takes a sample of the state now, whatever the pace of samples.
    void sample();
    // Whether a state with that tier and value is one a run from "4" at tier 1 reaches, bit for
    // bit, at any tier: replayed from checkpoints up to kMostReplayedTerms terms, by the jump beyond.
    static constexpr qint64 kMostReplayedTerms = zirvo::kMostReplayedTerms;
    static bool reachedFromStart(qint64 tier, double value);

    // The state a window opens with.
    void open();
    // Runs paced or, in fastest mode, on the thread; the clock runs either way.
    void calculate();
    // Stops both; the thread ends at its next test without publishing another pass.
    void pause();
    // Back to "4", the first term and a zero clock; the run state and the options stay.
    void startOver();
    // One paced step: the run's pass at the display frequency. The paced timer makes one a firing.
    void pacedStep();
    void setPacedInterval(int ms);
    // One second more on the clock.
    void clockTick();
    // Puts clock fields and a caption in place as they are, unchecked: the next tick counts on
    // from the fields and rebuilds the caption from them.
    void setClock(const ClockFields &fields, const QString &caption);
    // Fastest mode on or off. Switching on remembers the display frequency (oldnum) and puts the
    // thread's in its place; switching off brings it back. Either way the count starts again and
    // frequencyShown tells the new frequency.
    void setFastest(bool on);
    // Puts a saved calculation in place. The count, the options, the timers and the run state are
    // not touched, so a running calculation goes on from the loaded point.
    void load(const SavedCalculation &calc);
    // The display frequency changed: paced steps go by it from the next one, and the count starts
    // again from 0.
    void setFrequency(double frequency);
    // Ends the thread without another pass and stops every timer. Called outside any section.
    void close();

signals:
    void runningChanged(bool running);
    // The display should be brought up to date: after a paced step, about 60 times a second
    // while the thread runs, and when it ends.
    void displayDue();
    void clockChanged();
    // Start Over or a load replaced the calculation: what follows its progress starts over.
    void calculationReset();
    // Fastest mode put this display frequency in place.
    void frequencyShown(int frequency);
    // A command ended (open, Calculate, Pause, Start Over, fastest mode, load); `after` is what it
    // left, taken inside its section.
    void commandDone(const zirvo::Controller::Snapshot &after);
    // A sample was added to samples(), or they were cleared.
    void samplesChanged();

private:
    friend class ControllerProbe;

    // What a command tells once its section has closed, in this order: listeners see the whole
    // command, and the thread is free to go on while they work.
    struct News {
        bool samples = false;
        std::optional<bool> running;
        bool clock = false;
        bool reset = false;
        std::optional<int> frequency;
        std::optional<Snapshot> done;
        bool display = false;
    };
    // A command's steps in one section, and what they left told once it has closed.
    template <typename Steps> void command(Steps &&steps);
    void tell(const News &news);

    // The series start with these clock fields: open() and startOver().
    void restart(const ClockFields &clock);
    void startThread(CalculationState::Section &section);
    Snapshot snapshot(const CalculationState::Section &section) const;
    void threadFinished();
    // The run state in place, and the rate's measure started or ended with it.
    void setRunning(CalculationState::Section &section, bool running, News &news);
    // A sample of the state in place, and the rate's look at it while it runs; true where the
    // samples changed.
    bool takeSample(CalculationState::Section &section);
    // The rate's look at the tier now.
    void measure(const CalculationState::Section &section);
    // The rate's looks start again; stopped, it tells lastRun.
    void restartRate(std::optional<double> lastRun);
    // Whether a sample is due: not while kSamplesPerSecond were taken in the last second.
    bool sampleDue() const;
    // The samples start again; for a loaded state from the start, with the run's states below
    // pastBelow that the whole run's forecast holds. The rate's measure starts again with them.
    void restartSamples(CalculationState::Section &section, bool fromStart, std::int64_t pastBelow = 0);

    CalculationState m_state;
    ClockFields m_clock;
    QString m_elapsed;
    int m_oldnum = 0;
    double m_frequency = 0; // until told: 0 shows every pass
    Calculate *m_thread = nullptr;
    PacedTimer *m_paced = nullptr;  // "Timer1": one paced step a firing
    QTimer *m_clockTimer = nullptr; // "Timer2": one second a firing
    QTimer *m_displayTimer = nullptr;

    RunSamples m_samples;
    bool m_fromStart = true;
    bool m_sampleNext = true; // the first paced step after a start is always sampled
    QElapsedTimer m_sampleClock;
    // When the last kSamplesPerSecond samples were taken (ms on m_sampleClock), the oldest next.
    std::array<qint64, kSamplesPerSecond> m_sampledAt{};
    std::size_t m_sampledNext = 0;
    int m_sampledCount = 0;
    // The rate, from the samples' clock and tier while it runs.
    StepRate m_steps;
    StretchRate m_stretch;
    std::optional<double> m_lastRunSteps; // of the last run, told while stopped
};

} // namespace zirvo
