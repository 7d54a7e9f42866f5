// Calculate, Pause and Start Over, and the two timers they run: the paced step and the clock.
#include "ui/window1.h"

#include "ui/widgets/chasingarrows.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zirvo {

void Window1::calculate()
{
    {
        CalculationState::Section s(m_state);
        if (!m_fastest->isChecked())
            m_timer1->start();
        else
            startTimer3(s);
        m_timer2->start();
        // A disabled button gives its focus to the next one in the chain (Save): the keyboard
        // user's next Space must pause, so the focus goes to the partner instead.
        const bool handOver = focusWidget() == m_calculate;
        m_calculate->setEnabled(false);
        m_pause->setEnabled(true);
        if (handOver)
            m_pause->setFocus(Qt::OtherFocusReason);
        s.edit().pauseEnabled = true;
        m_busy->setVisible(true);
        CalculatePause()->setVisible(true);
        CalculateCalculate()->setVisible(false);
    }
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
        CalculationState::Section s(m_state);
        m_timer1->stop();
        m_timer2->stop();
        const bool handOver = focusWidget() == m_pause;
        m_pause->setEnabled(false);
        s.edit().pauseEnabled = false;
        m_calculate->setEnabled(true);
        if (handOver)
            m_calculate->setFocus(Qt::OtherFocusReason);
        m_busy->setVisible(false);
        CalculatePause()->setVisible(false);
        CalculateCalculate()->setVisible(true);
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
    {
        CalculationState::Section s(m_state);
        s.setShown(PiValue::fromText(QStringLiteral("4")));
        s.edit().tier = 1;
        m_clock = ClockFields::zero();
        m_elapsed->setText(QStringLiteral("0:00:00:00"));
        s.edit().pi = PiValue::fromText(QStringLiteral("4"));
        s.edit().calculationNum = 0;
        syncDisplay();
    }
    emit calculationReset();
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
    {
        CalculationState::Section s(m_state);
        auto &d = s.edit();
        seriesStep(d.tier, d.pi);
        d.calculationNum = saturatingAdd(d.calculationNum, 2);
        // Equality only: a count past the display frequency never refreshes.
        if (static_cast<double>(d.calculationNum) == textToNumber(m_frequency->text())) {
            s.setShown(d.pi);
            d.calculationNum = 0;
        }
        syncDisplay();
    }
}

void Window1::Timer2_Action()
{
    m_clock.tick();
    m_elapsed->setText(m_clock.caption());
}

void Window1::setClock(const ClockFields &fields, const QString &caption)
{
    m_clock = fields;
    m_elapsed->setText(caption);
}

} // namespace zirvo
