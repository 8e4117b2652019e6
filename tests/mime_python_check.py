#!/usr/bin/env python3
"""wrenfold-mime against Python's email and binascii modules.

Header values made by email.header.Header in every charset that both the
library's registry and Python know, and the examples of RFC 2047 section 8,
are decoded by the tool and by decode_header/make_header; the two must
agree. Everything the tool's encoders write must decode back to its input
through Python's modules, and its "Q" text (encoded a block at a time) must
be what email.header writes in its words. Run as: mime_python_check.py TOOL [EMULATOR...]
"""
import base64
import binascii
import email
import email.policy
import re
import quopri
import random
import subprocess
import sys
import email.quoprimime
from email.header import Header, decode_header, make_header

TOOL = sys.argv[1:]
CHARSETS = ["us-ascii", "iso-8859-1", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6",
            "iso-8859-7", "iso-8859-8", "iso-8859-9", "iso-8859-10", "iso-8859-11", "iso-8859-13", "iso-8859-14",
            "iso-8859-15", "iso-8859-16", "windows-1250", "utf-8", "utf-7"]
RFC2047_EXAMPLES = [
    "=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>",
    "=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>",
    "=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>",
    "=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n =?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
    "=?ISO-8859-1?Q?Olle_J=E4rvinen?= <olle@cs.umu.se>",
    "(=?ISO-8859-1?Q?a?=)",
    "(=?ISO-8859-1?Q?a?= b)",
    "(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)",
    "(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)",
    "(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)",
    "(=?ISO-8859-1?Q?a_b?=)",
    "(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)",
]
# The system's UTF-7 writer closes a run on a whole base64 quantum ("+AOkA-"
# for U+00E9), whose spare bits Python's decoder refuses.
SYSTEM_WRITERS_PYTHON_REFUSES = {"utf-7"}
# Where make_header puts a space of its own between a us-ascii word and the
# text after it, the RFC's own reading.
RFC2047_STATED = {"=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>": "Keith Moore <moore@cs.utk.edu>"}
failures = []


def run(args, data=b""):
    result = subprocess.run(TOOL + args, input=data, capture_output=True)
    return result.returncode, result.stdout, result.stderr


def python_decoded(value):
    try:
        return str(make_header(decode_header(value)))
    except (UnicodeError, LookupError) as e:
        return "Python refuses it: %s" % e


def library_characters(charset, family):
    """What the library's table of the family makes of bytes 0xA0-0xFF,
    through wrenfold-conv beside the tool (None where it has no character)."""
    conv = TOOL[:-1] + [TOOL[-1].replace("wrenfold-mime", "wrenfold-conv")] + family
    table = {}
    for b in range(0xA0, 0x100):
        result = subprocess.run(conv + ["-f", charset, "-t", "utf-8"], input=bytes([b]), capture_output=True)
        table[b] = result.stdout.decode("utf-8") if result.returncode == 0 else None
    return table


def characters_of(charset):
    """Characters that Python's codec and the library's charset, standard
    and system alike, write the same way: headers are compared here, not
    tables (the system's iso-8859-7 is the table of 1987, without the euro
    sign of 2003)."""
    tables = [] if charset in ("utf-8", "utf-7", "us-ascii") else [library_characters(charset, f) for f in ([], ["-S"])]
    chars = []
    for cp in list(range(0x21, 0x7F)) + list(range(0xA0, 0x800)) + list(range(0x3040, 0x3100)) + [0x20AC, 0x1F600]:
        c = chr(cp)
        if c in "=?_":
            continue
        try:
            encoded = c.encode(charset)
            if encoded.decode(charset) != c:
                continue
            if len(encoded) == 1 and encoded[0] >= 0xA0 and any(t[encoded[0]] != c for t in tables):
                continue
            chars.append(c)
        except (UnicodeError, LookupError):
            pass
    return chars


def text_in(rng, chars):
    words = ["".join(rng.choice(chars) for _ in range(rng.randint(1, 12))) for _ in range(rng.randint(1, 8))]
    return " ".join(words)


