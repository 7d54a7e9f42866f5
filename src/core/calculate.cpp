/*
 * Runs the pi series on a worker thread. The thread computes batches of passes on a private copy
 * of the state and takes the state's mutex only to publish a batch. A change counter tells it
 * whether the shared state was altered meanwhile; if so the batch is dropped and a fresh copy
 * taken. startRun relies on its caller's lock, while stopAndWait takes the lock itself and waits
 * for a thread that needs it, so its caller must not hold it.
 */
#include "core/calculate.h"

#include <algorithm>

namespace zirvo {

Calculate::Calculate(CalculationState &state, QObject *parent) : QThread(parent), m_state(state)
{
    setObjectName(QStringLiteral("timer3"));
}

Calculate::~Calculate()
{
    stopAndWait();
}

void Calculate::startRun(CalculationState::Section &)
{
    // The caller holds the state's lock.
    using Loop = CalculationState::Loop;
    if (m_state.m_loop == Loop::Running)
        return; // the live loop sees the caller's flags at its next test
    if (m_state.m_loop == Loop::Ending || isRunning())
        wait(); // it has decided to end and touches the state no more
    m_state.m_loop = Loop::Running;
    ++m_runs;
    start();
}

void Calculate::stopAndWait()
{
    if (isRunning()) {
        {
            std::lock_guard lock(m_state.m_mutex);
            m_state.m_data.stopRequested = true;
            // Counting the change makes the thread drop the batch in hand instead of publishing it
            // after the stop.
            ++m_state.m_changes;
        }
        wait();
    }
    std::lock_guard lock(m_state.m_mutex);
    m_state.m_data.stopRequested = false;
    m_state.m_loop = CalculationState::Loop::Idle;
}

inline void Calculate::pass(Local &l)
{
    seriesStep(l.tier, l.pi);
    l.calculationNum = saturatingAdd(l.calculationNum, 2);
    // Counting up from 0 in twos, this is reached on every 50th pass, and shown takes that pass's
    // value.
    if (l.calculationNum == 100) {
        l.shown = l.pi;
        l.shownChanged = true;
        l.calculationNum = 0;
    }
}

void Calculate::publish(const Local &l)
{
    auto &d = m_state.m_data;
    d.tier = l.tier;
    d.pi = l.pi;
    d.calculationNum = l.calculationNum;
    if (l.shownChanged) {
        d.shown = l.shown;
        ++d.shownSerial;
    }
}

void Calculate::run()
{
    using Loop = CalculationState::Loop;
    auto &d = m_state.m_data;
    Local l;
    std::uint64_t seen;
    std::unique_lock lock(m_state.m_mutex);
    auto takeCopy = [&] {
        l = Local{d.tier, d.pi, d.calculationNum, d.shown, false};
        seen = m_state.m_changes;
    };
    auto keepGoing = [&] {
        const std::int64_t budget = m_budget.load();
        return d.fastest && d.pauseEnabled && !d.stopRequested
               && (budget < 0 || m_published.load() < budget);
    };
    auto end = [&] {
        // Set while run still holds the lock, so startRun finds either Running, with the flags
        // still to be tested, or Ending, and then waits.
        m_state.m_loop = Loop::Ending;
    };

    if (d.stopRequested)
        return end();
    takeCopy();
    // One pass is made and published before keepGoing is asked, so a start without fastest still
    // advances the state by one pass.
    pass(l);
    publish(l);
    ++m_published;
    if (!keepGoing())
        return end();
    l.shownChanged = false;
    lock.unlock();

    for (;;) {
        std::int64_t n = kBatch;
        const std::int64_t budget = m_budget.load();
        // A negative budget sets no limit; otherwise the batch is cut to the passes left.
        if (budget >= 0)
            n = std::min<std::int64_t>(n, budget - m_published.load());
        for (std::int64_t i = 0; i < n; ++i)
            pass(l);

        lock.lock();
        if (m_state.m_changes != seen) {
            // A handler ran after the last published pass: these passes never happened.
            if (!keepGoing())
                return end();
            takeCopy();
        } else {
            publish(l);
            m_published += n;
            l.shownChanged = false;
            if (!keepGoing())
                return end();
        }
        lock.unlock();
    }
}

} // namespace zirvo
