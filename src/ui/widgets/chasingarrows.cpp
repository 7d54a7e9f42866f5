// SPDX-License-Identifier: MIT
#include "ui/widgets/chasingarrows.h"

#include <QPainter>
#include <QTimerEvent>

namespace zirvo {

namespace {
constexpr int kSpokes = 12;
// The phase moves one spoke per frame, so a full turn takes 12 * 80 = 960 ms.
constexpr int kFrameMs = 80;
} // namespace

ChasingArrows::ChasingArrows(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChasingArrows::showEvent(QShowEvent *)
{
    m_timer.start(kFrameMs, this);
}

void ChasingArrows::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void ChasingArrows::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_phase = (m_phase + 1) % kSpokes;
    update();
}

void ChasingArrows::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    QPen pen;
    // Strokes scale with the shorter side, 2 px wide at 18, and stay at 1.5 px below 13.5.
    pen.setWidthF(qMax(1.5, side / 9.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = base;
        // The spoke at the phase is darkest; the others fade behind it.
        const int age = (m_phase - i + kSpokes) % kSpokes;
        // Opacity falls from 1.0 at age 0 to about 0.22 at age 11; with m_phase 2, spoke 3 has age
        // (2 - 3 + 12) % 12 = 11.
        c.setAlphaF(1.0 - age * (0.85 / kSpokes));
        pen.setColor(c);
        p.setPen(pen);
        // Each rotation starts from the centred origin; without save and restore the angles would
        // add up.
        p.save();
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        p.restore();
    }
}

} // namespace zirvo