def check_headers(rng):
    values = list(RFC2047_EXAMPLES)
    # The system's UTF-8 reader takes sequences of up to three bytes.
    beyond_the_bmp = set()
    texts = []
    for charset in CHARSETS:
        chars = characters_of(charset)
        for _ in range(25):
            text = text_in(rng, chars)
            tail = text_in(rng, chars)
            encoded = Header(text, charset).encode()
            values.append(encoded)
            values.append("plain " + encoded + " (tail) " + Header(tail, charset).encode())
            if any(ord(c) > 0xFFFF for c in text + tail):
                beyond_the_bmp.update(values[-2:])
            texts.append((charset, text))
    for family in [[], ["--system"]]:
        chosen = [v for v in values if not family or v not in beyond_the_bmp]
        status, out, err = run(["header", "-d"] + family + ["--"] + chosen)
        lines = out.decode("utf-8").split("\n")
        if status != 0:
            failures.append("header -d %s: status %d: %s" % (family, status, err.decode(errors="replace")[:300]))
        for value, line in zip(chosen, lines):
            if line != RFC2047_STATED.get(value, python_decoded(value)):
                failures.append("header -d %s %r: %r, Python %r" % (family, value, line, python_decoded(value)))
    for (charset, text), family in [(t, []) for t in texts] + [(t, ["--system"]) for t in texts]:
        if family and (charset in SYSTEM_WRITERS_PYTHON_REFUSES or any(ord(c) > 0xFFFF for c in text)):
            continue
        status, out, err = run(["header", "--charset", charset] + family + ["--", text])
        words = out.decode("ascii").rstrip("\n")
        if status != 0 or python_decoded(words) != text:
            failures.append("header --charset %s %s %r: %r (%s)" % (charset, family, text, words,
                                                                    err.decode(errors="replace")))
        for word in words.split("\n "):
            if len(word) > 75:
                failures.append("header --charset %s: word of %d characters: %r" % (charset, len(word), word))


def mail_like(rng, size):
    pieces = [b"Dear reader, ", b"caf\xc3\xa9 ", b"\xe2\x82\xac 5 ", b"= ", b"\t", b"  \r\n", b"\n", b"\r", b".",
              bytes([rng.randrange(256)])]
    out = b""
    while len(out) < size:
        out += rng.choice(pieces)
    return out


def python_q(data):
    """The text of a "Q" word as email.header writes it (through
    email.quoprimime), without the word's "=?charset?q?" and "?=" around it."""
    word = email.quoprimime.header_encode(data, "x").encode("ascii")
    return word[len(b"=?x?q?"):-2] if word else b""


def check_bodies(rng):
    for size in [0, 1, 2, 3, 56, 57, 58, 1000, 70000]:
        data = bytes(rng.randrange(256) for _ in range(size))
        _, out, _ = run(["base64"], data)
        if base64.b64decode(out.replace(b"\r\n", b""), validate=True) != data or binascii.a2b_base64(out) != data:
            failures.append("base64 of %d bytes does not decode back" % size)
        if any(len(line) > 76 for line in out.split(b"\r\n")):
            failures.append("base64 of %d bytes: a line longer than 76" % size)
        status, back, _ = run(["base64", "-d"], base64.encodebytes(data))
        if status != 0 or back != data:
            failures.append("base64 -d of Python's encoding of %d bytes" % size)
        text = mail_like(rng, size)
        for mode in [[], ["--binary"]]:
            _, out, _ = run(["qp"] + mode, text)
            if binascii.a2b_qp(out) != text or quopri.decodestring(out) != text:
                failures.append("qp %s of %r does not decode back: %r" % (mode, text[:80], out[:200]))
            if any(len(line) > 76 for line in out.replace(b"\r\n", b"\n").split(b"\n")):
                failures.append("qp %s: a line longer than 76" % mode)
        status, back, _ = run(["qp", "-d"], quopri.encodestring(text.replace(b"\r", b"")))
        if back != text.replace(b"\r", b""):
            failures.append("qp -d of Python's encoding of %r: %r" % (text[:80], back[:80]))
        _, out, _ = run(["q"], data)
        if binascii.a2b_qp(out, header=True) != data:
            failures.append("q of %d bytes does not decode back" % size)
        if out != python_q(data):
            failures.append("q of %d bytes is not what email.header writes" % size)
    every_byte = bytes(range(256))
    _, out, _ = run(["q"], every_byte)
    if out != python_q(every_byte):
        failures.append("q of every byte: %r, email.header %r" % (out, python_q(every_byte)))


