// SPDX-License-Identifier: MIT
#include "ui/widgets/littlearrows.h"

#include "ui/widgets/focusring.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace zirvo {

// Joins two tool buttons into one control: a click on either and the matching arrow key end in the
// same up() or down() signal. The parent alone takes the keyboard focus, so the frame is painted
// in two halves over the buttons, and the focus events must repaint both.
LittleArrows::LittleArrows(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(tr("Up"));
    m_down->setAccessibleName(tr("Down"));
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // If a button took the focus, hasFocus() below would be false and the frame would vanish.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    setFocusPolicy(Qt::TabFocus);
    // The focus frame goes round both buttons: each draws its part, over its own edges.
    for (QToolButton *b : {m_up, m_down}) {
        paintOver(b, [this](QWidget *button, QPainter &p) {
            if (!hasFocus())
                return;
            // The inset is half the 1.5 px pen, so the stroke stays inside the button.
            const QRectF r = QRectF(button->rect()).adjusted(0.75, 0.75, -0.75, -0.75);
            p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            // Each half leaves the shared edge open; its ends run 1 px on, past the inset, to meet
            // the other half.
            if (button == m_up)
                p.drawPolyline(QPolygonF(
                    {r.bottomLeft() + QPointF(0, 1), r.topLeft(), r.topRight(), r.bottomRight() + QPointF(0, 1)}));
            else
                p.drawPolyline(QPolygonF(
                    {r.topLeft() - QPointF(0, 1), r.bottomLeft(), r.bottomRight(), r.topRight() - QPointF(0, 1)}));
        });
    }
    connect(m_up, &QToolButton::clicked, this, &LittleArrows::up);
    connect(m_down, &QToolButton::clicked, this, &LittleArrows::down);
}

void LittleArrows::resizeEvent(QResizeEvent *)
{
    // An odd height gives the lower button the spare pixel: 25 splits into 12 and 13.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

void LittleArrows::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_up->update();
    m_down->update();
}

void LittleArrows::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_up->update();
    m_down->update();
}

void LittleArrows::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        emit up();
    else if (event->key() == Qt::Key_Down)
        emit down();
    else
        QWidget::keyPressEvent(event);
}

} // namespace zirvo
