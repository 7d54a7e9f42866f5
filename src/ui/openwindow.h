// SPDX-License-Identifier: MIT
#pragma once
// The windows of which at most one is open at a time: About, Help, Convergence.

#include <QPointer>
#include <QWidget>

#include <utility>

namespace zirvo {

// The open one, or a new one made from `args` when none is. Closing such a window deletes it,
// which clears `open`.
template <typename W, typename... Args> W *openOrNew(QPointer<W> &open, Args &&...args)
{
    if (!open)
        open = new W(std::forward<Args>(args)...);
    return open;
}

// Shown in front of the other windows, and active.
inline void bringForward(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace zirvo