def python_policy_decoded(field):
    """The field as Python's default policy reads it in a message."""
    message = email.message_from_bytes(field.encode("ascii") + b"\n\nx", policy=email.policy.default)
    return str(message[field.split(":", 1)[0]])


def check_encoded_fields(rng):
    """UTF-16 words and fields with their names: Python reads them, both
    ways it has, to the text; the tool reads them back to it."""
    chars = [c for c in characters_of("utf-8") if c not in " \t"] + ["\U0001F600", "\u6771"]
    for charset, spelling in [("utf-16", "utf-16"), ("utf-8", "UTF8"), ("windows-1250", "cp-1250"),
                              ("iso-8859-1", "latin1"), ("iso-8859-2", "ISO_8859-2")]:
        pool = chars if charset.startswith("utf") else characters_of(charset)
        for _ in range(20):
            text = text_in(rng, [c for c in pool if c not in " \t"])
            status, out, err = run(["header", "--field", "Subject", "--charset", spelling, "--", text])
            field = out.decode("ascii").rstrip("\n")
            lines = field.split("\n")
            if status != 0 or any(len(line) > 76 for line in lines) or not field.startswith("Subject: "):
                failures.append("header --field --charset %s %r: %r (%s)" % (spelling, text, field, err))
                continue
            labels = set(re.findall(r"=\?([^?\s]*)\?[BQ]\?", field))
            if labels - {charset.replace("utf-16", "utf-16be")}:
                failures.append("header --charset %s writes the labels %s" % (spelling, labels))
            words = field[len("Subject: "):]
            if python_decoded(words) != text or python_policy_decoded(field) != text:
                failures.append("header --charset %s %r: Python reads %r and %r" % (
                    spelling, text, python_decoded(words), python_policy_decoded(field)))
            status, back, _ = run(["header", "-d"], field.encode("ascii"))
            if status != 0 or back.decode("utf-8") != "Subject: " + text + "\n":
                failures.append("header -d of %r: %r" % (field, back))


def check_body_lines(rng):
    """base64's line forms, and quoted-printable's soft breaks in the text's
    own line ends, as Python and coreutils read them."""
    data = bytes(rng.randrange(256) for _ in range(5000))
    for args, width, end in [(["--lf"], 76, b"\n"), (["-w", "0", "--lf"], None, b"\n"), (["-w", "64"], 64, b"\r\n"),
                             (["-w", "7", "--lf"], 7, b"\n")]:
        _, out, _ = run(["base64"] + args, data)
        lines = out.split(end)
        if lines[-1] != b"" or any(b"\r" in line for line in lines) and end == b"\n":
            failures.append("base64 %s: lines do not end with %r" % (args, end))
        if (width is None and len(lines) != 2) or (width and any(len(line) > width for line in lines)):
            failures.append("base64 %s: lines of the wrong width" % args)
        if base64.b64decode(out.replace(b"\r", b"").replace(b"\n", b"")) != data:
            failures.append("base64 %s does not decode back" % args)
        coreutils = subprocess.run(["base64", "-d"], input=out, capture_output=True)
        if end == b"\n" and (coreutils.returncode != 0 or coreutils.stdout != data):
            failures.append("coreutils base64 -d refuses base64 %s" % args)
    text = b"".join(b"%s %d\n" % (b"Stra\xc3\x9fe " * rng.randint(1, 30), i) for i in range(300)) + b".\n"
    _, out, _ = run(["qp"], text)
    if b"\r" in out or quopri.decodestring(out) != text or binascii.a2b_qp(out) != text:
        failures.append("qp of a text with LF line ends: CR in it, or it does not decode back")
    if b"\n=2E\n" not in out:
        failures.append("qp leaves a lone \".\" as it is")
    lengths = [len(line) for line in out.split(b"\n")]
    if max(lengths) > 76 or 76 not in [len(line) for line in quopri.encodestring(text).split(b"\n")]:
        failures.append("qp: lines of %d characters at most" % max(lengths))


rng = random.Random(2047)
check_headers(rng)
check_bodies(rng)
check_encoded_fields(rng)
check_body_lines(rng)
for failure in failures[:40]:
    print(failure)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
