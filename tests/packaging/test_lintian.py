#!/usr/bin/env python3
"""Builds the Debian package from the build tree, as scripts/package does, into a temporary folder
and checks it with lintian: any error (E:) or warning (W:) fails. Also checks that the package
carries what the desktop and the user need: the manual page, the licence, the changelog, the
translations, and among its dependencies the platform plugins and Qt's translations.

usage: test_lintian.py CPACK BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

EXPECTED_FILES = [
    "./usr/bin/zirvo",
    "./usr/share/man/man1/zirvo.1.gz",
    "./usr/share/doc/zirvo/copyright",
    "./usr/share/doc/zirvo/changelog.gz",
    "./usr/share/zirvo/translations/zirvo_de.qm",
    "./usr/share/applications/zirvo.desktop",
]


def run(cmd, timeout=120):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        sys.exit(f"FAIL: {' '.join(cmd)} exited {r.returncode}\n{r.stdout}{r.stderr}")
    return r.stdout


def main():
    cpack, build = sys.argv[1], sys.argv[2]
    # A test that cannot run fails: these come with scripts/bootstrap test.
    missing = [t for t in ("lintian", "dpkg-deb", "dpkg-shlibdeps", "file") if shutil.which(t) is None]
    if missing:
        print(f"FAIL: missing {', '.join(missing)} (scripts/bootstrap test installs them)")
        return 1

    with tempfile.TemporaryDirectory(prefix="zirvo-deb-") as tmp:
        run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", tmp])
        debs = [f for f in os.listdir(tmp) if f.startswith("zirvo_") and f.endswith(".deb")]
        if len(debs) != 1:
            print(f"FAIL: cpack made {debs}, expected one zirvo_*.deb")
            return 1
        deb = os.path.join(tmp, debs[0])

        failures = []
        # lintian's own exit status depends on its profile; what it prints is the verdict here.
        r = subprocess.run(["lintian", "--display-info", "--fail-on", "none", deb],
                           capture_output=True, text=True, timeout=120)
        print(r.stdout, end="")
        tags = [line for line in r.stdout.splitlines() if line.startswith(("E:", "W:"))]
        if r.returncode != 0:
            failures.append(f"lintian exited {r.returncode}: {r.stderr.strip()}")
        failures += [f"lintian: {t}" for t in tags]

        listing = run(["dpkg-deb", "--contents", deb])
        names = {line.split()[5] for line in listing.splitlines() if len(line.split()) >= 6}
        failures += [f"{f} is not in the package" for f in EXPECTED_FILES if f not in names]

        # What the dependency scan cannot see: the platform plugins (X11 and Wayland), loaded at
        # run time, and Qt's translations.
        depends = {d.split()[0] for d in run(["dpkg-deb", "--field", deb, "Depends"]).split(",") if d.strip()}
        failures += [f"Depends lacks {p}: {sorted(depends)}"
                     for p in ("qt6-qpa-plugins", "qt6-wayland", "qt6-translations-l10n") if p not in depends]

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"PASS: lintian has no error or warning on {debs[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
