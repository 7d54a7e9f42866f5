# SPDX-License-Identifier: MIT
"""The Convergence window on the most common laptop screen, 1366x768, under a window manager
(openbox): opened by Ctrl+G from the centred main window it lies whole on the screen beside it,
covering none of it, with its chart at least 320x240. ZIRVO_E2E_SHOTS names a folder to keep a
screenshot of the screen in."""
import os
import time

import zirvo_e2e as e2e

SCREEN = (1366, 768)


def test(s):
    p = s.start()
    w = s.find_window()
    # Centred, as a person or a window manager leaves it.
    fx, fy, fw, fh = s.frame(w)
    s.xdo("windowmove", "--sync", w, str((SCREEN[0] - fw) // 2), str((SCREEN[1] - fh) // 2))
    time.sleep(0.3)
    main = s.frame(w)
    s.key(w, "ctrl+g")
    c = s.find_window("^Convergence$")
    # It is placed again once the window manager has framed it.
    time.sleep(1.5)
    conv = s.frame(c)
    e2e.expect(not e2e.overlap(main, conv), "the Convergence window %s covers the main window %s" % (conv, main))
    cx, cy, cw, ch = conv
    e2e.expect(cx >= 0 and cy >= 0 and cx + cw <= SCREEN[0] and cy + ch <= SCREEN[1],
               "the Convergence window %s leaves the %dx%d screen" % ((conv,) + SCREEN))
    _, _, width, height = s.geometry(c)
    e2e.expect(width >= 320 and height >= 240 + 60, "the Convergence window is %dx%d" % (width, height))
    shots = os.environ.get("ZIRVO_E2E_SHOTS")
    if shots:
        s.screenshot(os.path.join(shots, "convergence-1366x768-openbox.png"))
    e2e.expect(p.poll() is None, "the program ended")
    s.quit(w, p)


if __name__ == "__main__":
    e2e.run(test, window_manager=True, screen=SCREEN)
