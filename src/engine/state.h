// SPDX-License-Identifier: MIT
#pragma once
// The calculation state shared by the window (main thread) and the fastest-mode thread, and the
// whole protocol between the two: the only ways in are the main thread's sections and the
// thread's run, both below.
//
// Everything here lives behind one mutex. The main thread enters a Section once per controller
// command (a command called from inside another reuses the open section), so each command is one
// indivisible step between two passes of the thread. A section that changed anything bumps the
// change counter when it closes; the thread's run uses it to tell whether its batch of passes
// still follows the state.

#include "engine/calculation.h"
#include "engine/intmath.h"
#include "engine/runend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace zirvo {

class CalculationState {
public:
    struct Data {
        std::int64_t tier = 0;
        PiValue pi; // ActualPi
        std::int64_t calculationNum = 0;
        PiValue display;                 // the approximation on display
        std::int64_t displayTier = 0;    // the tier at which display was the approximation
        std::uint64_t displaySerial = 0; // bumped at every write of display
        bool fastest = false;            // fastest mode: the thread, not the paced timer, runs it
        bool running = false;            // Calculate was the last of Calculate and Pause
        bool stopRequested = false;      // the window is closing: the thread ends at once
        RunEnd ended = RunEnd::Open;     // why the last fastest run stopped by itself, until the next
                                         // start or a new calculation
    };

    // A point the fastest-mode thread passed on its way: the state it published after a batch.
    // The thread leaves them at log-spaced tiers, so a chart of the whole run has its early part
    // too, which goes by faster than anyone samples the state.
    struct Mark {
        std::int64_t tier;
        double value;
    };
    // Marks left before they are taken: a bound, should nobody take them.
    static constexpr std::size_t kMostMarks = 1024;
    // A mark is left where the tier has grown by this fraction since the last one (about 150 a
    // decade); the first batches of a run grow from one pass, so the first tiers are marked too.
    static constexpr std::int64_t kMarkSpacing = 64;

    // What the thread works on between two publications: the calculation, and the value it
    // last refreshed the display with, if it did since the copy was taken.
    struct Copy {
        std::int64_t tier = 0;
        PiValue pi;
        std::int64_t calculationNum = 0;
        PiValue shown;
        std::int64_t shownTier = 0;
        bool shownChanged = false;
    };

    CalculationState() = default;
    CalculationState(const CalculationState &) = delete;
    CalculationState &operator=(const CalculationState &) = delete;

    // The main thread's view: one section per command, nested sections share the lock.
    class Section {
    public:
        explicit Section(CalculationState &state) : m_state(state) { m_state.enter(); }
        ~Section() { m_state.leave(); }
        Section(const Section &) = delete;
        Section &operator=(const Section &) = delete;

        const Data &get() const { return m_state.m_data; }
        const Data *operator->() const { return &m_state.m_data; }
        Data &edit()
        {
            m_state.m_written = true;
            return m_state.m_data;
        }
        // What is on display goes with the denominator it belongs to, so that saving it never
        // pairs a lagging value with a later tier.
        void setDisplay(const PiValue &display, std::int64_t tier)
        {
            Data &d = edit();
            d.display = display;
            d.displayTier = tier;
            ++d.displaySerial;
        }
        // The series start in place of the calculation, shown, counted from 0 and not ended: what
        // a window opens with and what Start Over leaves. The run flags stay.
        void startSeries()
        {
            Data &d = edit();
            d.tier = kFirstTier;
            d.pi = firstSum();
            d.calculationNum = 0;
            d.ended = RunEnd::Open;
            setDisplay(d.pi, d.tier);
        }
        // The marks left since the last call, oldest first. They are not part of what the thread
        // works on, so taking them does not make it drop its batch.
        std::vector<Mark> takeMarks() { return std::exchange(m_state.m_marks, {}); }
        // The calculation was replaced: marks start again from its next published pass.
        void restartMarks()
        {
            m_state.m_marks.clear();
            m_state.m_nextMark = 0;
        }
        // For a start of the thread: true, and the loop counts as alive from here, when none is
        // (a loop that has decided to end counts as gone); false while one still runs, which then
        // reads this section's flags at its next test.
        bool claimLoop()
        {
            if (m_state.m_looping)
                return false;
            m_state.m_looping = true;
            return true;
        }

