// SPDX-License-Identifier: MIT
#pragma once
// Marks of the keyboard's focus drawn over what a style paints of a control.

#include <functional>

class QPainter;
class QPushButton;
class QWidget;

namespace zirvo {

// Runs `draw` each time `widget` has painted itself, over what it painted.
void paintOver(QWidget *widget, std::function<void(QWidget *widget, QPainter &painter)> draw);

// A ring inside the button while the keyboard has brought the focus to it. Styles such as Fusion
// outline a focused button as they outline the default button; the ring tells the two apart.
void showFocusRing(QPushButton *button);

} // namespace zirvo
