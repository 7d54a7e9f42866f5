#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks that the desktop knows .pi files as
ours and offers Zirvo for them.

usage: test_desktop_integration.py SOURCE_DIR BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

MIME = "application/x-zirvo-pi"
SKIP = 77  # ctest's SKIP_RETURN_CODE for this test: it did not run


def run(cmd, env=None):
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"FAIL: {' '.join(cmd)} exited {r.returncode}\n{r.stdout}{r.stderr}")
    return r.stdout.strip()


def main():
    source, build = sys.argv[1], sys.argv[2]
    tools = ["desktop-file-validate", "update-mime-database", "xdg-mime", "mimetype", "appstreamcli"]
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print(f"SKIP: missing {', '.join(missing)} (scripts/bootstrap test installs them)")
        return SKIP

    failures = []
    with tempfile.TemporaryDirectory(prefix="zirvo-xdg-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
        run(["cmake", "--install", build, "--prefix", prefix], env=env)
        share = os.path.join(prefix, "share")
        desktop = os.path.join(share, "applications", "zirvo.desktop")
        run(["desktop-file-validate", desktop])

        # The install refreshed the MIME cache of the prefix by itself.
        if not os.path.exists(os.path.join(share, "mime", "mime.cache")):
            failures.append("cmake --install did not run update-mime-database on the prefix")
        run(["update-mime-database", os.path.join(share, "mime")])

        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, "data"))
        xdg = dict(env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_DIRS=share + ":/usr/share")
        for var in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
            xdg.pop(var, None)

        docs = os.path.join(tmp, "docs")
        os.makedirs(docs)
        for name, content in (("some.pi", "4\n1\n0:00:00:00\n\n\n\n\n"), ("My Pi.pi", "3.1\n21\n"),
                              ("LOUD.PI", "4\n1\n"), ("notes.txt", "4\n1\n")):
            with open(os.path.join(docs, name), "w") as f:
                f.write(content)
        for name, expected in (("some.pi", MIME), ("My Pi.pi", MIME), ("LOUD.PI", MIME),
                               ("notes.txt", "text/plain")):
            got = run(["xdg-mime", "query", "filetype", os.path.join(docs, name)], env=xdg)
            if got != expected:
                failures.append(f"xdg-mime query filetype {name}: {got!r}, expected {expected!r}")

        default = run(["xdg-mime", "query", "default", MIME], env=xdg)
        if default != "zirvo.desktop":
            failures.append(f"xdg-mime query default {MIME}: {default!r}, expected 'zirvo.desktop'")

        # The program, and the AppStream record that software centres read.
        if not os.access(os.path.join(prefix, "bin", "zirvo"), os.X_OK):
            failures.append("bin/zirvo not installed")
        metainfo = os.path.join(share, "metainfo", "org.zirvo.Zirvo.metainfo.xml")
        if not os.path.exists(metainfo):
            failures.append("metainfo not installed")
        else:
            run(["appstreamcli", "validate", "--no-net", metainfo])

        # In German too: the entry's texts and the record's summary; the program's translations and
        # its manual page are installed beside it.
        with open(desktop, encoding="utf-8") as f:
            keys = {line.split("=", 1)[0] for line in f if "=" in line}
        failures += [f"zirvo.desktop has no {k}" for k in ("Name[de]", "GenericName[de]", "Comment[de]",
                                                           "Keywords[de]") if k not in keys]
        if os.path.exists(metainfo):
            lang = "{http://www.w3.org/XML/1998/namespace}lang"
            summaries = [e.get(lang) for e in ET.parse(metainfo).getroot().iter("summary")]
            if "de" not in summaries:
                failures.append("the metainfo has no German summary")
        for rel in ("zirvo/translations/zirvo_de.qm", "man/man1/zirvo.1.gz", "doc/zirvo/copyright"):
            if not os.path.exists(os.path.join(share, rel)):
                failures.append(f"share/{rel} not installed")

        # Every icon size of the artwork is installed under the name the entry uses.
        icons = os.path.join(source, "packaging", "icons")
        for root, _, files in os.walk(icons):
            for f in files:
                rel = os.path.relpath(os.path.join(root, f), icons)
                if not os.path.exists(os.path.join(share, "icons", rel)):
                    failures.append(f"icon {rel} not installed")

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print("PASS: desktop entry valid, .pi known as", MIME, "and opened with zirvo.desktop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
