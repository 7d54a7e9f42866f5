#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The built program's command line, as a shell runs it: no display (no DISPLAY, no
WAYLAND_DISPLAY, no QT_QPA_PLATFORM), exit statuses and what goes to stdout and stderr; in
English and in German; with another Zirvo running; with hostile option text.

usage: test_commandline.py PROGRAM VERSION
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

USAGE_ERROR = 2


def headless_env(runtime, **extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE",
                        "LC_ALL", "LC_MESSAGES", "LOCPATH", "XDG_SESSION_TYPE")}
    env.update({"LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": runtime, "HOME": runtime})
    env.update(extra)
    return env


def german_locale(folder):
    """Compiles de_DE.UTF-8 into folder, for LOCPATH: a German user has that locale installed,
    and without it the C library keeps the C locale, about which Qt warns on stderr. None when
    localedef or the locale's sources (Debian's locales) are missing."""
    if shutil.which("localedef") is None:
        return None
    r = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(folder, "de_DE.UTF-8")],
                       capture_output=True, text=True)
    # localedef exits 1 on mere warnings; the compiled categories are what count.
    if r.returncode > 1 or not os.path.exists(os.path.join(folder, "de_DE.UTF-8", "LC_MESSAGES")):
        print(r.stdout + r.stderr, end="")
        return None
    return folder


