"""A fastest run paused and saved holds exactly the plain series' value for its denominator.

Ctrl+F (Fastest), Ctrl+X (Calculate), half a second, Ctrl+X (Pause), then the Save button, which
writes the approximation as last computed. Line 1 must be, bit for bit, what the series stepped as
written gives at line 2's denominator: the fast loop may reorder work but never the additions.
"""
import os
import subprocess
import sys
import time

import zirvo_e2e as e2e

CONTENT_HEIGHT = 313
SAVE = (54, 256)  # the centre of PushButton4 in the content area


def test(s):
    reference = os.path.abspath(sys.argv[2])
    program = s.start()
    w = s.find_window()
    s.key(w, "ctrl+f")
    s.key(w, "ctrl+x")
    time.sleep(0.5)
    s.key(w, "ctrl+x")
    time.sleep(0.3)
    s.click_content(w, CONTENT_HEIGHT, *SAVE)
    path = os.path.join(s.home, "Documents", "fastest.pi")
    lines = s.save_through_dialog("^Save your Pi$", path).decode().split("\n")
    pi, tier = lines[0], lines[1]
    e2e.expect(tier.isdigit() and int(tier) % 2 == 1, "line 2 %r is not a tier" % tier)
    # Half a second of fastest mode is some hundred million steps on any machine this runs on.
    e2e.expect(int(tier) > 4 * 10**6, "only tier %s after half a second of fastest mode" % tier)
    out = subprocess.run([reference, tier], capture_output=True, text=True, check=True).stdout.split()
    e2e.expect(out[0] == tier, "the reference stopped at %s, not %s" % (out[0], tier))
    expected = float.fromhex(out[1])
    e2e.expect(float(pi) == expected and pi == repr(expected),
               "line 1 %r is not the plain series at %s (%r)" % (pi, tier, expected))
    s.quit(w, program)


if __name__ == "__main__":
    e2e.run(test)
