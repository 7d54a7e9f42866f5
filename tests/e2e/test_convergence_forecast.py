# SPDX-License-Identifier: MIT
"""The Convergence window's look ahead comes true in the real program: a saved state three passes
short of 100,001 terms is opened, the window names the value it will show there (copied with
Ctrl+Shift+C), and a paced run of one pass a second, paused and saved after each pass, shows that
very text in the main window when it gets there."""
import os
import time

import zirvo_e2e as e2e

TITLE = "^Convergence"
TARGET_TERMS = 100001  # the first count of terms at or past 10^5 from the start: odd counts only


def read_saved(s, window, path):
    s.key(window, "ctrl+s")
    lines = s.save_through_dialog("^Save your Pi$", path).decode().split("\n")
    e2e.expect(len(lines) == 8, "the saved file is %r" % lines)
    return lines[0], int(lines[1])


def named_point(s, convergence):
    """The first row of the copied forecast: its terms and value texts."""
    deadline = time.time() + 15
    text = None
    while time.time() < deadline:
        s.key(convergence, "ctrl+shift+c")
        text = s.clipboard()
        lines = (text or "").split("\n")
        # While it is worked out, a note stands where the rows come.
        if len(lines) > 2 and lines[0].startswith("Terms\t") and len(lines[1].split("\t")) == 5:
            fields = lines[1].split("\t")
            return int(fields[0]), fields[1]
        time.sleep(0.5)
    raise AssertionError("Ctrl+Shift+C in the Convergence window copied %r" % text)


def test(s):
    target_tier = 2 * TARGET_TERMS - 1
    start_tier = target_tier - 3 * 4
    value, tier = e2e.series(start_tier)
    e2e.expect(tier == start_tier, "the start state is at %d" % tier)
    docs = os.path.join(s.home, "Documents")
    start = os.path.join(docs, "start.pi")
    with open(start, "w") as f:
        f.write("%r\n%d\n0:00:00:00\n00\n00\n00\n0\n" % (value, start_tier))

    p = s.start(start)
    w = s.find_window()
    s.key(w, "ctrl+g")
    c = s.find_window(TITLE)
    terms, named = named_point(s, c)
    e2e.expect(terms == TARGET_TERMS, "the forecast's first point is at %d terms" % terms)
    e2e.expect(float(named) == e2e.series(target_tier)[0], "the forecast names %s at %d terms" % (named, terms))

    # One pass a second: nine steps of Slower from the 100 ms it starts with.
    s.key(w, *["ctrl+minus"] * 9)
    rounds = 0
    shown, at = read_saved(s, w, os.path.join(docs, "saved0.pi"))
    e2e.expect(at == start_tier, "the main window shows tier %d before the run" % at)
    while at < target_tier:
        rounds += 1
        e2e.expect(rounds <= 6, "the run does not get to %d (at %d)" % (target_tier, at))
        s.key(w, "ctrl+x")  # Calculate: the first pass a second later
        time.sleep(1.4)
        s.key(w, "ctrl+x")  # Pause
        time.sleep(0.3)
        shown, at = read_saved(s, w, os.path.join(docs, "saved%d.pi" % rounds))
    e2e.expect(at == target_tier, "paused at tier %d, past the forecast's %d" % (at, target_tier))
    e2e.expect(shown == named, "the main window shows %s at %d terms, the forecast said %s" % (shown, terms, named))
    s.quit(w, p)


if __name__ == "__main__":
    e2e.run(test, window_manager=True)
