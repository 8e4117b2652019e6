#!/usr/bin/python3
"""wrenfold-conv -l against the charset names that other programs on this
machine know: every alias it lists must be one that Python's
encodings.aliases, glibc's charmap headers (/usr/share/i18n/charmaps) or
ICU's `uconv -l` give for the same charset, and every name that both Python
and glibc give must be listed. Each name is then run through the tool, which
must convert under it exactly as under its key.

Usage: charset_aliases_check.py TOOL
"""
import encodings.aliases
import gzip
import os
import subprocess
import sys

TOOL = sys.argv[1]

# Each registry key's charset as the peers name it: Python's codec, glibc's
# charmap file, and a name that ICU's alias list holds.
PEERS = {
    "us-ascii": ("ascii", "ANSI_X3.4-1968", "US-ASCII"),
    "iso-8859-1": ("latin_1", "ISO-8859-1", "ISO-8859-1"),
    "cp-1250": ("cp1250", "CP1250", "windows-1250"),
    "windows-1250": ("cp1250", "CP1250", "windows-1250"),
    "utf-8": ("utf_8", "UTF-8", "UTF-8"),
    "utf-7": ("utf_7", None, "UTF-7"),
    "widestring": ("utf_16_le", None, "UTF-16LE"),
}
for n in (2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16):
    PEERS["iso-8859-%d" % n] = ("iso8859_%d" % n, "ISO-8859-%d" % n, "ISO-8859-%d" % n)


def fold(name):
    """Names compared as the tool compares them."""
    return "".join(c for c in name.lower() if c not in "-_ ")


def python_names(codec):
    names = {fold(codec)}
    names.update(fold(alias) for alias, target in encodings.aliases.aliases.items() if target == codec)
    return names


def charmap_names(charmap):
    if charmap is None:
        return set()
    path = "/usr/share/i18n/charmaps/%s.gz" % charmap
    if not os.path.exists(path):
        return set()
    names = {fold(charmap)}
    with gzip.open(path, "rt", encoding="latin-1") as f:
        for line in f:
            if line.startswith("CHARMAP"):
                break
            if line.startswith("% alias "):
                names.add(fold(line.split()[2]))
            if line.startswith("<code_set_name>"):
                names.add(fold(line.split()[1]))
    return names


def icu_groups():
    out = subprocess.run(["uconv", "-l"], capture_output=True, text=True, check=True).stdout
    return [{fold(name) for name in line.split()} for line in out.splitlines()]


def run(args, data):
    done = subprocess.run([TOOL] + args, input=data, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def main():
    failures = []
    groups = icu_groups()
    status, listing, err = run(["-l"], b"")
    if status != 0:
        print("wrenfold-conv -l ended with %d: %s" % (status, err.decode()))
        return 1
    listed = {}
    for line in listing.decode().splitlines():
        words = line.split()
        key = "" if words[0] == "''" else words[0]
        listed[key] = words[1:]
    # Every byte but 0, which no single-byte reader takes; and a text that
    # the Unicode charsets all carry.
    probe_bytes = bytes(range(1, 256))
    probe_text = "Gr\u00fc\u00dfe, \u017dlu\u0165ou\u010dk\u00fd \u20ac 5 +1-2".encode("utf-8")
    for key, (codec, charmap, icu_name) in PEERS.items():
        if key not in listed:
            failures.append("-l does not list %s" % key)
            continue
        known = python_names(codec) | charmap_names(charmap)
        for group in groups:
            if fold(icu_name) in group:
                known |= group
        for alias in listed[key]:
            if fold(alias) not in known:
                failures.append("%s: alias %s is not a name of %s for Python, glibc or ICU" % (key, alias, codec))
        # What both Python and glibc call this charset must be listed and taken.
        wanted = (python_names(codec) & charmap_names(charmap)) | {fold(a) for a in listed[key]}
        if key.startswith("utf") or key == "widestring":
            probe, reference = run(["-f", "utf-8", "-t", key], probe_text)[1], None
        else:
            probe = probe_bytes
        _, reference, _ = run(["-f", key, "-t", "widestring"], probe)
        # cp-1250 and windows-1250 are one charset under two keys.
        shown = {fold(k) for k in listed if PEERS.get(k, (None,))[0] == codec}
        shown |= {fold(a) for k in listed if PEERS.get(k, (None,))[0] == codec for a in listed[k]}
        for name in sorted(wanted - shown):
            failures.append("%s: -l does not list %s, a name of it for both Python and glibc" % (key, name))
        for name in sorted(wanted):
            # The folded form, as another program might write it.
            spelled = next((a for a in listed[key] if fold(a) == name), name)
            status, out, err = run(["-f", spelled, "-t", "widestring"], probe)
            if out != reference:
                failures.append("%s: -f %s gives other output (status %d: %s)" % (key, spelled, status,
                                                                                  err.decode().strip()))
    # Names that scripts use most, among those.
    for name, key in (("l1", "iso-8859-1"), ("l2", "iso-8859-2"), ("ISO_8859-2:1987", "iso-8859-2"),
                      ("ISO-IR-101", "iso-8859-2"), ("csISOLatin2", "iso-8859-2"), ("CP819", "iso-8859-1"),
                      ("IBM819", "iso-8859-1"), ("ANSI_X3.4-1968", "us-ascii"), ("646", "us-ascii")):
        if fold(name) not in {fold(a) for a in listed.get(key, [])}:
            failures.append("%s is not listed for %s" % (name, key))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
