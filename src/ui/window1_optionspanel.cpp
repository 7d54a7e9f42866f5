// Folding the options panel away and back.
#include "ui/window1.h"

#include "ui/widgets/disclosuretriangle.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace zirvo {

void Window1::applyLayout(bool shown)
{
    // Folding moves everything below the panel up by the panel's 87 pixels.
    const int shift = shown ? 0 : kHeightShown - kHeightHidden;
    setContentHeight(shown ? kHeightShown : kHeightHidden);
    m_options->setVisible(shown);
    m_optionsFolded->setVisible(!shown);
    // These tops repeat the unfolded y positions of the kBelow rows in window1Controls(), so a
    // change to either place needs the other. Each move starts from the fixed number and not from
    // the current position, so calling this twice with the same argument shifts nothing further.
    // Folded, Calculate goes from 214 to 214 - 87 = 127.
    const std::pair<QWidget *, int> tops[] = {
        {m_calculate, 214}, {m_pause, 214},    {m_startOver, 214},   {m_save, 246},
        {m_open, 246},      {m_lastTerm, 278}, {m_accuracyLabel, 278}, {m_timeLabel, 250},
        {m_elapsed, 250},   {m_calculationLabel, 278}, {m_termCount, 278},
    };
    for (const auto &[w, top] : tops)
        w->move(w->x(), top - shift);
}

void Window1::DisclosureTriangle1_Action()
{
    applyLayout(m_triangle->value());
}

// The triangle is set first so that it agrees with the panel, and then the two menu entries change
// places.
bool Window1::AppleShowOptions_Action()
{
    m_triangle->setValue(true);
    applyLayout(true);
    AppleShowOptions()->setVisible(false);
    AppleHideOptions()->setVisible(true);
    return false;
}

bool Window1::AppleHideOptions_Action()
{
    m_triangle->setValue(false);
    applyLayout(false);
    AppleShowOptions()->setVisible(true);
    AppleHideOptions()->setVisible(false);
    return false;
}

} // namespace zirvo
