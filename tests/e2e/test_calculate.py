# SPDX-License-Identifier: MIT
"""Calculate and Pause in the real program: a click on Calculate starts the calculation (the clock
and the term count move on screen), Ctrl+X pauses it (they stand still), and the window still
answers: Ctrl+W closes it and the program ends with status 0."""
import os
import subprocess
import tempfile
import time

import zirvo_e2e as e2e

CONTENT_HEIGHT = 313
CALCULATE = (201 + 40, 214 + 10)  # the middle of PushButton1, in content coordinates
# In content coordinates (x, y, width, height): the elapsed time (StaticText10) and the row of the
# last term and the term count (StaticText7 to StaticText12). No button is inside either, so a
# focus frame moving between buttons changes neither.
CLOCK = (208, 250, 72, 15)
TERMS = (63, 278, 217, 15)


class Screen:
    """Grabs the screen as raw RGB and cuts out a rectangle of the main window's content."""

    def __init__(self, session, window):
        self.s = session
        self.window = window
        self.dir = tempfile.mkdtemp(prefix="zirvo-shots-")
        self.n = 0

    def crops(self):
        """The clock's and the terms' rectangles, from one screenshot."""
        wx, wy, _, wh = self.s.geometry(self.window)
        menu = wh - CONTENT_HEIGHT
        self.n += 1
        path = os.path.join(self.dir, "shot%d.rgb" % self.n)
        subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:" + path],
                       env=self.s.env, check=True, timeout=30)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        width = 1280
        e2e.expect(len(data) == width * 1024 * 3, "unexpected screenshot size %d" % len(data))
        out = []
        for x, y, w, h in (CLOCK, TERMS):
            x += wx
            y += wy + menu
            out.append(b"".join(data[((y + r) * width + x) * 3:((y + r) * width + x + w) * 3] for r in range(h)))
        return tuple(out)


def wait_for(screen, predicate, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        now = screen.crops()
        if predicate(now):
            return now
        time.sleep(0.1)
    return None


def test(s):
    p = s.start()
    w = s.find_window()
    _, _, width, height = s.geometry(w)
    menu = height - CONTENT_HEIGHT
    e2e.expect(width == 300 and 15 <= menu <= 40, "window %dx%d is not the main window's size" % (width, height))
    s.focus(w)
    screen = Screen(s, w)

    start = screen.crops()
    for name, area in zip(("clock", "terms"), start):
        e2e.expect(len(set(area)) > 1, "the %s area is blank: no caption drawn there" % name)
    time.sleep(0.5)
    e2e.expect(screen.crops() == start, "the captions change before Calculate")

    s.click_content(w, CONTENT_HEIGHT, *CALCULATE)
    time.sleep(1.5)
    running = wait_for(screen, lambda now: now[0] != start[0] and now[1] != start[1], 5)
    e2e.expect(running is not None, "the clock and the term count did not both move after a click on Calculate")
    e2e.expect(wait_for(screen, lambda now: now[1] != running[1], 5) is not None,
               "the term count stopped while running")

    s.key(w, "ctrl+x")
    e2e.expect(p.poll() is None, "the program ended after Ctrl+X")
    time.sleep(0.3)  # a step already under way is drawn
    stopped = screen.crops()
    time.sleep(1.5)  # longer than a clock tick and many steps
    e2e.expect(screen.crops() == stopped, "the captions still change after Ctrl+X: not paused")

    s.quit(w, p, "ctrl+w")


if __name__ == "__main__":
    e2e.run(test)
