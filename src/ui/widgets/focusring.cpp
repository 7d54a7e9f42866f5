// SPDX-License-Identifier: MIT
#include "ui/widgets/focusring.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include <utility>

namespace zirvo {

namespace {

class OverPainter : public QObject {
public:
    OverPainter(QWidget *widget, std::function<void(QWidget *, QPainter &)> draw)
        : QObject(widget), m_draw(std::move(draw))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The widget paints itself first (event() is public through QObject), then the mark goes
        // on top, still inside the same paint event.
        static_cast<QObject *>(watched)->event(event);
        auto *w = static_cast<QWidget *>(watched);
        QPainter p(w);
        m_draw(w, p);
        return true;
    }

private:
    std::function<void(QWidget *, QPainter &)> m_draw;
};

} // namespace

void paintOver(QWidget *widget, std::function<void(QWidget *, QPainter &)> draw)
{
    widget->installEventFilter(new OverPainter(widget, std::move(draw)));
}

void showFocusRing(QPushButton *button)
{
    paintOver(button, [](QWidget *w, QPainter &p) {
        QStyleOption opt;
        opt.initFrom(w);
        // As the styles do: a focus that a click gave is not marked.
        if (!(opt.state & QStyle::State_HasFocus) || !(opt.state & QStyle::State_KeyboardFocusChange))
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(w->palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(w->rect()).adjusted(3.5, 3.5, -3.5, -3.5), 1.5, 1.5);
    });
}

} // namespace zirvo
