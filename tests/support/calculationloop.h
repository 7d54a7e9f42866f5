// SPDX-License-Identifier: MIT
#pragma once
// The fastest-mode thread on a state of its own, with the flags a window would set, and what the
// plain passes, one series step at a time, make of the same state: the two sides the thread's
// tests compare. QtCore only, for the core tests.

#include "engine/calculate.h"
#include "engine/calculation.h"
#include "engine/fastloop.h"
#include "engine/intmath.h"
#include "engine/state.h"
#include "support/controllerprobe.h"

#include <QString>

#include <cstdint>

namespace zirvo::test {

// A calculation as the window opens it, with fastest mode on and the calculation running.
struct Loop {
    CalculationState state;
    Calculate thread{state}; // declared after the state: it goes first

    explicit Loop(std::int64_t tier = 1, const QString &pi = QStringLiteral("4"), std::int64_t count = 0)
    {
        ControllerProbe::Section s(state);
        auto &d = s.edit();
        d.tier = tier;
        d.pi = PiValue::fromText(pi);
        d.calculationNum = count;
        s.setDisplay(PiValue::fromText(pi), tier);
        d.fastest = true;
        d.running = true;
    }
    void start()
    {
        ControllerProbe::Section s(state);
        thread.startRun(s);
    }
    CalculationState::Data data()
    {
        ControllerProbe::Section s(state);
        return s.get();
    }
};

// While it lives, fastest mode goes term by term (the chain): a run that lasts, for the tests of
// what goes on while a run goes on. The jump would take a fresh run to its end within a second.
class TermByTerm {
public:
    TermByTerm() : m_before(fastLoopPath()) { setFastLoopPath(FastLoopPath::Chain); }
    ~TermByTerm() { setFastLoopPath(m_before); }
    TermByTerm(const TermByTerm &) = delete;
    TermByTerm &operator=(const TermByTerm &) = delete;

private:
    FastLoopPath m_before;
};

// While it lives, fastest mode takes its fastest path, the jump, whatever the process was set to:
// for the tests of a run's end.
class TheJump {
public:
    TheJump() : m_before(fastLoopPath()) { setFastLoopPath(FastLoopPath::Avx2Sums); } // portable without AVX2
    ~TheJump() { setFastLoopPath(m_before); }
    TheJump(const TheJump &) = delete;
    TheJump &operator=(const TheJump &) = delete;

private:
    FastLoopPath m_before;
};

// What n plain passes make of a state, texts included.
struct Expected {
    std::int64_t tier;
    PiValue pi;
    std::int64_t count;
    PiValue display;
    std::int64_t displayTier;
};

// Written out apart from the core's pass: the step, the count raised by 2, and a refresh once the
// count reaches or passes the frequency.
inline Expected after(std::int64_t tier, const QString &piText, std::int64_t count, std::int64_t n)
{
    Expected e{tier, PiValue::fromText(piText), count, PiValue::fromText(piText), tier};
    for (std::int64_t i = 0; i < n; ++i) {
        seriesStep(e.tier, e.pi);
        e.count = saturatingAdd(e.count, 2);
        if (e.count >= kFastestFrequency) {
            e.display = e.pi;
            e.displayTier = e.tier;
            e.count = 0;
        }
    }
    return e;
}

} // namespace zirvo::test
