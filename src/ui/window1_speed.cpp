// The speed slider, Faster and Slower, and the switch into and out of fastest mode.
#include "ui/window1.h"

#include "ui/widgets/littlearrows.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace zirvo {

// The slider holds the delay between paced steps in milliseconds, so a smaller value is faster:
// 1000 gives one step a second.
void Window1::Slider1_ValueChanged()
{
    m_timer1->setInterval(m_slider->value());
}

// Faster shortens the delay: 250 becomes 150, while 50 stops at the slider's lower end, 1.
bool Window1::SpeedFaster_Action()
{
    // The slider keeps its value within 1..1000, also while it is disabled.
    m_slider->setValue(m_slider->value() - 100);
    return false;
}

bool Window1::SpeedSlower_Action()
{
    m_slider->setValue(m_slider->value() + 100);
    return false;
}

void Window1::CheckBox1_Action()
{
    CalculationState::Section s(m_state);
    const bool on = m_fastest->isChecked();
    s.edit().fastest = on;
    QWidget *const frequencyControls[] = {m_displayEvery, m_frequency, m_arrows, m_calculations, m_fast, m_slow};
    if (on) {
        m_slider->setEnabled(false);
        m_timer1->stop();
        // showRunState disables Calculate during a run, so a disabled button here means that a
        // calculation is going on.
        if (!m_calculate->isEnabled())
            startTimer3(s);
        for (QWidget *w : frequencyControls)
            w->setEnabled(false);
        // The typed number has to be kept before the next line overwrites the field with 100;
        // switching fastest mode off writes it back from m_oldnum.
        m_oldnum = static_cast<int>(truncateToInt64(textToNumber(m_frequency->text())));
        m_frequency->setText(QStringLiteral("100"));
        s.edit().calculationNum = 0;
    } else {
        m_slider->setEnabled(true);
        if (m_calculate->isEnabled())
            m_timer1->stop();
        else
            m_timer1->start();
        for (QWidget *w : frequencyControls)
            w->setEnabled(true);
        m_frequency->setText(numberToText(static_cast<std::int64_t>(m_oldnum)));
        s.edit().calculationNum = 0;
    }
}

bool Window1::SpeedFastest_Action()
{
    // CheckBox1_Action opens a Section on the same state while this one is still held, so sections
    // must be able to nest.
    CalculationState::Section s(m_state);
    const bool on = !m_fastest->isChecked();
    SpeedFastest()->setChecked(on);
    m_fastest->setChecked(on); // raises CheckBox1_Action, inside this section
    s.edit().calculationNum = 0;
    return false;
}

} // namespace zirvo
