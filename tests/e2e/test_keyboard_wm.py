# SPDX-License-Identifier: MIT
"""A keyboard user under a window manager (openbox): Space on the focused Calculate and Space again
pauses; Alt+E, C copies the field's selection; Ctrl+X in the Save dialog's name field cuts; the
Convergence window opened from a centred main window on 1280x1024 covers none of it; the Help
window's title reads once."""
import subprocess
import time

import zirvo_e2e as e2e


def test(s):
    p = s.start()
    w = s.find_window()
    # Centre the main window, as a window manager may place it.
    fx, fy, fw, fh = s.frame(w)
    s.xdo("windowmove", "--sync", w, str((1280 - fw) // 2), str((1024 - fh) // 2))
    time.sleep(0.3)
    s.focus(w)

    # Space presses the focused default button; the focus follows to Pause.
    s.key(w, "space")
    time.sleep(1.5)
    s.key(w, "space")
    time.sleep(0.3)
    # Paused: Ctrl+S is not needed to tell; a third Space starts again, a Save dialog would not.
    dialogs = s.xdo("search", "--onlyvisible", "--name", "Save", check=False).split()
    e2e.expect(not dialogs, "the second Space opened a dialog instead of pausing")

    # Alt+E, C copies the selected approximation: click into the field, select all, copy.
    s.click_content(w, 313, 150, 64)
    s.key(w, "ctrl+a")
    clear_clipboard(s)
    s.key(w, "alt+e")
    time.sleep(0.4)
    s.xdo("key", "c")
    time.sleep(0.5)
    text = s.clipboard()
    e2e.expect(text and text.startswith(("3.", "2.")), "Edit > Copy by the keys put %r on the clipboard" % text)

    # Ctrl+X in the Save dialog's name field cuts the name.
    s.key(w, "ctrl+s")
    d = s.find_window("Save")
    s.focus(d)
    s.type_text("cutme.pi")
    s.xdo("key", "ctrl+a")
    time.sleep(0.2)
    s.xdo("key", "ctrl+x")
    time.sleep(0.5)
    e2e.expect(s.clipboard() == "cutme.pi", "Ctrl+X in the Save dialog cut %r" % s.clipboard())
    s.xdo("key", "Escape")
    time.sleep(0.5)

    # The Convergence window covers nothing of the centred main window.
    s.key(w, "ctrl+g")
    c = s.find_window("^Convergence$")
    time.sleep(0.8)
    main, conv = s.frame(w), s.frame(c)
    e2e.expect(not e2e.overlap(main, conv), "the Convergence window %s covers the main window %s" % (conv, main))
    cx, cy, cw, ch = conv
    e2e.expect(cx >= 0 and cy >= 0 and cx + cw <= 1280 and cy + ch <= 1024, "it leaves the screen: %s" % (conv,))
    s.key(c, "ctrl+w")

    # F1 opens Help; its title says Zirvo once.
    s.key(w, "F1")
    h = s.find_window("Help")
    name = s.xdo("getwindowname", h)
    e2e.expect(name == "Zirvo Help", "the Help window is titled %r" % name)
    e2e.expect(p.poll() is None, "the program ended")


def clear_clipboard(s):
    subprocess.run(["xclip", "-selection", "clipboard"], input="", env=s.env, text=True, timeout=10)


if __name__ == "__main__":
    e2e.run(test, window_manager=True)
