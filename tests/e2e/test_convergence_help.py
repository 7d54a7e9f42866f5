# SPDX-License-Identifier: MIT
"""The Convergence window explains itself in the real program: F1 in it opens the explanation of
that window, not the program's Help, beside it and whole on the screen; F1 in the main window is
still the program's Help; the explanation closes with the Convergence window."""
import time

import zirvo_e2e as e2e

HELP = "^About the Convergence Window$"


def visible(s, title):
    return bool(s.xdo("search", "--onlyvisible", "--name", title, check=False).split())


def test(s):
    p = s.start()
    w = s.find_window()
    s.key(w, "ctrl+g")
    c = s.find_window("^Convergence$")
    s.key(c, "F1")
    h = s.find_window(HELP)
    e2e.expect(not visible(s, "^Zirvo Help$"), "F1 in the Convergence window opened the program's Help")
    hx, hy, hw, hh = s.geometry(h)
    e2e.expect(hx >= 0 and hy >= 0 and hx + hw <= 1280 and hy + hh <= 1024,
               "the explanation leaves the screen: %d,%d %dx%d" % (hx, hy, hw, hh))

    # F1 again brings the same one up; there is never a second.
    s.key(c, "F1")
    time.sleep(0.3)
    ids = s.xdo("search", "--onlyvisible", "--name", HELP, check=False).split()
    e2e.expect(len(ids) == 1, "%d explanations" % len(ids))

    # The main window's F1 is the program's Help as before.
    s.key(w, "F1")
    s.find_window("^Zirvo Help$")

    # It goes with the window it explains.
    s.key(c, "ctrl+w")
    deadline = time.time() + 5
    while visible(s, HELP) and time.time() < deadline:
        time.sleep(0.1)
    e2e.expect(not visible(s, HELP), "the explanation stayed after its window closed")
    s.quit(w, p)


if __name__ == "__main__":
    e2e.run(test, window_manager=True)
