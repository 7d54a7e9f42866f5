// Calculate, Pause and Start Over, and the two timers they run: the paced step and the clock.
#include "ui/window1.h"

#include "ui/widgets/chasingarrows.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zirvo {

void Window1::showRunState()
{
    const bool running = m_controller->isRunning();
    QPushButton *const from = running ? m_calculate : m_pause;
    QPushButton *const to = running ? m_pause : m_calculate;
    // A disabled button gives its focus to the next one in the chain (Save): the keyboard user's
    // next Space must press the partner, so the focus goes there instead.
    const bool handOver = focusWidget() == from;
    from->setEnabled(false);
    to->setEnabled(true);
    if (handOver)
        to->setFocus(Qt::OtherFocusReason);
    m_busy->setVisible(running);
    CalculatePause()->setVisible(running);
    CalculateCalculate()->setVisible(!running);
}

void Window1::calculate()
{
    CalculationState::Section s(m_controller->state());
    m_controller->calculate();
    showRunState();
}

void Window1::PushButton1_Action()
{
    calculate();
}

bool Window1::CalculateCalculate_Action()
{
    calculate();
    return false;
}

void Window1::pause()
{
    {
        CalculationState::Section s(m_controller->state());
        m_controller->pause();
        showRunState();
    }
    // The thread ends at its next test and drops whatever it did after the last published pass,
    // so the state is already final: show it now rather than when the thread's end is reported.
    syncDisplay();
}

void Window1::PushButton2_Action()
{
    pause();
}

bool Window1::CalculatePause_Action()
{
    pause();
    return false;
}

void Window1::startOver()
{
    CalculationState::Section s(m_controller->state());
    m_controller->startOver();
    syncDisplay();
}

void Window1::PushButton3_Action()
{
    startOver();
}

bool Window1::CalculateStartOver_Action()
{
    startOver();
    return false;
}

void Window1::Timer1_Action()
{
    // The field is read at every step: a frequency typed mid-run counts from the next step.
    m_controller->pacedStep(textToNumber(m_frequency->text()));
}

void Window1::Timer2_Action()
{
    m_controller->clockTick();
}

void Window1::setClock(const ClockFields &fields, const QString &caption)
{
    m_controller->setClock(fields, caption);
}

} // namespace zirvo
