#!/usr/bin/env python3
"""The built program's command line, as a shell runs it: no display (no DISPLAY, no
WAYLAND_DISPLAY, no QT_QPA_PLATFORM), exit statuses and what goes to stdout and stderr; in
English and in German; with another Zirvo running; with hostile option text.

usage: test_commandline.py PROGRAM VERSION
"""
import os
import shutil
import signal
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

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"PASS: {len(cases) + 6} checks of the command line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
