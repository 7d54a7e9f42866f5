# SPDX-License-Identifier: MIT
"""The Convergence window and its help on the most common laptop screen, 1366x768, under a window
manager (openbox), with the desktop's default font and with qt6ct's "darker" scheme (whose font,
12 points where Qt's default is 9, makes the windows larger), at scale 1 and at 1.5: opened from
the centred main window, neither covers its value field, its Calculate, Pause and Start Over
buttons, "Time" or "Calculation #" (captions and values); at scale 1 the help covers neither
window. Ctrl+W closes the help, the Convergence window, the Help and the About window, each alone;
"?" opens the help and closes it again; the program never warns of an ambiguous shortcut.
ZIRVO_E2E_SHOTS names a folder to keep a screenshot of each screen in."""
import os
import shutil
import sys
import time

import zirvo_e2e as e2e

SCREEN = (1366, 768)
HELP = "^About the Convergence Window$"
CONTENT_HEIGHT = 313  # the main window's content with the options shown
# What must stay in sight of the main window, in its content's own pixels (x, y, width, height).
CONTROLS = {
    "the value field": (52, 45, 228, 38),
    "Calculate": (201, 214, 79, 20),
    "Pause": (120, 214, 69, 20),
    "Start Over": (20, 214, 88, 20),
    "the Time caption": (182, 250, 25, 15),
    "the time": (208, 250, 72, 15),
    "the Calculation # caption": (155, 278, 60, 15),
    "the count": (216, 278, 64, 15),
}


def visible(s, title):
    return bool(s.xdo("search", "--onlyvisible", "--name", title, check=False).split())


def gone(s, title, timeout=5):
    deadline = time.time() + timeout
    while visible(s, title) and time.time() < deadline:
        time.sleep(0.1)
    return not visible(s, title)


def controls_on_screen(s, w, scale):
    """The main window's controls as they lie on the screen, in the screen's pixels."""
    x, y, width, height = s.geometry(w)
    top = y + height - round(CONTENT_HEIGHT * scale)
    return {name: (x + round(cx * scale), top + round(cy * scale), round(cw * scale), round(ch * scale))
            for name, (cx, cy, cw, ch) in CONTROLS.items()}


def covered(frame, controls):
    return [name for name, r in controls.items() if e2e.overlap(frame, r)]


def on_screen(frame, scale):
    """Whole on the screen; at a fractional scale, give or take the pixel that rounding the
    window's logical size to the screen's pixels adds."""
    x, y, w, h = frame
    slack = 0 if scale == int(scale) else 1
    return x >= 0 and y >= 0 and x + w <= SCREEN[0] + slack and y + h <= SCREEN[1] + slack


def check(s, dark, scale, shots):
    what = "%s font at scale %g" % ("the dark scheme's" if dark else "the default", scale)
    if dark:
        config = os.path.join(s.env["XDG_CONFIG_HOME"], "qt6ct")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "qt6ct.conf"), "w") as f:
            f.write("[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                    "custom_palette=true\nstyle=Fusion\n")
        s.env.update({"QT_QPA_PLATFORMTHEME": "qt6ct", "QT_STYLE_OVERRIDE": "Fusion"})
    if scale != 1:
        s.env["QT_SCALE_FACTOR"] = str(scale)
    p = s.start()
    w = s.find_window()
    # Centred, as a person or a window manager leaves it.
    _, _, fw, fh = s.frame(w)
    s.xdo("windowmove", "--sync", w, str((SCREEN[0] - fw) // 2), str((SCREEN[1] - fh) // 2))
    time.sleep(0.3)
    main = s.frame(w)
    controls = controls_on_screen(s, w, scale)

    s.key(w, "ctrl+g")
    c = s.find_window("^Convergence$")
    time.sleep(1.5)  # placed again once the window manager has framed it
    conv = s.frame(c)
    print("%s: main %s, Convergence %s" % (what, main, conv))
    e2e.expect(on_screen(conv, scale), "%s: the Convergence window %s leaves the screen" % (what, conv))
    if scale == 1:
        hidden = covered(conv, controls)
        e2e.expect(not hidden, "%s: the Convergence window %s covers %s" % (what, conv, ", ".join(hidden)))

    s.key(c, "F1")
    h = s.find_window(HELP)
    time.sleep(0.8)
    help_frame = s.frame(h)
    print("%s: help %s" % (what, help_frame))
    e2e.expect(on_screen(help_frame, scale), "%s: the help %s leaves the screen" % (what, help_frame))
    hidden = covered(help_frame, controls)
    e2e.expect(not hidden, "%s: the help %s covers %s" % (what, help_frame, ", ".join(hidden)))
    if scale == 1:
        e2e.expect(not e2e.overlap(help_frame, main), "%s: the help %s covers the main window" % (what, help_frame))
        e2e.expect(not e2e.overlap(help_frame, conv),
                   "%s: the help %s covers the Convergence window" % (what, help_frame))
    if shots:
        s.screenshot(os.path.join(shots, "convergence-help-1366x768-%s-%g.png" % ("dark" if dark else "light", scale)))

    # Ctrl+W in the help closes it alone.
    s.key(h, "ctrl+w")
    e2e.expect(gone(s, HELP), "%s: Ctrl+W left the help open" % what)
    e2e.expect(visible(s, "^Convergence$"), "%s: Ctrl+W in the help closed the Convergence window" % what)
    # "?" opens it, and "?" closes it again.
    s.key(c, "question")
    h = s.find_window(HELP)
    s.key(h, "question")
    e2e.expect(gone(s, HELP), "%s: \"?\" left the help open" % what)
    # Ctrl+W in the Convergence window, the Help window and the About window: each closes alone.
    s.key(c, "ctrl+w")
    e2e.expect(gone(s, "^Convergence$"), "%s: Ctrl+W left the Convergence window open" % what)
    for keys, title in (("F1", "^Zirvo Help$"), ("ctrl+slash", "^About Zirvo$")):
        s.key(w, keys)
        other = s.find_window(title)
        s.key(other, "ctrl+w")
        e2e.expect(gone(s, title), "%s: Ctrl+W left %s open" % (what, title))
        e2e.expect(p.poll() is None, "%s: Ctrl+W in %s ended the program" % (what, title))
    s.quit(w, p)
    err = p.stderr.read()
    e2e.expect("Ambiguous shortcut" not in err, "%s: the program warned: %s" % (what, err.strip()[-500:]))


def main():
    """One X server and window manager for each font and scale, all on 1366x768."""
    e2e.skip_unless_tools(("openbox", "xprop", "xclip"))
    if not os.path.exists("/usr/share/qt6ct/colors/darker.conf") or not shutil.which("qt6ct"):
        print("SKIP: missing qt6ct (scripts/bootstrap test installs it)")
        sys.exit(e2e.SKIP)
    shots = os.environ.get("ZIRVO_E2E_SHOTS")
    for dark in (False, True):
        for scale in (1, 1.5):
            session = e2e.Session(sys.argv[1], window_manager=True, screen=SCREEN)
            try:
                check(session, dark, scale, shots)
            except Exception as e:  # report and fail
                for p in session.procs:
                    if p.poll() is not None and p.stderr:
                        err = p.stderr.read()
                        if err:
                            print("program stderr:", err[-2000:])
                print("FAIL:", e)
                print(session.wm_logs())
                print("0 passed, 1 failed")
                session.close()
                sys.exit(1)
            session.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
