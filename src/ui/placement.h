// SPDX-License-Identifier: MIT
#pragma once
// Where a window opens beside another on one screen, worked out from rectangles alone so that any
// screen can be tried without one.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

namespace zirvo {

struct WindowSizes {
    QSize minimum;   // the smallest content that still shows everything, perhaps scrolled
    QSize preferred; // the content it opens at where there is room
    // The smallest it is any use at, its contents scrolled both ways, for a screen with no room
    // beside the main window for the minimum; empty: the minimum.
    QSize least;
    // The height it wants at a width below the preferred one (a layout that stacks when narrow);
    // none: the preferred height at any width.
    std::function<int(int)> heightForWidth;
};

// The content rectangle of a window of those sizes beside the frame `main` within the screen's
// free area `available` (both in logical pixels). `frame` is the window manager's frame around
// the content. It goes on a side of the main window - right, left, below, above, the first one
// that holds it whole; else the one with the most room (whole at a smaller width first), made as
// small as that room and no smaller than its minimum. Where no side has room for that, it takes
// the room a side has down to its least size; then, over the main window's edges, a side of
// `keepInSight` (the part of the main window that must stay in sight; empty: all of it). Only
// where not even that has room does it go over the main window, on the side where it covers the
// least of that part, at the screen's edge and at its least size across.
QRect placeBeside(const QRect &available, const QRect &main, const QMargins &frame, const WindowSizes &sizes,
                  const QRect &keepInSight = QRect());

// The largest rectangles of `available` that overlap none of `taken`.
QList<QRect> freeRects(const QRect &available, const QList<QRect> &taken);

// The content rectangle of a window of those sizes within `available` whose frame covers none of
// `keepClear`, as close beside `near` (right, left, below, above) as the room allows: whole
// where it can be, else as large as the room and no smaller than its minimum. Where no place is
// clear of them all, the last of them is given up first. With no place clear of even the first,
// at the screen's corner where it covers the least of that.
QRect placeClear(const QRect &available, const QList<QRect> &keepClear, const QRect &near, const QMargins &frame,
                 const WindowSizes &sizes);

// What of the main window must stay in sight while another window is open beside it, on the
// screen: its value field, its run buttons, its time and count with their captions. Empty where
// it has none of them.
QRect keptInSight(const QWidget *main);

// The window manager's frame around a top-level window, as far as Qt knows it.
QMargins frameMargins(const QWidget *window);

// Sizes and moves the top-level `window` to placeBeside's rectangle beside `main` on main's
// screen, for a frame of that size; only sizes it to its preferred size where main has no screen.
void placeWindowBeside(QWidget *window, const QWidget *main, const QMargins &frame, const WindowSizes &sizes);

// Places a window that is not shown yet beside `main`. Its own frame is unknown until the window
// manager has framed it: main's is the best guess, and is returned so that the window can be
// placed again with its own once that is known. Where the platform places windows itself
// (Wayland, where a program sees no global positions) it is only sized to fit main's screen, and
// there is no guess.
std::optional<QMargins> placeNewWindowBeside(QWidget *window, const QWidget *main, const WindowSizes &sizes);

// Places a window that is not shown yet beside `near`, by placeClear on near's screen: clear of
// what must stay in sight of `main` (may be null), then of main, then of near, the last given up
// first. Its own frame, unknown until the window manager has framed it, is taken to be like near's.
// Where the platform places windows itself (Wayland) it is only made no larger than near's screen;
// where near has no screen it keeps its size.
void placeNewWindowClear(QWidget *window, const QWidget *near, const QWidget *main, const WindowSizes &sizes);

} // namespace zirvo
