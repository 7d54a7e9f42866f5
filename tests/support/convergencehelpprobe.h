// SPDX-License-Identifier: MIT
#pragma once
// What the tests reach inside the Convergence window's help that the program keeps to it: the
// sizes it is placed by.

#include "ui/convergence/convergencehelp.h"
#include "ui/placement.h"

namespace zirvo {

class ConvergenceHelpProbe {
public:
    // Its smallest (the text scrolls) and the size it opens at.
    static const WindowSizes &sizes(const ConvergenceHelp &help) { return help.m_sizes; }
};

} // namespace zirvo
