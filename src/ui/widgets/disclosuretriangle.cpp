// SPDX-License-Identifier: MIT
#include "ui/widgets/disclosuretriangle.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace zirvo {

DisclosureTriangle::DisclosureTriangle(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(true);
    // A click leaves the focus where it was; Tab can bring it here.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void DisclosureTriangle::setValue(bool open)
{
    // setChecked() emits toggled() on a change; the blocker drops that signal for the length of
    // this call.
    const QSignalBlocker blocker(this);
    setChecked(open);
    update();
}

void DisclosureTriangle::nextCheckState()
{
    // Runs on a click before clicked() is emitted, so a slot connected to clicked() reads the new
    // value().
    setChecked(!isChecked());
}

void DisclosureTriangle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    if (value()) { // open: pointing down
        path.moveTo(r.left(), r.top() + r.height() * 0.2);
        path.lineTo(r.right(), r.top() + r.height() * 0.2);
        path.lineTo(r.center().x(), r.bottom() - r.height() * 0.1);
    } else { // closed: pointing right
        // In a 15 px square r spans 1.5 to 13.5: the base stands at x = 3.9 and the tip at 12.3.
        path.moveTo(r.left() + r.width() * 0.2, r.top());
        path.lineTo(r.right() - r.width() * 0.1, r.center().y());
        path.lineTo(r.left() + r.width() * 0.2, r.bottom());
    }
    path.closeSubpath();
    QColor c = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    if (isDown())
        c = palette().color(QPalette::Highlight);
    p.fillPath(path, c);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // Half a pixel in, the 1 px pen covers whole pixels and stays inside the widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace zirvo
