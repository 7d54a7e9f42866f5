# SPDX-License-Identifier: MIT
"""The Convergence window in the real program: Ctrl+G opens it beside the main window during a
fastest run, Ctrl+W closes only it, and closing the main window still quits with status 0."""
import time

import zirvo_e2e as e2e

TITLE = "^Convergence"


def visible(s, title):
    return bool(s.xdo("search", "--onlyvisible", "--name", title, check=False).split())


def test(s):
    p = s.start()
    w = s.find_window()
    s.key(w, "ctrl+f", "ctrl+x", "ctrl+g")
    c = s.find_window(TITLE)
    mx, my, mw, mh = s.geometry(w)
    cx, cy, cw, ch = s.geometry(c)
    e2e.expect(cx >= mx + mw, "the Convergence window covers the main window (%d < %d)" % (cx, mx + mw))
    e2e.expect(cx + cw <= 1280 and cy + ch <= 1024, "the Convergence window leaves the screen")
    e2e.expect(cw >= 560 and ch >= 420, "the Convergence window is %dx%d" % (cw, ch))

    # Ctrl+G again brings the same window forward instead of opening another.
    s.key(w, "ctrl+g")
    time.sleep(0.3)
    ids = s.xdo("search", "--onlyvisible", "--name", TITLE, check=False).split()
    e2e.expect(len(ids) == 1, "%d Convergence windows" % len(ids))

    # Ctrl+W in it closes it alone; the calculation and the program go on.
    s.key(c, "ctrl+w")
    deadline = time.time() + 5
    while visible(s, TITLE) and time.time() < deadline:
        time.sleep(0.1)
    e2e.expect(not visible(s, TITLE), "Ctrl+W did not close the Convergence window")
    e2e.expect(p.poll() is None, "closing the Convergence window ended the program")
    e2e.expect(visible(s, "^Zirvo$"), "the main window went with it")

    # Open again, then close the main window: the program quits as it always did.
    s.key(w, "ctrl+g")
    s.find_window(TITLE)
    s.quit(w, p, "ctrl+w")


if __name__ == "__main__":
    e2e.run(test)
