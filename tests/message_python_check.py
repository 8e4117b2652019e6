#!/usr/bin/env python3
"""The message reader against Python's email package (policy default).

The messages of CPython's own email tests (test.test_email's data, where
this Python has them), and messages generated here (every transfer
encoding, charsets that both know, nested multiparts, messages inside
parts, RFC 2231 filenames, CRLF and LF, broken boundaries, an mbox), are
summarized by wrenfold-message-summary (one process for all) and by
Python (this one process) in one form; the two must agree line by line,
but where the table below says why they differ.

Run as: message_python_check.py SUMMARY_PROGRAM [EMULATOR...]
"""
import email
import email.policy
import mailbox
import os
import random
import re
import subprocess
import sys
import tempfile
import zlib
from email.message import EmailMessage
from email.parser import BytesParser

PROGRAM = sys.argv[1:]
POLICY = email.policy.default

# Where Python reads otherwise than a mail reader does, and why.
# Whole messages whose structure differs: (file name pattern, why).
EXPLAINED_FILES = [
    # Nested multiparts that share one boundary, which RFC 2046 section
    # 5.1.1 forbids: the innermost open one takes each boundary line, so
    # each holds the parts its writer put in it (msg_15: the alternative
    # its two texts, and the image after it); Python gives the lines to
    # the outermost, the inner multipart stays empty and what follows its
    # end lands in parts of the outer one or in its epilogue.
    (r"msg_(15|39)\.txt", "nested multiparts with one boundary"),
]
# Lines that differ: (pattern of ours, pattern of Python's, why); a
# function in place of a pattern takes both lines.
EXPLAINED_LINES = [
    # message/delivery-status (RFC 3464) is one leaf to IMAP and to mail
    # readers; Python reads its groups of fields as messages of their own.
    # message/external-body (RFC 2046 section 5.2.3) holds only the header
    # of a message that is elsewhere, which Python parses as a message.
    (r"\S+ message/(delivery-status|external-body) .* size=\d+ crc=\w+",
     r"\S+ message/(delivery-status|external-body) .* message", "message/delivery-status or external-body"),
    # A multipart in which no boundary line is found keeps a multipart's
    # number (the message's TEXT); Python, which makes a leaf of it,
    # numbers it 1 (its bytes are the same).
    (r"(\S+\.)?TEXT (multipart/\S+ .* size=.*)", r"(\S+\.)?1 (multipart/\S+ .* size=.*)",
     "a multipart without parts"),
    # Python keeps white space at the ends of quoted-printable lines, which
    # RFC 2045 section 6.7 (3) says a decoder takes away: the sizes differ.
    (lambda ours, python: "encoding=quoted-printable" in python and
     ours.split(" size=")[0] == python.split(" size=")[0], None, "quoted-printable: white space at the ends of lines"),
]


def shown(text):
    if text is None or text == "":
        return "-"
    out = []
    for ch in text:
        if ord(ch) < 0x20 or ch in "\x7f\\":
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    return "".join(out).encode("utf-8", "backslashreplace").decode("utf-8")


def child_number(number, index):
    if number == "TEXT":
        return str(index)
    if number.endswith(".TEXT"):
        return number[:-5] + "." + str(index)
    return number + "." + str(index)


def is_parts(node):
    return node.get_content_maintype() == "multipart" and node.is_multipart()


def sums(data):
    return "size=%d crc=%08x" % (len(data), zlib.crc32(data))


def describe(node, number):
    cte = node.get("content-transfer-encoding")
    encoding = getattr(cte, "cte", None) or "7bit"
    line = "%s %s charset=%s encoding=%s disposition=%s filename=%s fields=%d" % (
        number, node.get_content_type(), shown(node.get_content_charset()), shown(encoding),
        shown(node.get_content_disposition()), shown(node.get_filename()), len(node.keys()))
    if is_parts(node):
        return line + " parts=%d" % len(node.get_payload())
    if node.is_multipart():
        return line + " message"
    data = node.get_payload(decode=True) or b""
    line += " " + sums(data)
    if node.get_content_maintype() == "text":
        line += " text=" + sums(node.get_content().encode("utf-8", "surrogateescape")).replace(" crc=", "/")[5:]
    return line


def walk(node, number, is_message, out):
    out.append(describe(node, number))
    if is_message:
        subject = node["subject"]
        out.append("subject=%s" % ("None" if subject is None else shown(str(subject))))
    if is_parts(node):
        for index, part in enumerate(node.get_payload(), 1):
            walk(part, child_number(number, index), False, out)
    elif node.is_multipart() and node.get_content_type() in ("message/rfc822", "message/global"):
        inner = node.get_payload(0)
        walk(inner, number + (".TEXT" if is_parts(inner) else ".1"), True, out)


