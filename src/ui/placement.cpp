#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace zirvo {

namespace {

// Between the two windows' frames where the screen has room for it.
constexpr int kGap = 12;

} // namespace

QRect placeBeside(const QRect &available, const QRect &main, const QMargins &frame, const WindowSizes &sizes)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize minimum = sizes.minimum.expandedTo(QSize(1, 1));
    const QSize preferred = sizes.preferred.expandedTo(minimum);
    // The content it wants at that content width.
    auto wanted = [&](int width) {
        int height = preferred.height();
        if (width < preferred.width() && sizes.heightForWidth)
            height = std::max(height, sizes.heightForWidth(width));
        return QSize(width, height);
    };
    // The free room on each side of the main window, in the order they are tried.
    auto sidesApart = [&](int gap) {
        return std::array<QRect, 4>{
            QRect(QPoint(main.right() + 1 + gap, available.top()), available.bottomRight()),
            QRect(available.topLeft(), QPoint(main.left() - 1 - gap, available.bottom())),
            QRect(QPoint(available.left(), main.bottom() + 1 + gap), available.bottomRight()),
            QRect(available.topLeft(), QPoint(available.right(), main.top() - 1 - gap)),
        };
    };
    // What the window keeps on a side: its content, as wide as it wants and the room allows,
    // then as high. Empty when not even the minimum fits.
    auto fitted = [&](const QRect &side) {
        const int roomWidth = side.width() - frameWidth;
        const int roomHeight = side.height() - frameHeight;
        if (roomWidth < minimum.width() || roomHeight < minimum.height())
            return QSize();
        const QSize want = wanted(std::min(preferred.width(), roomWidth));
        return QSize(want.width(), std::clamp(want.height(), minimum.height(), roomHeight));
    };
    // Level with the main window's top (or its left edge above and below), moved along the side to
    // stay on the screen. `size` is the framed size.
    auto at = [&](const QRect &side, int index, QSize size) {
        QPoint p = index < 2 ? QPoint(index == 0 ? side.left() : side.right() + 1 - size.width(), main.top())
                             : QPoint(main.left(), index == 2 ? side.top() : side.bottom() + 1 - size.height());
        p.setX(std::clamp(p.x(), side.left(), std::max(side.left(), side.right() + 1 - size.width())));
        p.setY(std::clamp(p.y(), side.top(), std::max(side.top(), side.bottom() + 1 - size.height())));
        return QRect(p, size).marginsRemoved(frame);
    };
    for (int gap : {kGap, 0}) {
        const std::array<QRect, 4> sides = sidesApart(gap);
        int best = -1;
        std::pair<bool, double> bestRoom{false, 0};
        for (int i = 0; i < 4; ++i) {
            const QSize size = fitted(sides[i]);
            if (size.isEmpty())
                continue;
            // Whole: everything it wants at that width, nothing scrolled. How much it keeps: of its
            // width, and of the height it wants there.
            const int height = wanted(size.width()).height();
            const bool whole = size.height() >= height;
            const double kept =
                double(size.width()) / preferred.width() * std::min(1.0, double(size.height()) / height);
            // Whole before cut short; then the side that keeps the most, where a later side wins only
            // with clearly more (a quarter), so that alike sides go in order.
            if (best < 0 || (whole && !bestRoom.first) || (whole == bestRoom.first && kept > bestRoom.second * 1.25)) {
                best = i;
                bestRoom = {whole, kept};
            }
        }
        if (best >= 0)
            return at(sides[best], best, fitted(sides[best]).grownBy(frame));
    }
    // No side has room even for its smallest: over the main window, on the side where it covers
    // the least of it, pushed to the screen's edge there and no larger across than its smallest,
    // so that as much of the main window as may be stays in sight (and its Pause button in reach).
    const QSize room(std::max(minimum.width(), available.width() - frameWidth),
                     std::max(minimum.height(), available.height() - frameHeight));
    // Beside it: its smallest width, as high as it wants there; above or below: its smallest
    // height, as wide as it wants.
    const QSize narrow(minimum.width(), std::clamp(wanted(minimum.width()).height(), minimum.height(), room.height()));
    const QSize low(std::min(preferred.width(), room.width()), minimum.height());
    QRect best;
    qint64 leastCovered = -1;
    for (int i = 0; i < 4; ++i) {
        QRect r(QPoint(), (i < 2 ? narrow : low).grownBy(frame));
        if (i < 2)
            r.moveTopLeft(QPoint(i == 0 ? available.right() + 1 - r.width() : available.left(), main.top()));
        else
            r.moveTopLeft(QPoint(main.left(), i == 2 ? available.bottom() + 1 - r.height() : available.top()));
        r.moveRight(std::min(r.right(), available.right()));
        r.moveLeft(std::max(r.left(), available.left()));
        r.moveBottom(std::min(r.bottom(), available.bottom()));
        r.moveTop(std::max(r.top(), available.top()));
        const QRect covered = r.intersected(main);
        const qint64 area = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (leastCovered < 0 || area < leastCovered) {
            leastCovered = area;
            best = r;
        }
    }
    return best.marginsRemoved(frame);
}

QMargins frameMargins(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void placeWindowBeside(QWidget *window, const QWidget *main, const QMargins &frame, const WindowSizes &sizes)
{
    const QScreen *screen = main->screen();
    if (!screen) {
        window->resize(sizes.preferred);
        return;
    }
    const QRect r = placeBeside(screen->availableGeometry(), main->frameGeometry(), frame, sizes);
    window->resize(r.size());
    // A top-level's position is that of its frame.
    window->move(r.topLeft() - QPoint(frame.left(), frame.top()));
}

std::optional<QMargins> placeNewWindowBeside(QWidget *window, const QWidget *main, const WindowSizes &sizes)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        const QScreen *screen = main->screen();
        QSize size = sizes.preferred;
        if (screen)
            size = size.boundedTo(screen->availableGeometry().size()).expandedTo(sizes.minimum);
        window->resize(size);
        return std::nullopt;
    }
    const QMargins frame = frameMargins(main);
    placeWindowBeside(window, main, frame, sizes);
    return frame;
}

} // namespace zirvo
