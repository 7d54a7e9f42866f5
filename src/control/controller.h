#pragma once
// The run logic under the main window, without a widget: the calculation state and the thread
// that works on it, the paced timer, the clock with its caption, the run state and fastest mode.
//
// A window handler calls the operations it needs and then shows the snapshot. Each operation is
// one section of the state; a handler that calls several holds one Section of state() across
// them (sections nest), so it stays one indivisible step between two passes of the thread.
// Everything here runs on the main thread except the thread itself.

#include "core/calculate.h"
#include "core/calculation.h"
#include "core/clock.h"
#include "core/convergence.h"
#include "core/fromstart.h"
#include "core/pacedtimer.h"
#include "core/state.h"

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
        PiValue shown;              // what the display shows
        std::int64_t shownTier = 0; // the tier at which it was shown
        std::uint64_t shownSerial = 0;
        ClockFields clock;
        QString elapsed; // the elapsed-time caption
        bool running = false;
        bool fastest = false;
    };
    Snapshot snapshot() const;

    std::int64_t tier() const;
    PiValue pi() const;
    std::int64_t calculationNum() const;
    int oldnum() const { return m_oldnum; }
    const ClockFields &clock() const { return m_clock; }
    const QString &elapsed() const { return m_elapsed; }
    // The calculation runs: Calculate was the last of Calculate and Pause.
    bool isRunning() const { return m_running; }
    bool isFastest() const { return m_fastest; }

    CalculationState &state() { return m_state; }
    Calculate *thread() const { return m_thread; }
    PacedTimer *pacedTimer() const { return m_paced; }  // "Timer1": one paced step a firing
    QTimer *clockTimer() const { return m_clockTimer; } // "Timer2": one second a firing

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
    // bit: worked out by replaying the series for up to kMostReplayedTerms terms, false beyond.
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
    // One paced step: the run's pass at the display frequency (the number the field reads).
    void pacedStep(double frequency);
    void setPacedInterval(int ms);
    // One second more on the clock.
    void clockTick();
    // Puts clock fields and a caption in place as they are, unchecked: the next tick counts on
    // from the fields and rebuilds the caption from them.
    void setClock(const ClockFields &fields, const QString &caption);
    // Fastest mode on or off, given the number the display-frequency field reads now. Switching
    // on remembers that number (oldnum) and switching off brings it back; the count starts again
    // either way. Returns the text the field is to show.
    QString setFastest(bool on, double frequency);
    // Puts a saved calculation in place. The count, the options, the timers and the run state are
    // not touched, so a running calculation goes on from the loaded point.
    void load(const SavedCalculation &calc);
    // The display frequency changed: the count starts again from 0.
    void restartCount();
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
    // A sample was added to samples(), or they were cleared.
    void samplesChanged();

private:
    void startThread(CalculationState::Section &section);
    void threadFinished();
    void setRunning(bool running);
    // A sample unless kSamplesPerSecond were taken in the last second.
    void sampleIfDue();
    void restartSamples(bool fromStart);

    CalculationState m_state;
    ClockFields m_clock;
    QString m_elapsed;
    int m_oldnum = 0;
    bool m_running = false; // mirrored in the state's pauseEnabled for the thread
    bool m_fastest = false; // mirrored in the state's fastest
    Calculate *m_thread = nullptr;
    PacedTimer *m_paced = nullptr;
    QTimer *m_clockTimer = nullptr;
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
