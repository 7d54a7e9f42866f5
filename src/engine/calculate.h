// SPDX-License-Identifier: MIT
#pragma once
// The fastest-mode calculation loop.
//
// Each pass is the run's pass (calculation.h) at the fastest-mode frequency. Passes
// run in batches on a copy of the state; at the end of a batch the thread locks once and the state
// publishes the batch if no handler changed it meanwhile, or drops it (the handler ran right
// after the last published pass, so the dropped passes never happened) and the thread goes on from
// a fresh copy — or ends, when fastest mode is off or the calculation is paused. Each of those
// steps is the state's (engine/state.h); this class decides how many passes a batch makes. The first pass of every run
// is made under the lock, so a run always makes at least one pass and it comes after the whole
// handler that started it. The thread never touches a widget.
//
// The state must outlive this object.

#include "engine/runend.h"
#include "engine/state.h"

#include <QThread>
#include <atomic>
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

    // Passes per batch: at most about 15 µs of work (8 with the fast loop), so a handler waits at
    // most that long for the lock. Where the jump makes the passes (engine/integersums.h), a batch
    // is as many as it makes in kBatchWork divisions, about a millisecond on one core, so a pause
    // still ends within a few milliseconds.
    static constexpr int kBatch = 4096;
    static constexpr std::int64_t kBatchWork = std::int64_t(1) << 21;

protected:
    void run() override;

private:
    using Copy = CalculationState::Copy;
    static void pass(Copy &c);
    // Up to n passes; fewer where the run ends, which `ended` then tells. Returns how many.
    static std::int64_t passes(Copy &c, std::int64_t n, RunEnd &ended);

    CalculationState &m_state;
    std::atomic<std::int64_t> m_budget{-1};
    std::atomic<std::int64_t> m_published{0};
    std::atomic<int> m_runs{0};
};

} // namespace zirvo
