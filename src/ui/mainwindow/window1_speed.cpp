// SPDX-License-Identifier: MIT
// The speed slider, Faster and Slower, and the switch into and out of fastest mode.
#include "ui/mainwindow/window1.h"

#include "ui/widgets/littlearrows.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace zirvo {

void Window1::Slider1_ValueChanged()
{
    m_controller->setPacedInterval(m_ui.slider->value());
}

bool Window1::SpeedFaster_Action()
{
    // The slider keeps its value within 1..1000, also while it is disabled.
    m_ui.slider->setValue(m_ui.slider->value() - 100);
    return false;
}

bool Window1::SpeedSlower_Action()
{
    m_ui.slider->setValue(m_ui.slider->value() + 100);
    return false;
}

void Window1::CheckBox1_Action()
{
    m_controller->setFastest(m_ui.fastest->isChecked());
}

bool Window1::SpeedFastest_Action()
{
    const bool on = !m_ui.fastest->isChecked();
    m_menu.SpeedFastest->setChecked(on);
    m_ui.fastest->setChecked(on); // the check box's handler switches
    return false;
}

void Window1::showFastest(bool on)
{
    m_ui.slider->setEnabled(!on);
    QWidget *const frequencyControls[] = {m_ui.displayEvery, m_ui.frequency, m_ui.arrows,
                                          m_ui.calculations, m_ui.fast,      m_ui.slow};
    for (QWidget *w : frequencyControls)
        w->setEnabled(!on);
}

} // namespace zirvo
