#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the Debian source and binary packages from this checkout with scripts/package (that is,
dpkg-buildpackage) into a temporary folder and checks them as a distribution would: lintian
--pedantic on the source package, the program's package and its debug symbols, where any error
(E:) or warning (W:) fails; the version with its Debian revision in the names of the files; the
files a user and the desktop need; the dependencies Debian's own Qt programs declare.

usage: test_lintian.py SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXPECTED_FILES = [
    "./usr/bin/zirvo",
    "./usr/share/man/man1/zirvo.1.gz",
    "./usr/share/doc/zirvo/copyright",
    "./usr/share/doc/zirvo/changelog.Debian.gz",
    "./usr/share/doc/zirvo/changelog.gz",
    "./usr/share/zirvo/translations/zirvo_de.qm",
    "./usr/share/applications/org.zirvo.Zirvo.desktop",
    "./usr/share/mime/packages/zirvo-pi.xml",
    "./usr/share/metainfo/org.zirvo.Zirvo.metainfo.xml",
]
# Loaded at run time, so no dependency scan sees them: the X11 and Wayland platform plugins, Qt's
# own translations and the condensed face. Debian's Qt programs recommend these; libqt6gui6
# itself recommends the plugins.
RECOMMENDS = ["qt6-qpa-plugins", "qt6-wayland", "qt6-translations-l10n", "fonts-dejavu-extra"]


def run(cmd, env=None, timeout=120):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, env=env)
    if r.returncode != 0:
        sys.exit(f"FAIL: {' '.join(cmd)} exited {r.returncode}\n{r.stdout}{r.stderr}")
    return r.stdout


def names(field):
    """The package names of a Depends or Recommends field, without versions or alternatives."""
    return {re.split(r"[\s(|]", d.strip(), maxsplit=1)[0] for d in field.split(",") if d.strip()}


def main():
    source = sys.argv[1]
    # A test that cannot run fails: these come with scripts/bootstrap test.
    missing = [t for t in ("lintian", "dpkg-buildpackage", "dh", "dpkg-deb", "git") if shutil.which(t) is None]
    if missing:
        print(f"FAIL: missing {', '.join(missing)} (scripts/bootstrap test installs them)")
        return 1

    failures = []
    with tempfile.TemporaryDirectory(prefix="zirvo-deb-") as tmp:
        # The unit tests ran in this suite already; the build's own run of them is left out here.
        env = dict(os.environ, DEB_BUILD_OPTIONS="nocheck")
        printed = run([os.path.join(source, "scripts", "package"), "--source", "--out", tmp], env=env,
                      timeout=1500).split()
        debs = sorted(os.path.basename(p) for p in printed)
        version = run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"),
                       "-S", "Version"]).strip()
        # A Debian revision, and the release the package was built for after it.
        if not re.fullmatch(r"[0-9][0-9.]*-[0-9]+(~deb[0-9]+)?", version):
            failures.append(f"debian/changelog's version {version!r} has no Debian revision")
        built = [f for f in os.listdir(tmp) if f.startswith("zirvo_") and f.endswith(".deb")]
        if len(built) != 1:
            print(f"FAIL: dpkg-buildpackage made {built}, expected one zirvo_*.deb")
            return 1
        deb = os.path.join(tmp, built[0])
        full = run(["dpkg-deb", "--field", deb, "Version"]).strip()
        if not full.startswith(version):
            failures.append(f"the package's version {full} is not the changelog's {version}")
        for name in ("zirvo", "zirvo-dbgsym"):
            if f"{name}_{full}_{arch()}.deb" not in debs:
                failures.append(f"no {name}_{full}_<arch>.deb among {debs}")
        for suffix in (".dsc", ".debian.tar.xz"):
            if not os.path.exists(os.path.join(tmp, f"zirvo_{full}{suffix}")):
                failures.append(f"no source package file zirvo_{full}{suffix}")

        # lintian over the .changes: the source package and both binary packages. Its exit status
        # depends on its profile; what it prints is the verdict here.
        changes = [f for f in os.listdir(tmp) if f.endswith(".changes")]
        if len(changes) != 1:
            print(f"FAIL: expected one .changes, found {changes}")
            return 1
        r = subprocess.run(["lintian", "--pedantic", "--display-info", "--fail-on", "none",
                            os.path.join(tmp, changes[0])], capture_output=True, text=True, timeout=300)
        print(r.stdout, end="")
        tags = [line for line in r.stdout.splitlines() if line.startswith(("E:", "W:"))]
        if r.returncode != 0:
            failures.append(f"lintian exited {r.returncode}: {r.stderr.strip()}")
        failures += [f"lintian: {t}" for t in tags]

        listing = run(["dpkg-deb", "--contents", deb])
        files = {line.split()[5] for line in listing.splitlines() if len(line.split()) >= 6}
        failures += [f"{f} is not in the package" for f in EXPECTED_FILES if f not in files]
        dbgsym = os.path.join(tmp, f"zirvo-dbgsym_{full}_{arch()}.deb")
        if os.path.exists(dbgsym):
            symbols = run(["dpkg-deb", "--contents", dbgsym])
            if not re.search(r"\./usr/lib/debug/\.build-id/[0-9a-f]{2}/[0-9a-f]+\.debug", symbols):
                failures.append("the dbgsym package holds no .debug file")

        depends = run(["dpkg-deb", "--field", deb, "Depends"])
        recommends = names(run(["dpkg-deb", "--field", deb, "Recommends"]))
        failures += [f"Depends lacks {p}: {depends.strip()}" for p in ("libqt6charts6", "libqt6widgets6")
                     if not any(n.startswith(p) for n in names(depends))]
        failures += [f"Recommends lacks {p}: {sorted(recommends)}" for p in RECOMMENDS if p not in recommends]

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"PASS: lintian --pedantic has no error or warning on the source package and {', '.join(debs)}")
    return 0


def arch():
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()


if __name__ == "__main__":
    sys.exit(main())