    private:
        CalculationState &m_state;
    };

    // A section that only reads, for const accessors. It nests with Section either way round and,
    // writing nothing, never makes the thread drop its batch.
    class ReadSection {
    public:
        explicit ReadSection(const CalculationState &state) : m_state(state) { m_state.enter(); }
        ~ReadSection() { m_state.leave(); }
        ReadSection(const ReadSection &) = delete;
        ReadSection &operator=(const ReadSection &) = delete;

        const Data &get() const { return m_state.m_data; }
        const Data *operator->() const { return &m_state.m_data; }

    private:
        const CalculationState &m_state;
    };

    // The thread's view, for one run of its loop after a section claimed it: the lock is held
    // from the run's start to its end, except while the thread works on a copy (between unlock()
    // and lock()). The run ends when this goes, under the lock, so a start that sees it knows the
    // loop is gone.
    class Run {
    public:
        explicit Run(CalculationState &state) : m_state(state), m_lock(state.m_mutex) {}
        ~Run() { m_state.m_looping = false; }
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;

        const Data &get() const { return m_state.m_data; }
        const Data *operator->() const { return &m_state.m_data; }
        void unlock() { m_lock.unlock(); }
        void lock() { m_lock.lock(); }

        // A copy of the calculation to work on; the passes made on it follow the state until a
        // section writes.
        Copy takeCopy()
        {
            m_seen = m_state.m_changes;
            const Data &d = m_state.m_data;
            Copy c;
            c.tier = d.tier;
            c.pi = d.pi;
            c.calculationNum = d.calculationNum;
            return c;
        }
        // Puts the copy in place of the calculation, with its display and a mark where one is due;
        // false, and nothing put in place, where a section wrote since the copy was taken: it ran
        // right after the last published pass, so the copy's passes never happened.
        bool publish(Copy &c)
        {
            if (m_state.m_changes != m_seen)
                return false;
            Data &d = m_state.m_data;
            d.tier = c.tier;
            d.pi = c.pi;
            d.calculationNum = c.calculationNum;
            if (c.shownChanged) {
                d.display = c.shown;
                d.displayTier = c.shownTier;
                ++d.displaySerial;
                c.shownChanged = false;
            }
            if (c.tier >= m_state.m_nextMark && m_state.m_marks.size() < kMostMarks) {
                m_state.m_marks.push_back({c.tier, c.pi.value});
                m_state.m_nextMark = saturatingAdd(c.tier, std::max<std::int64_t>(c.tier / kMarkSpacing, 1));
            }
            return true;
        }
        // The run is over where the calculation stands, by itself: says why, until the next start.
        void endBy(RunEnd ended) { m_state.m_data.ended = ended; }

    private:
        CalculationState &m_state;
        std::unique_lock<std::mutex> m_lock;
        std::uint64_t m_seen = 0;
    };

    // Main thread only: whether it holds a section now.
    bool inSection() const { return m_depth > 0; }

private:
    // The lock and its bookkeeping change under a read as well: they are not the state.
    void enter() const
    {
        if (m_depth++ == 0)
            m_mutex.lock();
    }
    void leave() const
    {
        if (--m_depth == 0) {
            if (m_written) {
                ++m_changes;
                m_written = false;
            }
            m_mutex.unlock();
        }
    }

    mutable std::mutex m_mutex;
    Data m_data;
    mutable std::uint64_t m_changes = 0; // guarded by m_mutex
    bool m_looping = false;              // guarded by m_mutex: a fastest-mode loop runs and has not decided to end
    std::vector<Mark> m_marks;           // guarded by m_mutex
    std::int64_t m_nextMark = 0;         // guarded by m_mutex: the least tier of the next mark
    mutable int m_depth = 0;             // main thread only
    mutable bool m_written = false;      // main thread only, while it holds the lock
};

} // namespace zirvo
