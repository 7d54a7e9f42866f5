# SPDX-License-Identifier: MIT
"""A second launch while Zirvo is minimized, under a window manager (openbox): `zirvo file.pi`
hands the file over and ends with status 0, and the running window comes back from minimized,
holding the file, active. The launch carries a startup id, as a desktop's launcher gives it."""
import os
import subprocess
import time

import zirvo_e2e as e2e


def window_state(s, window):
    r = subprocess.run(["xprop", "-id", window, "WM_STATE"], env=s.env, capture_output=True, text=True,
                       timeout=10)
    return r.stdout


def test(s):
    s.start()
    w = s.find_window()
    s.focus(w)
    s.xdo("windowminimize", "--sync", w)
    deadline = time.time() + 10
    while "Iconic" not in window_state(s, w) and time.time() < deadline:
        time.sleep(0.1)
    e2e.expect("Iconic" in window_state(s, w), "the window did not minimize: %s" % window_state(s, w))

    path = os.path.join(s.home, "Documents", "saved.pi")
    content = "3.1415916535897743\n2000001\n0:00:00:05\n05\n00\n00\n0\n"
    with open(path, "w") as f:
        f.write(content)
    env = dict(s.env, DESKTOP_STARTUP_ID="e2e-launcher-1_TIME0")
    second = subprocess.run([s.program, path], env=env, capture_output=True, text=True, timeout=30)
    e2e.expect(second.returncode == 0, "the second launch ended with %d: %s" % (second.returncode, second.stderr))

    deadline = time.time() + 10
    while "Normal" not in window_state(s, w) and time.time() < deadline:
        time.sleep(0.1)
    e2e.expect("Normal" in window_state(s, w), "the window stayed minimized: %s" % window_state(s, w))
    e2e.expect(w in s.xdo("search", "--onlyvisible", "--name", "^Zirvo$", check=False).split(),
               "the window is not shown")
    deadline = time.time() + 10
    while s.xdo("getactivewindow", check=False) != w and time.time() < deadline:
        time.sleep(0.1)
    e2e.expect(s.xdo("getactivewindow", check=False) == w, "the window is not the active one")

    # The window holds the file: saved again, it is the same seven lines.
    s.key(w, "ctrl+s")
    saved = s.save_through_dialog("^Save your Pi$", os.path.join(s.home, "Documents", "again.pi"))
    e2e.expect(saved == content.encode(), "after the hand-over the window holds %r" % saved)

if __name__ == "__main__":
    e2e.run(test, window_manager=True)
