# SPDX-License-Identifier: MIT
"""The private X server and window manager every end-to-end test stands on: the server does not
start over (refusing whoever connects meanwhile) when its last client leaves, and when openbox does
not start, the failure says why, with what openbox wrote, instead of a bare wait that ran out."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

import zirvo_e2e as e2e

def server_stays_when_its_last_client_leaves(program):
    # A server that starts over when its last client leaves refuses whoever connects meanwhile:
    # about 1 to 10 of 300 connections here while another client came and went. Starting over
    # wipes the root window's properties, so a mark set by a client that then leaves shows it.
    s = e2e.Session(program)
    try:
        r = subprocess.run(["xprop", "-root", "-f", "ZIRVO_E2E_MARK", "8s", "-set", "ZIRVO_E2E_MARK", "kept"],
                           env=s.env, capture_output=True, text=True, timeout=30)
        e2e.expect(r.returncode == 0, "xprop could not set the mark: %s" % r.stderr.strip())
        for _ in range(20):  # each of these is the only client while it runs, and leaves
            r = subprocess.run(["xprop", "-root", "ZIRVO_E2E_MARK"], env=s.env, capture_output=True, text=True,
                               timeout=30)
            e2e.expect(r.returncode == 0, "a connection was refused: %s" % r.stderr.strip())
            e2e.expect('"kept"' in r.stdout, "the server started over when its last client left: %s"
                       % r.stdout.strip())
    finally:
        s.close()


def fake_openbox(folder, script):
    path = os.path.join(folder, "openbox")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + script)
    os.chmod(path, stat.S_IRWXU)


def failed_start(program, script, wanted):
    """Session with a window manager whose start is the script: the error names every one of the
    wanted texts."""
    folder = tempfile.mkdtemp(prefix="zirvo-fake-wm-")
    path = os.environ["PATH"]
    try:
        fake_openbox(folder, script)
        os.environ["PATH"] = folder + os.pathsep + path
        try:
            session = e2e.Session(program, window_manager=True)
        except RuntimeError as e:
            message = str(e)
        else:
            session.close()
            raise AssertionError("a window manager that does not start was taken as started")
    finally:
        os.environ["PATH"] = path
        shutil.rmtree(folder, ignore_errors=True)
    for text in wanted:
        e2e.expect(text in message, "the error does not say %r:\n%s" % (text, message))


def main():
    e2e.skip_unless_tools(("openbox", "xprop", "xmessage"))
    program = sys.argv[1]
    checks = [
        ("the server stays when its last client leaves", lambda: server_stays_when_its_last_client_leaves(program)),
        # Ends at once, as openbox does when it finds no display: its status and its words.
        ("openbox ends", lambda: failed_start(
            program, 'echo "no display for this fake" >&2\nexit 3\n',
            ["openbox ended with status 3", "no display for this fake"])),
        # Runs but never names itself: the wait runs out, and says openbox still runs.
        ("openbox never names itself", lambda: failed_start(
            program, 'echo "a fake that manages nothing"\nexec sleep 60\n',
            ["within 20 s (it still runs", "_NET_SUPPORTING_WM_CHECK", "a fake that manages nothing"])),
    ]
    failed = 0
    for name, check in checks:
        try:
            check()
            print("PASS:", name)
        except Exception as e:  # report and go on to the next check
            failed += 1
            print("FAIL: %s: %s" % (name, e))
    print("%d passed, %d failed" % (len(checks) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
