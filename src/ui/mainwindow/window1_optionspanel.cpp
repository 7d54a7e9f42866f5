// SPDX-License-Identifier: MIT
// Folding the options panel away and back.
#include "ui/mainwindow/window1.h"

#include "ui/mainwindow/window1controls.h"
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
    // Places come from the table's rectangles, not from where the widgets stand, so repeating a
    // call does not move anything twice. The Calculate button, with a top of 214, goes to 214 - 87
    // = 127 when folded and back to 214 when shown.
    setContentHeight(shown ? kHeightShown : kHeightHidden);
    m_ui.options->setVisible(shown);
    m_ui.optionsFolded->setVisible(!shown);
    for (const Window1Control &row : window1Controls()) {
        if (!row.belowPanel)
            continue;
        QWidget *w = row.member.in(m_ui);
        w->move(w->x(), row.rect.top() - shift);
    }
}

void Window1::DisclosureTriangle1_Action()
{
    applyLayout(m_ui.triangle->value());
}

bool Window1::AppleShowOptions_Action()
{
    m_ui.triangle->setValue(true);
    applyLayout(true);
    // Both items carry Ctrl+, and a hidden action's shortcut does not fire, so swapping the pair
    // leaves the key to the item on display.
    m_menu.AppleShowOptions->setVisible(false);
    m_menu.AppleHideOptions->setVisible(true);
    return false;
}

bool Window1::AppleHideOptions_Action()
{
    m_ui.triangle->setValue(false);
    applyLayout(false);
    m_menu.AppleShowOptions->setVisible(true);
    m_menu.AppleHideOptions->setVisible(false);
    return false;
}

} // namespace zirvo