def handed_over(program, args, runtime, cwd, timeout=20):
    """The documents a launch with args hands to a running Zirvo, which this stands in for: it
    listens on the launch's socket, reads the hand-over message and answers it. The launch needs a
    window system to read Qt's options with, so args give it one. Returns (status, documents as
    bytes, stderr)."""
    name = os.path.join(runtime, f"zirvo-{os.geteuid()}.socket")
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(name)
    server.listen(4)
    server.settimeout(0.1)
    p = subprocess.Popen([program, *args], env=headless_env(runtime), cwd=cwd, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    documents = None
    try:
        # Until the launch connects, or ends without doing so.
        conn, deadline = None, time.time() + timeout
        while conn is None and p.poll() is None and time.time() < deadline:
            try:
                conn, _ = server.accept()
            except socket.timeout:
                pass
        if conn is not None:
            with conn:
                conn.settimeout(timeout)
                data = b""
                while len(data) < 4 or len(data) < 4 + struct.unpack(">I", data[:4])[0]:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                magic, count = data[4:8], struct.unpack(">I", data[8:12])[0]
                at, documents = 12, []
                for _ in range(count):
                    size = struct.unpack(">I", data[at:at + 4])[0]
                    raw = data[at + 4:at + 4 + size]
                    at += 4 + size
                    # Text as UTF-16BE, or names that are not all text as their bytes.
                    documents.append(raw.decode("utf-16-be").encode("utf-8", "surrogateescape")
                                     if magic in (b"ZIRV", b"ZIRA") else raw)
                conn.sendall(b"\x06")
        _, err = p.communicate(timeout=timeout)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        server.close()
        os.unlink(name)
    return p.returncode, documents, err.decode("utf-8", "replace")


def main():
    program, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []

    def check(name, cond, r=None):
        if not cond:
            detail = "" if r is None else f" (status {r.returncode}, stdout {r.stdout!r}, stderr {r.stderr!r})"
            failures.append(name + detail)

    with tempfile.TemporaryDirectory(prefix="zirvo-cli-") as runtime:
        os.chmod(runtime, 0o700)
        locales = german_locale(tempfile.mkdtemp(prefix="locales-", dir=runtime))
        if locales is None:
            print("FAIL: could not compile the de_DE.UTF-8 locale (scripts/bootstrap test installs locales)")
            return 1
        german = {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8", "LANGUAGE": "de", "LOCPATH": locales}
        # The same user on a system without that locale: the C library stays in the C locale.
        german_not_installed = dict(german, LOCPATH=tempfile.mkdtemp(prefix="no-locales-", dir=runtime))

        def zirvo(args, env=None, timeout=20):
            return subprocess.run([program, *args], env=env or headless_env(runtime), capture_output=True,
                                  timeout=timeout, errors="surrogateescape")

        help_text = ("Usage: zirvo", "--help", "--version")
        one_line = lambda r: r.stderr.count("\n") == 1 and r.stderr.startswith("zirvo: ")
        # name, arguments, environment, status, a check of (stdout, stderr)
        cases = [
            ("--version", ["--version"], {}, 0, lambda o, e: o == f"Zirvo {version}\n" and e == ""),
            ("-v", ["-v"], {}, 0, lambda o, e: o == f"Zirvo {version}\n" and e == ""),
            ("--help", ["--help"], {}, 0, lambda o, e: all(h in o for h in help_text) and e == ""),
            ("-h", ["-h"], {}, 0, lambda o, e: all(h in o for h in help_text) and e == ""),
            ("help wins over files", ["--help", "some.pi"], {}, 0, lambda o, e: "--version" in o),
            # Qt's own options too, as Qt lists them, with no display needed.
            ("--help-all", ["--help-all"], {}, 0,
             lambda o, e: all(h in o for h in help_text + ("--help-all", "--platform", "--qwindowtitle")) and e == ""),
            ("-h lists only Zirvo's", ["-h"], {}, 0, lambda o, e: "--help-all" in o and "--platform" not in o),
            ("Qt's options are no mistake", ["-reverse", "-qwindowtitle", "t", "--style=fusion", "--version"], {}, 0,
             lambda o, e: o == f"Zirvo {version}\n"),
            ("a mistake beside Qt's options", ["-reverse", "--bogus", "-qwindowtitle", "t"], {}, USAGE_ERROR,
             lambda o, e: o == "" and "'bogus'" in e and "qwindowtitle" not in e),
            ("unknown long option", ["--bogus"], {}, USAGE_ERROR,
             lambda o, e: o == "" and "'bogus'" in e and "zirvo --help" in e),
            ("unknown short option", ["-x", "some.pi"], {}, USAGE_ERROR, lambda o, e: o == "" and "'x'" in e),
            ("Qt's option without its value", ["-style"], {}, USAGE_ERROR, lambda o, e: o == "" and "style" in e),
            ("no display", [], {}, 1, lambda o, e: o == "" and "DISPLAY" in e),
            ("no display, with a file", ["some.pi"], {}, 1, lambda o, e: o == "" and "DISPLAY" in e),
            ("-- makes --version a file name", ["--", "--version"], {}, 1, lambda o, e: o == "" and "DISPLAY" in e),
            # A name is bytes: one that is not UTF-8 is a file to open, and an option so written is
            # quoted without its raw bytes.
            ("a file name that is not UTF-8", [b"caf\xe9.pi"], {}, 1, lambda o, e: o == "" and "DISPLAY" in e),
            ("an option that is not UTF-8", [b"--caf\xe9"], {}, USAGE_ERROR,
             lambda o, e: o == "" and "'caf" in e and "\udce9" not in e),
            ("a display that is not there", [], {"DISPLAY": ":4321"}, 1, lambda o, e: "\u201c:4321\u201d" in e),
            ("a platform that is not there", [], {"QT_QPA_PLATFORM": "nonesuch"}, 1,
             lambda o, e: "\u201cnonesuch\u201d" in e),
            ("German help", ["--help"], german, 0,
             lambda o, e: "Aufruf: zirvo" in o and "Zeigt die Version an" in o and e == ""),
            ("German: Qt's own message", ["--bogus"], german, USAGE_ERROR, lambda o, e: "Unbekannte Option" in e),
            ("German: no display", [], german, 1, lambda o, e: "kann kein Fenster \u00f6ffnen" in e),
            # Zirvo's texts follow the variables, not the installed locales (what Qt then says
            # about the C locale on stderr is Qt's).
            ("German help, the locale not installed", ["--help"], german_not_installed, 0,
             lambda o, e: "Aufruf: zirvo" in o and "Zeigt die Version an" in o),
            ("the C locale, whatever LANGUAGE says", ["--bogus"], {"LANGUAGE": "de"}, USAGE_ERROR,
             lambda o, e: "Unknown option" in e),
            # The first of the user's languages that Zirvo speaks is the one, for Qt's texts too.
            ("English before German", ["--bogus"], dict(german, LANGUAGE="en_GB:de"), USAGE_ERROR,
             lambda o, e: "Unknown option" in e and "Try" in e),
            ("French, which Zirvo lacks, before German", ["--bogus"],
             {"LANG": "fr_FR.UTF-8", "LC_ALL": "fr_FR.UTF-8", "LANGUAGE": "fr:de"}, USAGE_ERROR,
             lambda o, e: "Unbekannte Option" in e and "Weitere Informationen" in e),
        ]
        for name, args, extra, status, output in cases:
            r = zirvo(args, headless_env(runtime, **extra))
            ok = r.returncode == status and output(r.stdout, r.stderr)
            if status == 1:
                ok = ok and one_line(r)  # one clear line, never Qt's abort
            check(name, ok, r)

        # Text from the command line reaches the terminal as plain, bounded text.
        hostile = "--\x1b[2J\x1b]0;owned\x07\u202e" + "x" * 100000
        r = zirvo([hostile])
        check("hostile option: status", r.returncode == USAGE_ERROR, r)
        check("hostile option: no control characters on stderr",
              not any(ord(c) < 0x20 and c != "\n" or c == "\u202e" for c in r.stderr), r)
        check("hostile option: bounded message", len(r.stderr) < 1000, r)

        # Qt's own options still reach Qt: this one even gives the program a place to run.
        p = subprocess.Popen([program, "-platform", "offscreen"], env=headless_env(runtime),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            # Without a display it could only have started offscreen, as -platform said.
            deadline = time.time() + 15
            while not any(f.startswith("zirvo-") and f.endswith(".socket") for f in os.listdir(runtime)):
                if p.poll() is not None:
                    raise AssertionError(f"-platform offscreen: ended with {p.returncode}: {p.stderr.read()!r}")
                if time.time() > deadline:
                    raise AssertionError("-platform offscreen: Zirvo never listened for other launches")
                time.sleep(0.1)
            # With that Zirvo running, the options are still answered here, not handed over.
            r = zirvo(["--version"])
            check("--version while Zirvo runs", r.returncode == 0 and r.stdout == f"Zirvo {version}\n", r)
            r = zirvo(["--bogus"])
            check("unknown option while Zirvo runs", r.returncode == USAGE_ERROR and "'bogus'" in r.stderr, r)
            check("the running Zirvo goes on", p.poll() is None)
        except AssertionError as e:
            check(str(e), False)
        finally:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                p.wait(timeout=10)

    # What a launch hands over: Qt takes its options and their values, never a name after "--".
    with tempfile.TemporaryDirectory(prefix="zirvo-cli-") as runtime:
        os.chmod(runtime, 0o700)
        cwd = os.path.realpath(runtime).encode()
        offscreen = ["-platform", "offscreen"]
        latin1 = b"caf\xe9.pi"
        handovers = [
            ("Qt's options and their values are no documents",
             offscreen + ["-style", "fusion", latin1, b"--style=\xe9", "-reverse", "-qwindowtitle", "t", "--",
                          "-reverse", "file:x.pi", "--"],
             [cwd + b"/" + latin1, cwd + b"/-reverse", cwd + b"/file:x.pi", cwd + b"/--"]),
            ("a value that is not UTF-8", offscreen + ["-style", b"\xe9", latin1], [cwd + b"/" + latin1]),
            # A "--" that is the value of Qt's option ends nothing; the next one does.
            ("a \"--\" that is a value", offscreen + ["-style", "--", "file:///tmp/a.pi", "--", "file:///b.pi"],
             [b"/tmp/a.pi", cwd + b"/file:/b.pi"]),
            ("--style=--", offscreen + ["--style=--", "file:///tmp/a.pi"], [b"/tmp/a.pi"]),
        ]
        for name, args, documents in handovers:
            status, got, err = handed_over(program, args, runtime, cwd)
            check(f"hand-over, {name}", status == 0 and got == documents,
                  subprocess.CompletedProcess(args, status, repr(got), err))
        # With a window system, what Qt does not take is still a mistake, before any hand-over.
        status, got, err = handed_over(program, offscreen + ["--bogus", "a.pi"], runtime, cwd)
        check("a mistake with a window system", status == USAGE_ERROR and got is None and "'bogus'" in err,
              subprocess.CompletedProcess([], status, repr(got), err))

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"PASS: {len(cases) + len(handovers) + 7} checks of the command line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
