// SPDX-License-Identifier: MIT
#include "ui/placement.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

namespace zirvo {

namespace {

// Between the two windows' frames where the screen has room for it.
constexpr int kGap = 12;

} // namespace

namespace {

// The content rectangle on the side of `avoid` that keeps the most of a window of those sizes,
// no smaller than `floor`; none where no side has room for that.
std::optional<QRect> onASide(const QRect &available, const QRect &avoid, const QMargins &frame,
                             const WindowSizes &sizes, QSize floor)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize preferred = sizes.preferred.expandedTo(sizes.minimum).expandedTo(floor);
    // The content it wants at that content width.
    auto wanted = [&](int width) {
        int height = preferred.height();
        if (width < preferred.width() && sizes.heightForWidth)
            height = std::max(height, sizes.heightForWidth(width));
        return QSize(width, height);
    };
    // The free room on each side of the rectangle, in the order they are tried.
    auto sidesApart = [&](int gap) {
        return std::array<QRect, 4>{
            QRect(QPoint(avoid.right() + 1 + gap, available.top()), available.bottomRight()),
            QRect(available.topLeft(), QPoint(avoid.left() - 1 - gap, available.bottom())),
            QRect(QPoint(available.left(), avoid.bottom() + 1 + gap), available.bottomRight()),
            QRect(available.topLeft(), QPoint(available.right(), avoid.top() - 1 - gap)),
        };
    };
    // What the window keeps on a side: its content, as wide as it wants and the room allows,
    // then as high. Empty when not even the floor fits.
    auto fitted = [&](const QRect &side) {
        const int roomWidth = side.width() - frameWidth;
        const int roomHeight = side.height() - frameHeight;
        if (roomWidth < floor.width() || roomHeight < floor.height())
            return QSize();
        const QSize want = wanted(std::min(preferred.width(), roomWidth));
        return QSize(want.width(), std::clamp(want.height(), floor.height(), roomHeight));
    };
    // Level with the rectangle's top (or its left edge above and below), moved along the side to
    // stay on the screen. `size` is the framed size.
    auto at = [&](const QRect &side, int index, QSize size) {
        QPoint p = index < 2 ? QPoint(index == 0 ? side.left() : side.right() + 1 - size.width(), avoid.top())
                             : QPoint(avoid.left(), index == 2 ? side.top() : side.bottom() + 1 - size.height());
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
    return std::nullopt;
}

qint64 area(const QRect &r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

QRect placeBeside(const QRect &available, const QRect &main, const QMargins &frame, const WindowSizes &sizes,
                  const QRect &keepInSight)
{
    const QSize minimum = sizes.minimum.expandedTo(QSize(1, 1));
    const QSize least = sizes.least.isEmpty() ? minimum : sizes.least;
    const QSize preferred = sizes.preferred.expandedTo(minimum);
    const QRect keep = keepInSight.isEmpty() ? main : keepInSight.intersected(main);
    // Beside the main window, everything in it whole (perhaps scrolled up and down); then beside
    // it still, in the room there is, its contents scrolled both ways; then over the main
    // window's edges, beside what must stay in sight of it.
    if (auto r = onASide(available, main, frame, sizes, minimum))
        return *r;
    if (least != minimum)
        if (auto r = onASide(available, main, frame, sizes, least))
            return *r;
    if (keep != main)
        if (auto r = onASide(available, keep, frame, sizes, least))
            return *r;
    // No side has room even for its smallest: over the main window, on the side where it covers
    // the least of what must stay in sight (then of the main window), pushed to the screen's edge
    // there and no larger across than its smallest, so that as much of the main window as may be
    // stays in sight (and its Pause button in reach).
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    auto wanted = [&](int width) {
        int height = preferred.height();
        if (width < preferred.width() && sizes.heightForWidth)
            height = std::max(height, sizes.heightForWidth(width));
        return height;
    };
    const QSize room(std::max(least.width(), available.width() - frameWidth),
                     std::max(least.height(), available.height() - frameHeight));
    // Beside it: its smallest width, as high as it wants there; above or below: its smallest
    // height, as wide as it wants.
    const QSize narrow(least.width(), std::clamp(wanted(least.width()), least.height(), room.height()));
    const QSize low(std::min(preferred.width(), room.width()), least.height());
    QRect best;
    std::pair<qint64, qint64> leastCovered{-1, -1};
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
        const std::pair<qint64, qint64> covered{area(r.intersected(keep)), area(r.intersected(main))};
        if (leastCovered.first < 0 || covered < leastCovered) {
            leastCovered = covered;
            best = r;
        }
    }
    return best.marginsRemoved(frame);
}

QList<QRect> freeRects(const QRect &available, const QList<QRect> &taken)
{
    QList<QRect> free{available};
    for (const QRect &t : taken) {
        QList<QRect> cut;
        for (const QRect &f : std::as_const(free)) {
            if (!f.intersects(t)) {
                cut << f;
                continue;
            }
            if (t.left() > f.left())
                cut << QRect(f.topLeft(), QPoint(t.left() - 1, f.bottom()));
            if (t.right() < f.right())
                cut << QRect(QPoint(t.right() + 1, f.top()), f.bottomRight());
            if (t.top() > f.top())
                cut << QRect(f.topLeft(), QPoint(f.right(), t.top() - 1));
            if (t.bottom() < f.bottom())
                cut << QRect(QPoint(f.left(), t.bottom() + 1), f.bottomRight());
        }
        // Only the largest: none that lies inside another (of two alike, the first).
        free.clear();
        for (qsizetype i = 0; i < cut.size(); ++i) {
            bool inside = false;
            for (qsizetype j = 0; j < cut.size() && !inside; ++j)
                inside = j != i && cut[j].contains(cut[i]) && (cut[j] != cut[i] || j < i);
            if (!inside)
                free << cut[i];
        }
    }
    return free;
}

QRect placeClear(const QRect &available, const QList<QRect> &keepClear, const QRect &near, const QMargins &frame,
                 const WindowSizes &sizes)
{
    const QSize minimum = sizes.minimum.expandedTo(QSize(1, 1));
    const QSize preferred = sizes.preferred.expandedTo(minimum).grownBy(frame);
    const QSize floor = minimum.grownBy(frame);
    // Where it would go beside `near`, in the order tried: right, left, below, above.
    auto wish = [&](int side, QSize size) {
        switch (side) {
        case 0:
            return QPoint(near.right() + 1 + kGap, near.top());
        case 1:
            return QPoint(near.left() - kGap - size.width(), near.top());
        case 2:
            return QPoint(near.left(), near.bottom() + 1 + kGap);
        default:
            return QPoint(near.left(), near.top() - kGap - size.height());
        }
    };
    // Clear of all of them, else of fewer: the last one first is given up.
    for (qsizetype count = keepClear.size(); count > 0; --count) {
        for (int gap : {kGap, 0}) {
            QList<QRect> taken;
            for (qsizetype i = 0; i < count; ++i)
                taken << keepClear[i].adjusted(-gap, -gap, gap, gap);
            QRect best;
            std::tuple<bool, qint64, qint64> bestScore;
            for (const QRect &f : freeRects(available, taken)) {
                if (f.width() < floor.width() || f.height() < floor.height())
                    continue;
                const QSize size = preferred.boundedTo(f.size());
                for (int side = 0; side < 4; ++side) {
                    const QPoint w = wish(side, size);
                    const QPoint p(std::clamp(w.x(), f.left(), f.right() + 1 - size.width()),
                                   std::clamp(w.y(), f.top(), f.bottom() + 1 - size.height()));
                    // Whole first, then the largest, then the nearest to where it was wished.
                    const std::tuple<bool, qint64, qint64> score{size == preferred, area(QRect(p, size)),
                                                                 -(p - w).manhattanLength()};
                    if (best.isNull() || score > bestScore) {
                        best = QRect(p, size);
                        bestScore = score;
                    }
                }
            }
            if (!best.isNull())
                return best.marginsRemoved(frame);
        }
    }
    // No room clear of even the first: at the screen's corner where it covers the least of it.
    const QSize size = preferred.boundedTo(available.size()).expandedTo(floor);
    QRect best;
    qint64 leastCovered = -1;
    const QRect first = keepClear.isEmpty() ? QRect() : keepClear.first();
    for (const QPoint corner : {available.topRight() - QPoint(size.width() - 1, 0), available.topLeft(),
                                available.bottomRight() - QPoint(size.width() - 1, size.height() - 1),
                                available.bottomLeft() - QPoint(0, size.height() - 1)}) {
        const QRect r(corner, size);
        const qint64 covered = area(r.intersected(first));
        if (leastCovered < 0 || covered < leastCovered) {
            leastCovered = covered;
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

QRect keptInSight(const QWidget *main)
{
    // The main window's value field, its run buttons and its time and count with their captions:
    // what a person watches and presses while another window is open beside it.
    static const char *const names[] = {"EditField1",  "PushButton1",  "PushButton2",  "PushButton3",
                                        "StaticText9", "StaticText10", "StaticText11", "StaticText12"};
    QRect kept;
    for (const char *name : names) {
        const auto *w = main->findChild<QWidget *>(QLatin1String(name));
        if (w && w->isVisibleTo(main))
            kept |= QRect(w->mapTo(main, QPoint(0, 0)) + main->geometry().topLeft(), w->size());
    }
    return kept;
}

void placeWindowBeside(QWidget *window, const QWidget *main, const QMargins &frame, const WindowSizes &sizes)
{
    const QScreen *screen = main->screen();
    if (!screen) {
        window->resize(sizes.preferred);
        return;
    }
    const QRect r = placeBeside(screen->availableGeometry(), main->frameGeometry(), frame, sizes, keptInSight(main));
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

void placeNewWindowClear(QWidget *window, const QWidget *near, const QWidget *main, const WindowSizes &sizes)
{
    const QScreen *screen = near->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The compositor places it.
        window->resize(sizes.preferred.boundedTo(available.size()));
        return;
    }
    QList<QRect> keepClear;
    if (main)
        keepClear << keptInSight(main) << main->frameGeometry();
    keepClear << near->frameGeometry();
    keepClear.removeAll(QRect());
    // Not framed yet: a frame like near's.
    const QMargins frame = frameMargins(near);
    const QRect r = placeClear(available, keepClear, near->frameGeometry(), frame, sizes);
    window->resize(r.size());
    // A top-level's position is that of its frame.
    window->move(r.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace zirvo
