#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Installs the build into a temporary prefix and checks that the desktop knows .pi files as
ours and offers Zirvo for them; that the desktop entry, the document type and the AppStream
record pass their validators and carry every language of i18n/; and that the record's release
notes are NEWS.md's.

usage: test_desktop_integration.py SOURCE_DIR BUILD_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

MIME = "application/x-zirvo-pi"
DESKTOP_ID = "org.zirvo.Zirvo.desktop"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# Zirvo has no web site yet (README.md, Installing): the warning of AppStream 1.0 (Debian 13) that
# the record names no homepage is known and stays until there is one; any other warning fails.
APPSTREAM_KNOWN = "url-homepage-missing"


def run(cmd, env=None):
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"FAIL: {' '.join(cmd)} exited {r.returncode}\n{r.stdout}{r.stderr}")
    return r.stdout.strip()


def main():
    source, build = sys.argv[1], sys.argv[2]
    tools = ["desktop-file-validate", "update-mime-database", "xdg-mime", "mimetype", "appstreamcli", "mandoc"]
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        # A test that cannot run fails.
        print(f"FAIL: missing {', '.join(missing)} (scripts/bootstrap test installs them)")
        return 1

    failures = []
    with tempfile.TemporaryDirectory(prefix="zirvo-xdg-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
        run(["cmake", "--install", build, "--prefix", prefix], env=env)
        share = os.path.join(prefix, "share")
        desktop = os.path.join(share, "applications", DESKTOP_ID)
        failures += validate_desktop(desktop, tmp)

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
        if default != DESKTOP_ID:
            failures.append(f"xdg-mime query default {MIME}: {default!r}, expected {DESKTOP_ID!r}")

        # The program, and the AppStream record that software centres read.
        if not os.access(os.path.join(prefix, "bin", "zirvo"), os.X_OK):
            failures.append("bin/zirvo not installed")
        metainfo = os.path.join(share, "metainfo", "org.zirvo.Zirvo.metainfo.xml")
        if not os.path.exists(metainfo):
            failures.append("metainfo not installed")
        else:
            failures += check_metainfo(metainfo, source, share)

        # Every language of i18n/ in the entry and the document type, from the translations.
        languages = sorted(re.fullmatch(r"zirvo_(.+)\.ts", os.path.basename(ts)).group(1)
                           for ts in glob.glob(os.path.join(source, "i18n", "zirvo_*.ts")))
        if not languages:
            failures.append("no i18n/zirvo_*.ts")
        with open(desktop, encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        if entry.get("SingleMainWindow") != "true":
            failures.append(f"{DESKTOP_ID} lacks SingleMainWindow=true")
        mime_xml = ET.parse(os.path.join(share, "mime", "packages", "zirvo-pi.xml")).getroot()
        comments = {e.get(XML_LANG): (e.text or "").strip()
                    for e in mime_xml.iter("{http://www.freedesktop.org/standards/shared-mime-info}comment")}
        for lang in languages:
            for key in ("GenericName", "Comment", "Keywords"):
                value = entry.get(f"{key}[{lang}]", "")
                if not value or value == entry.get(key):
                    failures.append(f"{DESKTOP_ID}: {key}[{lang}] is {value!r}, not a translation of {entry.get(key)!r}")
            if not comments.get(lang) or comments.get(lang) == comments.get(None):
                failures.append(f"zirvo-pi.xml: the comment in {lang!r} is {comments.get(lang)!r}")
        if not entry.get("Keywords", "").endswith(";") or \
                any(not entry[k].endswith(";") for k in entry if k.startswith("Keywords[")):
            failures.append(f"{DESKTOP_ID}: a Keywords list does not end with ';'")

        # The manual page as mandoc reads it (its date among the rest), with its cross-references.
        man = os.path.join(share, "man", "man1", "zirvo.1.gz")
        if os.path.exists(man):
            r = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", man], capture_output=True, text=True)
            failures += [f"mandoc: {l}" for l in (r.stdout + r.stderr).splitlines() if l.strip()]
            if r.returncode != 0 and not (r.stdout + r.stderr).strip():
                failures.append(f"mandoc -T lint exited {r.returncode}")
            page = subprocess.run(["gzip", "-dc", man], capture_output=True, text=True).stdout
            if not re.search(r'^\.SH "?SEE ALSO"?$', page, re.M):
                failures.append("the manual page has no SEE ALSO")

        # The program's translations, its manual page, its licence and its release notes.
        for rel in [f"zirvo/translations/zirvo_{lang}.qm" for lang in languages] + \
                ["man/man1/zirvo.1.gz", "doc/zirvo/copyright", "doc/zirvo/NEWS.md.gz"]:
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
    print("PASS: desktop entry valid, .pi known as", MIME, "and opened with", DESKTOP_ID)
    return 0


def validate_desktop(desktop, tmp):
    """desktop-file-validate must print nothing. SingleMainWindow came with version 1.5 of the
    desktop entry format; a validator older than that (Debian 12's 0.26) calls the key unknown,
    which is the one complaint let through, and only when a file with nothing else shows it."""
    r = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
    lines = [l for l in (r.stdout + r.stderr).splitlines() if l.strip()]
    probe = os.path.join(tmp, "probe.desktop")
    with open(probe, "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Probe\nExec=true\nSingleMainWindow=true\n")
    p = subprocess.run(["desktop-file-validate", probe], capture_output=True, text=True)
    if p.returncode != 0:
        unknown = 'error: file contains key "SingleMainWindow" in group "Desktop Entry"'
        kept = [l for l in lines if unknown not in l]
        if len(kept) < len(lines):
            print("NOTE: this desktop-file-validate predates SingleMainWindow:", lines[0])
        lines = kept
        if not lines and r.returncode != 0:
            return []
    return [f"desktop-file-validate: {l}" for l in lines] + \
        ([f"desktop-file-validate exited {r.returncode}"] if r.returncode != 0 and not lines else [])


def text_of(element):
    return " ".join("".join(element.itertext()).split())


def news_release(source, version):
    """The section of NEWS.md for VERSION: its date, its paragraphs and its list items, each as one
    line of plain words."""
    with open(os.path.join(source, "NEWS.md"), encoding="utf-8") as f:
        news = f.read()
    m = re.search(rf"^## {re.escape(version)} \((\d{{4}}-\d\d-\d\d)\)\n(.*?)(?=^## |\Z)", news, re.M | re.S)
    if not m:
        return None, [], []
    paragraphs, items = [], []
    for block in re.split(r"\n\s*\n", m.group(2).strip()):
        if block.lstrip().startswith("- "):
            items += [" ".join(i.split()) for i in re.split(r"^- ", block.strip(), flags=re.M) if i.strip()]
        else:
            paragraphs.append(" ".join(block.split()))
    return m.group(1), paragraphs, items


def check_metainfo(metainfo, source, share):
    failures = []
    r = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo],
                       capture_output=True, text=True)
    print(r.stdout, end="")
    bad = [l for l in r.stdout.splitlines() if re.match(r"^[EW]: ", l)]
    known = [l for l in bad if re.match(rf"^W: [^ ]+ {APPSTREAM_KNOWN}$", l)]
    if known:
        print(f"NOTE: {known[0]}: Zirvo has no homepage yet")
    if [l for l in bad if l not in known] or (r.returncode != 0 and not known):
        failures.append(f"appstreamcli validate exited {r.returncode}: {bad or r.stdout.strip()}")
    root = ET.parse(metainfo).getroot()
    cid = root.findtext("id")
    launchable = root.findtext("launchable[@type='desktop-id']")
    if launchable != DESKTOP_ID or cid + ".desktop" != DESKTOP_ID:
        failures.append(f"component {cid!r}, launchable {launchable!r}: not {DESKTOP_ID}")
    if not os.path.exists(os.path.join(share, "applications", launchable or "-")):
        failures.append(f"the launchable {launchable!r} is not installed")
    found = root.find("provides")
    provides = {(e.tag, e.text) for e in (found if found is not None else [])}
    failures += [f"the record does not provide {p}" for p in (("mediatype", MIME), ("binary", "zirvo"))
                 if p not in provides]
    if root.find("content_rating[@type='oars-1.1']") is None:
        failures.append("no OARS content rating")
    # Software centres look for the Qt translations at share/<path>_<language>.qm.
    translation = root.findtext("translation[@type='qt']") or ""
    if not glob.glob(os.path.join(share, translation + "_*.qm")):
        failures.append(f"the translation {translation!r} names no installed share/{translation}_*.qm")
    if "de" not in [e.get(XML_LANG) for e in root.iter("summary")]:
        failures.append("the metainfo has no German summary")
    if root.find("url") is not None:
        failures.append("the record names a URL; Zirvo has none yet that anyone has confirmed")

    # Each release's notes are its section of NEWS.md, word for word.
    releases = root.findall("releases/release")
    if not releases:
        failures.append("the record has no release")
    for release in releases:
        version = release.get("version")
        date, paragraphs, items = news_release(source, version)
        if date is None:
            failures.append(f"NEWS.md has no section '## {version} (date)'")
            continue
        if release.get("date") != date:
            failures.append(f"release {version}: dated {release.get('date')} in the record, {date} in NEWS.md")
        description = release.find("description")
        got_p = [text_of(p) for p in description.findall("p")] if description is not None else []
        got_li = [text_of(li) for li in description.iter("li")] if description is not None else []
        if (got_p, got_li) != (paragraphs, items):
            failures.append(f"release {version}: the record's notes {got_p + got_li} are not NEWS.md's "
                            f"{paragraphs + items}")
    return failures


if __name__ == "__main__":
    sys.exit(main())
