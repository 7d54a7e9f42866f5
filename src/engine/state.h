#pragma once
// The calculation state shared by the window (main thread) and the fastest-mode thread.
//
// Everything here lives behind one mutex. The main thread enters a Section once per controller
// command (a command called from inside another reuses the open section), so each command is one
// indivisible step between two passes of the thread. Only the controller and the thread open one. A section that
// changed anything bumps the change counter when it closes; the thread uses it to tell whether its batch of passes
// still follows the state.

#include "engine/calculation.h"
#include "engine/runend.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace zirvo {

class Calculate;
class Controller;
class ControllerProbe;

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

    CalculationState() = default;
    CalculationState(const CalculationState &) = delete;
    CalculationState &operator=(const CalculationState &) = delete;

private:
    friend class Calculate;
    friend class Controller;
    friend class ControllerProbe;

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
        // The marks left since the last call, oldest first. They are not part of what the thread
        // works on, so taking them does not make it drop its batch.
        std::vector<Mark> takeMarks() { return std::exchange(m_state.m_marks, {}); }
        // The calculation was replaced: marks start again from its next published pass.
        void restartMarks()
        {
            m_state.m_marks.clear();
            m_state.m_nextMark = 0;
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
