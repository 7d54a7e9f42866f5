// SPDX-License-Identifier: MIT
// The Convergence command: the window that follows this window's calculation.
#include "ui/mainwindow/window1.h"

#include "ui/convergence/convergencewindow.h"
#include "ui/openwindow.h"

#include <QAction>

namespace zirvo {

ConvergenceWindow *Window1::convergenceWindow()
{
    if (m_convergence)
        return m_convergence;
    auto *w = new ConvergenceWindow(*m_controller, m_dialogs);
    m_convergence = w;
    // It watches this window's calculation; without this window it has nothing to show.
    connect(this, &Window1::closed, w, &QWidget::close);
    // The run commands and Fastest answer their keys while it is in front too.
    w->addActions({m_menu.CalculateCalculate, m_menu.CalculatePause, m_menu.CalculateStartOver, m_menu.SpeedFastest});
    w->placeBeside(this);
    return w;
}

bool Window1::CalculateConvergence_Action()
{
    bringForward(convergenceWindow());
    return false;
}

} // namespace zirvo
