# SPDX-License-Identifier: MIT
"""Exporting the Convergence window's run in the real program: three seconds of fastest mode,
Ctrl+G, Ctrl+E, a path typed into the dialog and Return give a CSV of the whole run, from its
first terms on, whose exact partial sums agree with sums worked out here to 50 digits, and whose
drift and series error follow from them."""
import csv
import decimal
import io
import os
import time

import zirvo_e2e as e2e

D = decimal.Decimal
decimal.getcontext().prec = e2e.DIGITS


def test(s):
    path = os.path.join(s.home, "Documents", "run.csv")
    p = s.start()
    w = s.find_window()
    s.key(w, "ctrl+f", "ctrl+x")
    time.sleep(3)
    s.key(w, "ctrl+g")
    c = s.find_window("^Convergence")
    s.key(c, "ctrl+e")
    text = s.save_through_dialog("^Export Convergence$", path).decode("utf-8")
    e2e.expect(p.poll() is None, "the program ended")

    rows = list(csv.reader(io.StringIO(text)))
    e2e.expect(rows[0] == ["terms", "value", "exact_partial_sum", "series_error", "rounding_drift",
                           "corrected_estimate"], "header %r" % rows[0])
    rows = rows[1:]
    e2e.expect(len(rows) >= 10, "%d rows" % len(rows))
    first, last = int(rows[0][0]), int(rows[-1][0])
    e2e.expect(first <= 1000, "the first row is at %d terms" % first)
    e2e.expect(last >= 10 ** 8, "the last row is at %d terms after 3 s of fastest mode" % last)
    previous = 0
    for r in rows:
        n = int(r[0])
        e2e.expect(n > previous, "terms do not grow at %d" % n)
        previous = n
        # The double itself, not its shortest decimal, which may lie half a unit of its last bit off.
        value, exact, series_error, drift = D(float(r[1])), D(r[2]), float(r[3]), r[4]
        ours = e2e.partial_sum(n)
        e2e.expect(abs(exact - ours) <= D("1e-25"), "S_%d is %s, not %s" % (n, exact, ours))
        want_error = abs(ours - e2e.PI)
        e2e.expect(abs(D(series_error) - want_error) <= want_error * D("1e-15"),
                   "series error at %d: %s, not %s" % (n, series_error, want_error))
        e2e.expect(drift != "", "no drift at %d terms of a run from the start" % n)
        want_drift = value - ours
        e2e.expect(abs(D(drift) - want_drift) <= abs(want_drift) * D("1e-15") + D("1e-28"),
                   "drift at %d: %s, not %s" % (n, drift, want_drift))

    s.quit(w, p)


if __name__ == "__main__":
    e2e.run(test)
