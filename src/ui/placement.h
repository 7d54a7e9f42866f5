#pragma once
// Where a window opens beside another on one screen, worked out from rectangles alone so that any
// screen can be tried without one.

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

namespace zirvo {

struct WindowSizes {
    QSize minimum;   // the smallest content that still shows everything, perhaps scrolled
    QSize preferred; // the content it opens at where there is room
    // The height it wants at a width below the preferred one (a layout that stacks when narrow);
    // none: the preferred height at any width.
    std::function<int(int)> heightForWidth;
};

// The content rectangle of a window of those sizes beside the frame `main` within the screen's
// free area `available` (both in logical pixels). `frame` is the window manager's frame around
// the content. It goes on a side of the main window - right, left, below, above, the first one
// that holds it whole; else the one with the most room (whole at a smaller width first), made as
// small as that room and no smaller than its minimum; and only where no side has room even for that, over the main
// window, on the screen as far as it goes.
QRect placeBeside(const QRect &available, const QRect &main, const QMargins &frame, const WindowSizes &sizes);

} // namespace zirvo