def python_summary(name, data, index=None):
    message = BytesParser(policy=POLICY).parsebytes(data)
    out = ["== %s" % name + ("" if index is None else " #%d" % index)]
    walk(message, "TEXT" if is_parts(message) else "1", True, out)
    return out


def unquoted_mboxrd(data):
    return re.sub(rb"(?m)^>(>*From )", rb"\1", data)


def python_mbox_summary(name, path):
    out = []
    box = mailbox.mbox(path, create=False)
    for index, key in enumerate(box.keys(), 1):
        out += python_summary(name, unquoted_mboxrd(box.get_bytes(key)), index)
    return out


# Text in each charset that both Python and the library know.
SAMPLES = {
    "us-ascii": "Plain text, nothing more.\nA second line.\n",
    "utf-8": "Gr\u00fc\u00dfe aus K\u00f6ln, \u6771\u4eac, \u00bd \u20ac \u2713 \U0001F600\nZweite Zeile\n",
    "iso-8859-1": "Gr\u00fc\u00dfe aus K\u00f6ln, \u00bd \u00bfqu\u00e9?\n",
    "iso-8859-2": "\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148 \u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy\n",
    "iso-8859-4": "\u0100 \u0101 \u0112 \u0113 \u0136\n",
    "iso-8859-5": "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451\n",
    "iso-8859-7": "\u039e\u03b5\u03c3\u03ba\u03b5\u03c0\u03ac\u03b6\u03c9 \u03c4\u03b7\u03bd\n",
    "iso-8859-9": "\u011f\u00fc\u015f\u0131\u00f6\u00e7 \u011e\u00dc\u015e\u0130\u00d6\u00c7\n",
    "iso-8859-15": "\u20ac \u0153 \u0160 \u017e \u0178\n",
    "windows-1250": "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u201e\u00fap\u011bl\u201c\n",
    "utf-16": "Gr\u00fc\u00dfe \u6771\u4eac \U0001F600\n",
}
ENCODINGS = ["7bit", "8bit", "binary", "quoted-printable", "base64"]


def encoded_body(data, encoding, crlf):
    if encoding == "base64":
        import base64
        text = base64.encodebytes(data)
    elif encoding == "quoted-printable":
        import quopri
        text = quopri.encodestring(data)
    else:
        text = data
    return text.replace(b"\n", b"\r\n") if crlf else text


def word(text, charset, kind):
    data = text.encode(charset)
    if kind == "B":
        import base64
        encoded = base64.b64encode(data).decode("ascii")
    else:
        encoded = "".join(chr(b) if b < 0x80 and chr(b).isalnum() else "_" if b == 32 else "=%02X" % b for b in data)
    return "=?%s?%s?%s?=" % (charset, kind, encoded)


def leaf_messages(rng):
    """Every charset in every transfer encoding that can carry it, CRLF and LF."""
    out = {}
    for charset, text in SAMPLES.items():
        for encoding in ENCODINGS:
            data = text.encode(charset)
            if encoding == "7bit" and any(b > 0x7F for b in data):
                continue
            if encoding in ("7bit", "8bit", "quoted-printable") and charset == "utf-16":
                continue
            crlf = rng.random() < 0.5
            subject = word(text.strip()[:20], "utf-8" if charset == "utf-16" else charset, rng.choice("BQ"))
            head = ("From: Someone <someone@example.org>\nTo: you@example.org\nSubject: %s\nMIME-Version: 1.0\n"
                    "Content-Type: text/plain; charset=%s\nContent-Transfer-Encoding: %s\n\n" % (
                        subject, charset, encoding)).encode("ascii")
            body = encoded_body(data, encoding, crlf)
            name = "gen-%s-%s-%s.eml" % ("qp" if encoding == "quoted-printable" else encoding, charset,
                                         "crlf" if crlf else "lf")
            out[name] = (head.replace(b"\n", b"\r\n") if crlf else head) + body
    return out


