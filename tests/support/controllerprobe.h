// SPDX-License-Identifier: MIT
#pragma once
// What the tests reach inside the run that the program keeps to the controller: the state's
// sections, the thread and the two timers. Header only and QtCore only, for the core tests too.

#include "control/controller.h"
#include "engine/calculate.h"
#include "engine/pacedtimer.h"
#include "engine/state.h"

#include <QTimer>

namespace zirvo {

class ControllerProbe {
public:
    // A section of the state: what a test does inside one is one step between two passes.
    using Section = CalculationState::Section;

    static CalculationState &state(Controller &c) { return c.m_state; }
    static Calculate *thread(const Controller &c) { return c.m_thread; }
    static PacedTimer *pacedTimer(const Controller &c) { return c.m_paced; }
    static QTimer *clockTimer(const Controller &c) { return c.m_clockTimer; }
};

} // namespace zirvo
