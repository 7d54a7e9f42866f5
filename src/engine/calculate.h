#pragma once
// The fastest-mode calculation loop.
//
// Each pass is the run's pass (calculation.h) at the fastest-mode frequency. Passes
// run in batches on a local copy of the state; at the end of a batch the thread locks once and
// publishes the batch if no handler changed the state meanwhile, or drops it (the handler ran right
// after the last published pass, so the dropped passes never happened) and goes on from a fresh
// copy — or ends, when fastest mode is off or the calculation is paused. The first pass of every run
// is made under the lock, so a run always makes at least one pass and it comes after the whole
// handler that started it. The thread never touches a widget.
//
// The state must outlive this object.

#include "engine/runend.h"
#include "engine/state.h"

#include <QThread>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zirvo {

class Calculate : public QThread {
    Q_OBJECT
public:
    explicit Calculate(CalculationState &state, QObject *parent = nullptr);
    ~Calculate() override;

    // Starts the loop, or lets a live loop go on; called by a handler inside its section, after it
    // has set the flags it wants the loop to see. Whatever the timing, one loop runs afterwards.
    void startRun(CalculationState::Section &section);
    // Ends the loop without another published pass and waits for it (the window is closing).
    // Called outside any section: the loop needs the lock to see the request.
    void stopAndWait();

    // For tests: the loop ends by itself once this many passes have been published in all
    // (a negative budget means no limit).
    void setPassBudget(std::int64_t passes) { m_budget.store(passes); }
    std::int64_t passesPublished() const { return m_published.load(); }
    // How many runs started; a test of rapid toggling checks that only one loop is alive.
    int runsStarted() const { return m_runs.load(); }

    // Marks left before they are taken: a bound, should nobody take them.
    static constexpr std::size_t kMostMarks = 1024;
    // A mark is left where the tier has grown by this fraction since the last one (about 150 a
    // decade); the first batches of a run grow from one pass, so the first tiers are marked too.
    static constexpr std::int64_t kMarkSpacing = 64;

    // Passes per batch: at most about 15 µs of work (8 with the fast loop), so a handler waits at
    // most that long for the lock. Where the jump makes the passes (engine/integersums.h), a batch
    // is as many as it makes in kBatchWork divisions, about a millisecond on one core, so a pause
    // still ends within a few milliseconds.
    static constexpr int kBatch = 4096;
    static constexpr std::int64_t kBatchWork = std::int64_t(1) << 21;

protected:
    void run() override;

private:
    struct Local {
        std::int64_t tier = 0;
        PiValue pi;
        std::int64_t calculationNum = 0;
        PiValue shown;
        std::int64_t shownTier = 0;
        bool shownChanged = false;
    };
    static void pass(Local &l);
    // Up to n passes; fewer where the run ends, which `ended` then tells. Returns how many.
    static std::int64_t passes(Local &l, std::int64_t n, RunEnd &ended);
    void publish(Local &l);

    CalculationState &m_state;
    std::atomic<std::int64_t> m_budget{-1};
    std::atomic<std::int64_t> m_published{0};
    std::atomic<int> m_runs{0};
};

} // namespace zirvo
