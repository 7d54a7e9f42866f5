# SPDX-License-Identifier: MIT
"""A flood of launches naming files that are not there, handed to the running Zirvo twelve at a
time, as a script or a desktop gone wrong would start them: every launch ends at once with status
0, the running program stays alive with its memory bounded, and the failures wait in one message
box at a time instead of a stack of them; a few presses of OK see them all."""
import concurrent.futures
import os
import subprocess
import time

import zirvo_e2e as e2e

LAUNCHES = 300


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for %d" % pid)


def sanitized(pid):
    with open("/proc/%d/maps" % pid) as f:
        return any("libasan" in line for line in f)


def boxes(s, main):
    out = s.xdo("search", "--onlyvisible", "--name", "^Zirvo$", check=False)
    return [w for w in out.split() if w and w != main]


def test(s):
    program = s.start()
    main = s.find_window()
    time.sleep(0.5)
    before = rss_kib(program.pid)

    def launch(i):
        path = os.path.join(s.home, "nowhere", "missing%d.pi" % i)
        return subprocess.run([s.program, path], env=s.env, capture_output=True, text=True, timeout=60)

    with concurrent.futures.ThreadPoolExecutor(max_workers=12) as pool:
        results = list(pool.map(launch, range(LAUNCHES)))
    failed = [r for r in results if r.returncode != 0]
    e2e.expect(not failed, "%d of %d launches ended otherwise than 0, the first: %d %s"
               % (len(failed), LAUNCHES, failed[0].returncode if failed else 0,
                  failed[0].stderr[-500:] if failed else ""))
    e2e.expect(program.poll() is None, "the running Zirvo ended during the flood")

    deadline = time.time() + 10
    while not boxes(s, main) and time.time() < deadline:
        time.sleep(0.1)
    shown = boxes(s, main)
    e2e.expect(len(shown) == 1, "after %d failing hand-overs %d boxes are open" % (LAUNCHES, len(shown)))
    # A box a failure kept nearly 200 KB alive while they nested; waiting ones cost a line each.
    # Under AddressSanitizer freed memory is held back in quarantine, so the bound says nothing
    # there; the count of boxes above holds either way.
    grown = rss_kib(program.pid) - before
    if not sanitized(program.pid):
        e2e.expect(grown < 16 * 1024, "the running Zirvo grew by %d KiB" % grown)

    # One box for the first, one for the rest ("...and N more."): a few presses of OK see them all.
    presses = 0
    while boxes(s, main) and presses < 5:
        s.key(boxes(s, main)[0], "Return")
        presses += 1
        time.sleep(0.5)
    e2e.expect(not boxes(s, main), "boxes still open after %d presses of OK" % presses)
    s.quit(main, program)


if __name__ == "__main__":
    e2e.run(test, window_manager=True)
