#pragma once
// The run logic under the main window, without a widget: the calculation state and the thread
// that works on it, the paced timer, the clock with its caption, the run state, the display
// frequency and fastest mode.
//
// A window handler forwards to one command here. Each command is one section of the state, so it
// is one indivisible step between two passes of the thread, and it tells what to show by signals:
// commandDone with a snapshot at its end, frequencyShown when fastest mode changes the frequency.
// Everything here runs on the main thread except the thread itself.

#include "analysis/convergence.h"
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

namespace zirvo {

struct SavedCalculation;

class Controller : public QObject {
    Q_OBJECT
public:
    explicit Controller(QObject *parent = nullptr);
    ~Controller() override;

    // What the window shows and saves, taken at one moment.
    struct Snapshot {
        std::int64_t tier = 0;
        PiValue pi; // ActualPi
        std::int64_t calculationNum = 0;
        PiValue display;              // the approximation on display
        std::int64_t displayTier = 0; // the tier at which it was the approximation
        std::uint64_t displaySerial = 0;
        ClockFields clock;
        QString elapsed; // the elapsed-time caption
        bool running = false;
        bool fastest = false;
        // Why the last fastest run stopped by itself (the value can change no more, or the count
        // is at its limit), until a run starts again or the calculation is replaced.
        RunEnd ended = RunEnd::Open;
    };
    Snapshot snapshot() const;

    std::int64_t tier() const;
    PiValue pi() const;
    std::int64_t calculationNum() const;
    // The display frequency fastest mode switched away from, brought back when it ends.
    int oldnum() const { return m_oldnum; }
    // A paced step shows the approximation once the count reaches this.
    double frequency() const { return m_frequency; }
    const ClockFields &clock() const { return m_clock; }
    const QString &elapsed() const { return m_elapsed; }
    // The calculation runs: Calculate was the last of Calculate and Pause.
    bool isRunning() const;
    bool isFastest() const;

    // The samples of the run since the last open, Start Over or load, whether or not anything
    // shows them: one at the start, after paced steps and from the display timer while the thread
    // runs (at most kSamplesPerSecond of those), and the state each pause leaves.
    static constexpr int kSamplesPerSecond = 60;
    const RunSamples &samples() const { return m_samples; }
    // The calculation is a running sum from "4" at the first term: after an open or Start Over,
    // and after a load of a state that the series provably reaches from there.
    bool fromStart() const { return m_fromStart; }
    // Takes a sample of the state now, whatever the rate.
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

    void startThread(CalculationState::Section &section);
    Snapshot snapshot(const CalculationState::Section &section) const;
    void threadFinished();
    // The run state in place; runningChanged when it changed.
    void setRunning(CalculationState::Section &section, bool running);
    // A sample unless kSamplesPerSecond were taken in the last second.
    void sampleIfDue();
    // The samples start again; for a loaded state from the start, with the run's states below
    // pastBelow that the whole run's forecast holds.
    void restartSamples(bool fromStart, std::int64_t pastBelow = 0);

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
};

} // namespace zirvo