def attachment_message(rng, index):
    """Nested multiparts, RFC 2231 filenames, a message inside a part."""
    message = EmailMessage()
    message["From"] = "A <a@example.org>"
    message["To"] = "b@example.org"
    message["Subject"] = rng.choice(["Bericht f\u00fcr M\u00e4rz", "\u6771\u4eac report", "plain subject",
                                     "\u00e9t\u00e9 " * 12])
    message.set_content("The text part.\n" * rng.randint(1, 5))
    message.add_alternative("<p>The <b>html</b> part.</p>\n", subtype="html")
    names = ["na\u00efve file.txt", "\u6587\u4ef6.pdf", "plain.bin",
             "a rather long name that writers split into several sections of RFC 2231 %d.dat" % index,
             "\u00e9\u00e8\u00ea" * 20 + ".txt"]
    for _ in range(rng.randint(1, 3)):
        payload = bytes(rng.randrange(256) for _ in range(rng.randint(0, 3000)))
        message.add_attachment(payload, maintype="application", subtype="octet-stream",
                               filename=rng.choice(names))
    if rng.random() < 0.5:
        inner = EmailMessage()
        inner["Subject"] = "inner \u00fcber"
        inner["From"] = "c@example.org"
        inner.set_content("Inner text \u00fc\n", cte=rng.choice(["8bit", "quoted-printable", "base64"]))
        message.add_attachment(inner)
    data = message.as_bytes(policy=POLICY)
    return data.replace(b"\n", b"\r\n") if rng.random() < 0.5 else data


BROKEN = {
    # The closing boundary never comes.
    "gen-broken-unclosed.eml": b"Content-Type: multipart/mixed; boundary=b\n\npre\n--b\n\none\n--b\n\ntwo\n",
    # Boundaries that begin one another; the outer one closes the inner.
    "gen-broken-prefix.eml": (b"Content-Type: multipart/mixed; boundary=ab\n\n--ab\n"
                              b"Content-Type: multipart/alternative; boundary=abc\n\n--abc\n\ninner\n--abcd\n"
                              b"--abc\n\nsecond\n--ab\n\nouter two\n--ab--\n"),
    # White space after boundaries, a part without a header, CRLF and LF mixed.
    "gen-broken-padding.eml": (b"Content-Type: multipart/mixed; boundary=\"b b\"\r\n\r\n--b b \t\r\n\r\none\r\n"
                               b"--b b\n--b b\nContent-Type: text/plain\n\nthree\r\n--b b--  \r\nepilogue\r\n"),
    # No boundary at all; a boundary that never appears.
    "gen-broken-noboundary.eml": b"Content-Type: multipart/mixed\n\n--b\n\none\n--b--\n",
    "gen-broken-nostart.eml": b"Content-Type: multipart/mixed; boundary=b\n\nno parts here\n",
    # A header that ends without an empty line; a line that is no field.
    "gen-broken-noseparator.eml": b"Subject: x\nnot a field\nX-Later: y\n\nbody\n",
    # Base64 with characters that do not belong, and without its padding.
    "gen-broken-base64.eml": (b"Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n"
                              b"Zm9v\nYm*Fy\nYg\n"),
    # RFC 2231 sections out of order, one of them not extended.
    "gen-broken-rfc2231.eml": (b"Content-Type: application/octet-stream;\n name*1=\"ve x\";\n"
                               b" name*0*=UTF-8''na%C3%AF\nContent-Disposition: attachment\n\nx"),
    # White space at the ends of quoted-printable lines (see EXPLAINED_LINES).
    "gen-qp-trailing-space.eml": (b"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable"
                                  b"\n\nline one  \nline =C3=A9two\t\n"),
    # Raw UTF-8 in fields (RFC 6532), and a folded subject of many words.
    "gen-raw-utf8.eml": ("Subject: Gr\u00fc\u00dfe \u6771\u4eac\nFrom: J\u00fcrgen <j@example.org>\n"
                         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
                         "K\u00f6ln\n").encode("utf-8"),
    "gen-folded-words.eml": (b"Subject: =?utf-8?q?one_?=\n =?utf-8?b?dHfDtg==?=\n\t=?iso-8859-2?q?_three_=B1?= and\n"
                             b"  plain =?us-ascii?q?end?=\n\nx"),
    # Messages inside messages inside parts, and nesting twenty deep.
    "gen-message-in-message.eml": (b"Content-Type: message/rfc822\n\nSubject: outer\nContent-Type: message/rfc822\n\n"
                                   b"Subject: inner\nContent-Type: multipart/mixed; boundary=x\n\n--x\n\ndeep\n"
                                   b"--x--\n"),
    "gen-deep.eml": b"".join(b"Content-Type: multipart/mixed; boundary=b%d\n\n--b%d\n" % (i, i) for i in range(20))
                    + b"\ninnermost\n" + b"".join(b"--b%d--\n" % i for i in reversed(range(20))),
    # Boundaries with the characters RFC 2046 allows, quoted.
    "gen-boundary-chars.eml": (b"Content-Type: multipart/mixed; boundary=\"'()+_,-./:=? x\"\n\n--'()+_,-./:=? x\n\n"
                               b"one\n--'()+_,-./:=? x--\n"),
    # A digest's parts default to message/rfc822.
    "gen-digest.eml": (b"Content-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: one\n\nfirst\n"
                       b"--d\nContent-Type: text/plain\n\nnot a message\n--d--\n"),
}


