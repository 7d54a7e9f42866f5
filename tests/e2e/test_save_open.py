# SPDX-License-Identifier: MIT
"""Saving through the real dialog and opening from the desktop, under X.

Calculate, Pause, Ctrl+S, a path typed into the dialog and Return give a file of seven lines
that agree with each other and with the series; a name typed without an extension is saved
with ".pi"; "zirvo saved.pi" opens it, and a second "zirvo other.pi" while it runs loads into the
same window and ends. A name that is not UTF-8 opens too, handed over and on the program's own
command line: the file of those bytes, not the one that the name's text would name.
"""
import os
import time

import zirvo_e2e as e2e

CONTENT_HEIGHT = 313
CALCULATE = (240, 224)  # centres of PushButton1 and PushButton2 in the content area
PAUSE = (154, 224)


def save_as(s, window, path, written=None):
    """Ctrl+S in the main window, the path typed over the suggested name, Return."""
    s.key(window, "ctrl+s")
    return s.save_through_dialog("^Save your Pi$", path, written=written)


def zirvo_windows(s):
    out = s.xdo("search", "--onlyvisible", "--name", "^Zirvo$", check=False)
    return [i for i in out.split() if i]


def test(s):
    docs = os.path.join(s.home, "Documents")

    # Calculate for a while, pause, save.
    first = s.start()
    w = s.find_window()
    s.click_content(w, CONTENT_HEIGHT, *CALCULATE)
    time.sleep(1.6)
    s.click_content(w, CONTENT_HEIGHT, *PAUSE)
    time.sleep(0.3)
    saved = os.path.join(docs, "saved.pi")
    data = save_as(s, w, saved)
    e2e.expect(data.endswith(b"\n"), "the last line is not ended: %r" % data)
    lines = data.decode().split("\n")[:-1]
    e2e.expect(len(lines) == 7, "%d lines: %r" % (len(lines), lines))
    pi, tier, caption, sec, minute, hour, day = lines
    e2e.expect(tier.isdigit() and int(tier) > 1 and int(tier) % 2 == 1, "line 2 %r is not a tier" % tier)
    # Save As writes what the window shows: with the display every 2 calculations that is the
    # approximation at line 2's denominator.
    value, _ = e2e.series(int(tier))
    e2e.expect(float(pi) == value and pi == repr(value), "line 1 %r is not the series at %s (%r)" % (pi, tier, value))
    e2e.expect(caption == "%s:%s:%s:%s" % (day, hour, minute, sec), "line 3 %r disagrees with %r" % (caption, lines[3:]))
    e2e.expect(int(sec) >= 1 and (minute, hour, day) == ("00", "00", "0"), "clock fields %r" % lines[3:])

    # A name without an extension gets the document type's, so the Open dialog shows it again.
    bare = os.path.join(docs, "run1")
    e2e.expect(save_as(s, w, bare, written=bare + ".pi") == data, "run1.pi holds other lines than saved.pi")
    e2e.expect(not os.path.exists(bare), "a file named run1 was written beside run1.pi")
    s.quit(w, first)

    # Opened from the desktop: the window shows the file, as saving it again proves.
    second = s.start(saved)
    w = s.find_window()
    time.sleep(0.5)
    again = save_as(s, w, os.path.join(docs, "again.pi"))
    e2e.expect(again == data, "zirvo saved.pi shows %r, not the file %r" % (again, data))

    # A second launch hands its document over and ends; there is still one main window.
    other = os.path.join(docs, "other.pi")
    with open(other, "w") as f:
        f.write("3.1\n21\n0:00:00:05\n05\n00\n00\n0\n")
    cwd = os.getcwd()
    os.chdir(docs)
    try:
        third = s.start("other.pi")  # relative: the running program has another working folder
    finally:
        os.chdir(cwd)
    try:
        status = third.wait(timeout=15)
    except Exception:
        raise AssertionError("the second launch did not end")
    e2e.expect(status == 0, "the second launch ended with status %d" % status)
    e2e.expect(second.poll() is None, "the running program ended")
    time.sleep(0.5)
    e2e.expect(zirvo_windows(s) == [w], "main windows now: %r (was %s)" % (zirvo_windows(s), w))
    loaded = save_as(s, w, os.path.join(docs, "loaded.pi"))
    e2e.expect(loaded == b"3.1\n21\n0:00:00:05\n05\n00\n00\n0\n", "after the hand-over the window holds %r" % loaded)

    # Names in Latin-1, beside the files that their text, with U+FFFD, names.
    latin1 = b"caf\xe9.pi"
    with open(os.path.join(os.fsencode(docs), latin1), "wb") as f:
        f.write(b"3.1\n23\n0:00:00:06\n06\n00\n00\n0\n")
    with open(os.path.join(docs, "caf\ufffd.pi"), "wb") as f:
        f.write(b"3.2\n25\n0:00:00:07\n07\n00\n00\n0\n")
    os.chdir(docs)
    try:
        fourth = s.start(latin1)
    finally:
        os.chdir(cwd)
    try:
        status = fourth.wait(timeout=15)
    except Exception:
        raise AssertionError("the launch with a Latin-1 name did not end")
    e2e.expect(status == 0, "the launch with a Latin-1 name ended with status %d" % status)
    time.sleep(0.5)
    loaded = save_as(s, w, os.path.join(docs, "loaded-latin1.pi"))
    e2e.expect(loaded == b"3.1\n23\n0:00:00:06\n06\n00\n00\n0\n",
               "after handing over caf\\xe9.pi the window holds %r" % loaded)
    s.quit(w, second)

    # On the command line of the one that runs.
    fifth = s.start(os.path.join(os.fsencode(docs), latin1))
    w = s.find_window()
    time.sleep(0.5)
    loaded = save_as(s, w, os.path.join(docs, "started-latin1.pi"))
    e2e.expect(loaded == b"3.1\n23\n0:00:00:06\n06\n00\n00\n0\n", "zirvo caf\\xe9.pi shows %r" % loaded)
    s.quit(w, fifth)


if __name__ == "__main__":
    e2e.run(test)
