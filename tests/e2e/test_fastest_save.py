# SPDX-License-Identifier: MIT
"""A fresh fastest run in the real program goes to its end within seconds, on one core, and what it
saves and exports is the plain series bit for bit.

Ctrl+F (Fastest), Ctrl+X (Calculate); between 1.5 s and 3.5 s the process uses at most 0.3 of a
core (the run has ended by then and costs nothing); at 3.5 s the Save button writes the state.
Line 2 is past 2^52 terms and line 1 is, bit for bit, what the series stepped as written gives at
that denominator (tests/e2e/plain_series.cpp, apart from the program). The Convergence window's
export of that run starts within its first 1,000 terms and each row's value is the series' at its
count.
"""
import csv
import io
import os
import subprocess
import sys
import time

import zirvo_e2e as e2e

CONTENT_HEIGHT = 313
SAVE = (54, 256)  # the centre of PushButton4 in the content area


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def reference(program, tiers):
    out = subprocess.run([program, *[str(t) for t in tiers]], capture_output=True, text=True,
                         check=True).stdout.split("\n")
    values = {}
    for line in out:
        if line:
            tier, value = line.split()
            values[int(tier)] = float.fromhex(value)
    return values


def test(s):
    series = os.path.abspath(sys.argv[2])
    program = s.start()
    w = s.find_window()
    # Measured before the run ends: then a note below the content makes the window taller.
    menu = s.geometry(w)[3] - CONTENT_HEIGHT
    s.key(w, "ctrl+f", "ctrl+x")
    started = time.monotonic()
    time.sleep(max(0.0, started + 1.5 - time.monotonic()))
    cpu0 = cpu_seconds(program.pid)
    time.sleep(max(0.0, started + 3.5 - time.monotonic()))
    cores = (cpu_seconds(program.pid) - cpu0) / 2.0
    e2e.expect(cores <= 0.3, "the process used %.2f of a core from 1.5 s to 3.5 s of the run" % cores)

    s.xdo("mousemove", "--sync", "--window", w, str(SAVE[0]), str(menu + SAVE[1]))
    s.xdo("click", "1")
    path = os.path.join(s.home, "Documents", "fastest.pi")
    lines = s.save_through_dialog("^Save your Pi$", path).decode().split("\n")
    pi, tier = lines[0], lines[1]
    e2e.expect(tier.isdigit() and int(tier) % 4 == 1, "line 2 %r is not a tier of the run" % tier)
    terms = (int(tier) + 1) // 2
    e2e.expect(terms > 2 ** 52, "only %d terms after 3.5 s of fastest mode" % terms)
    expected = reference(series, [int(tier)])[int(tier)]
    e2e.expect(float(pi) == expected and pi == repr(expected),
               "line 1 %r is not the plain series at %s (%r)" % (pi, tier, expected))

    path = os.path.join(s.home, "Documents", "run.csv")
    s.key(w, "ctrl+g")
    c = s.find_window("^Convergence")
    s.key(c, "ctrl+e")
    rows = list(csv.reader(io.StringIO(s.save_through_dialog("^Export Convergence$", path).decode())))[1:]
    e2e.expect(len(rows) >= 10, "%d rows" % len(rows))
    counts = [int(r[0]) for r in rows]
    e2e.expect(counts[0] <= 1000, "the export starts at %d terms" % counts[0])
    e2e.expect(counts == sorted(set(counts)), "the counts do not rise")
    tiers = [2 * n - 1 for n in counts]
    e2e.expect(all(t % 4 == 1 for t in tiers), "a count that is not one of the run's")
    values = reference(series, tiers)
    for n, t, r in zip(counts, tiers, rows):
        e2e.expect(float(r[1]) == values[t], "at %d terms the export has %s, the series %r" % (n, r[1], values[t]))
    print("%.3f of a core from 1.5 s to 3.5 s; saved at tier %s; %d rows from %d terms" %
          (cores, tier, len(rows), counts[0]))
    s.quit(w, program)


if __name__ == "__main__":
    e2e.run(test)