def mbox_file(rng, path):
    box = mailbox.mbox(path, create=True)
    for index in range(6):
        message = EmailMessage()
        message["Subject"] = "mbox message %d" % index
        message["From"] = "x@example.org"
        body = "Hello %d\n" % index
        if index % 2:
            body += "From here on the line is quoted.\n>From this one too.\n"
        message.set_content(body)
        if index == 3:
            message.add_attachment(b"\x00\x01From \xff", maintype="application", subtype="octet-stream",
                                   filename="f.bin")
        box.add(message)
    box.close()


def generated(folder):
    rng = random.Random(20240925)
    files = dict(leaf_messages(rng))
    for index in range(60):
        files["gen-attach-%02d.eml" % index] = attachment_message(rng, index)
    files.update(BROKEN)
    paths = []
    for name, data in sorted(files.items()):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    mbox_path = os.path.join(folder, "gen-mailbox.mbox")
    mbox_file(rng, mbox_path)
    return paths, mbox_path


def cpython_messages():
    try:
        import test.test_email
    except ImportError:
        return []
    folder = os.path.join(os.path.dirname(test.test_email.__file__), "data")
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if re.fullmatch(r"msg_\d+a?\.txt", n))


def blocks(lines):
    """The lines of each summary, by its "== " line."""
    out = {}
    current = None
    for line in lines:
        if line.startswith("== "):
            current = line[3:]
            out[current] = []
        elif current is not None:
            out[current].append(line.strip())
    return out


def file_explanation(name):
    for pattern, why in EXPLAINED_FILES:
        if re.fullmatch(pattern, name.split(" #")[0]):
            return why
    return None


def line_explanation(ours, python):
    for mine, theirs, why in EXPLAINED_LINES:
        if callable(mine):
            if mine(ours, python):
                return why
        elif re.fullmatch(mine, ours) and re.fullmatch(theirs, python):
            return why
    return None


def compare(name, ours, theirs, report):
    """False when a difference has no explanation."""
    if ours == theirs:
        return True
    why = file_explanation(name)
    if why or len(ours) != len(theirs):
        report.append("%s: %s" % (name, "explained: " + why if why else "DIFFERS"))
        report += ["    ours:   " + l for l in ours] + ["    python: " + l for l in theirs]
        return why is not None
    ok = True
    for mine, python in zip(ours, theirs):
        if mine == python:
            continue
        why = line_explanation(mine, python)
        report.append("%s: %s\n    ours:   %s\n    python: %s" % (
            name, "explained: " + why if why else "DIFFERS", mine, python))
        ok = ok and why is not None
    return ok


def main():
    cpython = cpython_messages()
    if not cpython:
        print("note: this Python has no test.test_email data (Debian: libpython3-testsuite); "
              "only the generated messages are compared")
    with tempfile.TemporaryDirectory() as folder:
        paths, mbox_path = generated(folder)
        paths = cpython + paths
        ours = subprocess.run(PROGRAM + paths, capture_output=True, check=True).stdout.decode("utf-8")
        ours_mbox = subprocess.run(PROGRAM + ["--mbox", mbox_path], capture_output=True,
                                   check=True).stdout.decode("utf-8")
        theirs = []
        for path in paths:
            with open(path, "rb") as f:
                theirs += python_summary(os.path.basename(path), f.read())
        theirs += python_mbox_summary(os.path.basename(mbox_path), mbox_path)
    mine = blocks(ours.splitlines() + ours_mbox.splitlines())
    python = blocks(theirs)
    report = []
    ok = sorted(mine) == sorted(python)
    if not ok:
        report.append("messages: ours %s, Python %s" % (sorted(set(mine) - set(python)),
                                                       sorted(set(python) - set(mine))))
    explained = 0
    for name in sorted(python):
        before = len(report)
        ok = compare(name, mine.get(name, []), python[name], report) and ok
        explained += len(report) > before
    print("\n".join(report))
    print("%d messages (%d of CPython's tests, %d generated, an mbox of %d), %d read otherwise by Python" % (
        len(python), len(cpython), len(paths) - len(cpython), sum(1 for n in python if " #" in n),
        explained))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
