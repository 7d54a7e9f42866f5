# SPDX-License-Identifier: MIT
"""The real window under X: its content area is 300 by 313, and Ctrl+W quits with status 0."""

import zirvo_e2e as e2e


def test(s):
    p = s.start()
    w = s.find_window()
    x, y, width, height = s.geometry(w)
    e2e.expect(width == 300, "window width %d, expected 300" % width)
    menu = height - 313
    e2e.expect(15 <= menu <= 40, "menu bar height %d is implausible: content is not 313 high" % menu)
    s.quit(w, p, "ctrl+w")


if __name__ == "__main__":
    e2e.run(test)
