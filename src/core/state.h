#pragma once
// The calculation state shared by the window (main thread) and the fastest-mode thread.
//
// Everything here lives behind one mutex. The main thread enters a Section once per handler (a
// handler called from inside another reuses the open section), so each handler is one indivisible
// step between two passes of the thread. A section that changed anything bumps the change counter
// when it closes; the thread uses it to tell whether its batch of passes still follows the state.

#include "core/calculation.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace zirvo {

class Calculate;

class CalculationState {
public:
    struct Data {
        std::int64_t tier = 0;
        PiValue pi; // ActualPi
        std::int64_t calculationNum = 0;
        PiValue shown;                 // what EditField1 shows
        std::int64_t shownTier = 0;    // the tier at which shown was the approximation
        std::uint64_t shownSerial = 0; // bumped at every write of shown
        bool fastest = false;          // CheckBox1 is checked
        bool pauseEnabled = false;     // PushButton2 is enabled (the calculation runs)
        bool stopRequested = false;    // the window is closing: the thread ends at once
    };

    // A point the fastest-mode thread passed on its way: the state it published after a batch.
    // The thread leaves them at log-spaced tiers, so a chart of the whole run has its early part
    // too, which goes by faster than anyone samples the state.
    struct Mark {
        std::int64_t tier;
        double value;
    };

    // The main thread's view: one section per handler, nested sections share the lock.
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
        // What is shown goes with the denominator it belongs to, so that saving what is shown
        // never pairs a lagging value with a later tier.
        void setShown(const PiValue &shown, std::int64_t tier)
        {
            Data &d = edit();
            d.shown = shown;
            d.shownTier = tier;
            ++d.shownSerial;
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

    CalculationState() = default;
    CalculationState(const CalculationState &) = delete;
    CalculationState &operator=(const CalculationState &) = delete;

private:
    friend class Calculate;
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
