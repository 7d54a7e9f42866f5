# SPDX-License-Identifier: MIT
"""A typical run, end to end, with real input only: Calculate, paced steps, fastest mode on and
off, Pause, Save through the real dialog, Start Over, Open through the real dialog, Calculate
again, a second save, folding the options, the About and Help windows, Quit.

Each saved approximation is checked against the partial sum of the series for its denominator,
computed here independently in exact or high-precision arithmetic.
"""
import os
import time
from decimal import Decimal

import zirvo_e2e as e2e

CONTENT_HEIGHT = 313
CALCULATE = (240, 224)  # centre of PushButton1 in the content area


def read_saved(path, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            time.sleep(0.2)
            with open(path) as f:
                lines = f.read().split("\n")
            e2e.expect(len(lines) == 8 and lines[7] == "", "%s is not seven lines: %r" % (path, lines))
            return lines[:7]
        time.sleep(0.1)
    raise AssertionError("%s was not written" % path)


def check_saved(lines):
    pi, tier, caption, sec, minute, hour, day = lines
    e2e.expect(tier.isdigit() and int(tier) % 2 == 1, "line 2 %r" % tier)
    e2e.expect(caption == "%s:%s:%s:%s" % (day, hour, minute, sec), "line 3 %r vs %r" % (caption, lines[3:]))
    error = abs(Decimal(pi) - e2e.partial_sum((int(tier) + 1) // 2))
    e2e.expect(error <= Decimal("1e-9"), "line 1 %s is %s away from the sum at %s" % (pi, error, tier))
    return int(tier), int(sec) + 60 * int(minute)


def through_dialog(s, title, path):
    dialog = s.find_window("^%s$" % title)
    s.focus(dialog)
    s.xdo("key", "--clearmodifiers", "ctrl+a")
    s.type_text(path)
    s.xdo("key", "Return")
    time.sleep(0.4)


def gone(s, title, timeout=5):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not s.xdo("search", "--onlyvisible", "--name", title, check=False):
            return True
        time.sleep(0.1)
    return False


def test(s):
    docs = os.path.join(s.home, "Documents")
    p = s.start()
    w = s.find_window()
    full_height = s.geometry(w)[3]

    s.click_content(w, CONTENT_HEIGHT, *CALCULATE)
    time.sleep(2.0)                       # paced, one step every 100 ms
    s.key(w, "ctrl+f")                    # fastest mode, running on the thread
    time.sleep(1.0)
    s.key(w, "ctrl+f")                    # back to the paced timer
    time.sleep(1.0)
    s.key(w, "ctrl+x")                    # Pause
    time.sleep(0.3)

    first = os.path.join(docs, "first.pi")
    s.key(w, "ctrl+s")
    through_dialog(s, "Save your Pi", first)
    tier1, clock1 = check_saved(read_saved(first))
    e2e.expect(tier1 > 1000, "fastest mode added few terms: tier %d" % tier1)

    s.key(w, "ctrl+z")                    # Start Over
    s.key(w, "ctrl+o")
    through_dialog(s, "Select a Pi file", first)
    s.key(w, "ctrl+x")                    # Calculate resumes from the file
    time.sleep(2.2)
    s.key(w, "ctrl+x")
    time.sleep(0.3)
    second = os.path.join(docs, "second.pi")
    s.key(w, "ctrl+s")
    through_dialog(s, "Save your Pi", second)
    tier2, clock2 = check_saved(read_saved(second))
    e2e.expect(tier2 > tier1, "the second save's tier %d is not past the first's %d" % (tier2, tier1))
    e2e.expect(clock2 >= clock1 + 1, "the clock did not count on from the loaded time (%d, %d)" % (clock1, clock2))

    s.key(w, "ctrl+comma")                # fold the options
    time.sleep(0.3)
    e2e.expect(s.geometry(w)[3] == full_height - 87, "folded height %d" % s.geometry(w)[3])
    s.key(w, "ctrl+comma")                # and unfold
    time.sleep(0.3)
    e2e.expect(s.geometry(w)[3] == full_height, "unfolded height %d" % s.geometry(w)[3])

    for keys, title in (("ctrl+slash", "^About Zirvo$"), ("ctrl+question", "^Zirvo Help$")):
        s.key(w, keys)
        other = s.find_window(title)
        s.key(other, "ctrl+w")
        e2e.expect(gone(s, title), "%s did not close on Ctrl+W" % title)
        e2e.expect(p.poll() is None, "closing %s ended the program" % title)

    s.quit(w, p)


if __name__ == "__main__":
    e2e.run(test)
