// SPDX-License-Identifier: MIT
#pragma once
// The windows' font sizes are points of a 72-dpi design; a pixel size of the same number keeps
// their proportions on any screen.

#include <QFont>

class QWidget;

namespace zirvo {

enum class DesignFace {
    Inherited, // the widget's own family
    Condensed, // DejaVu Sans Condensed, for captions held to narrow rectangles
};

// The font a widget with `base` shows at the design size `points`.
QFont designFont(QFont base, int points, DesignFace face);
// Gives the widget its font at the design size `points`.
void setDesignFont(QWidget *w, int points, DesignFace face);

} // namespace zirvo
