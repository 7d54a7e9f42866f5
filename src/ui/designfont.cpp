// SPDX-License-Identifier: MIT
#include "ui/designfont.h"

#include <QWidget>

namespace zirvo {

// Derives a widget's font from the one it already has, replacing the families only for Condensed
// and fixing the size in pixels.
QFont designFont(QFont base, int points, DesignFace face)
{
    if (face == DesignFace::Condensed)
        base.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    base.setPixelSize(points);
    return base;
}

void setDesignFont(QWidget *w, int points, DesignFace face)
{
    w->setFont(designFont(w->font(), points, face));
}

} // namespace zirvo
