// SPDX-License-Identifier: MIT
// Calculate, Pause and Start Over, and the two timers they run: the paced step and the clock.
#include "ui/mainwindow/window1.h"

#include "ui/widgets/chasingarrows.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zirvo {

void Window1::showRunState(bool running)
{
    QPushButton *const from = running ? m_ui.calculate : m_ui.pause;
    QPushButton *const to = running ? m_ui.pause : m_ui.calculate;
    // A disabled button gives its focus to the next one in the chain (Save): the keyboard user's
    // next Space must press the partner, so the focus goes there instead.
    const bool handOver = focusWidget() == from;
    from->setEnabled(false);
    to->setEnabled(true);
    if (handOver)
        to->setFocus(Qt::OtherFocusReason);
    m_ui.busy->setVisible(running);
    m_menu.CalculatePause->setVisible(running);
    m_menu.CalculateCalculate->setVisible(!running);
}

void Window1::PushButton1_Action()
{
    m_controller->calculate();
}

bool Window1::CalculateCalculate_Action()
{
    m_controller->calculate();
    return false;
}

void Window1::PushButton2_Action()
{
    m_controller->pause();
}

bool Window1::CalculatePause_Action()
{
    m_controller->pause();
    return false;
}

void Window1::PushButton3_Action()
{
    m_controller->startOver();
}

bool Window1::CalculateStartOver_Action()
{
    m_controller->startOver();
    return false;
}

void Window1::Timer1_Action()
{
    m_controller->pacedStep();
}

void Window1::Timer2_Action()
{
    m_controller->clockTick();
}

} // namespace zirvo
