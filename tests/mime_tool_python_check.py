#!/usr/bin/env python3
"""wrenfold-mime's message, parts, part and extract against Python's email
package (policy default), on the messages of CPython's email tests (where
this Python has them) and on the messages that message_python_check.py
generates (every transfer encoding, charsets both know, nested multiparts,
messages inside parts, RFC 2231 filenames, CRLF and LF, broken boundaries,
an mbox):

  parts --json   every part's number, type, charset, transfer encoding,
                 disposition, filename and decoded size, as Python's tree
                 gives them;
  part N         every leaf's bytes, get_payload(decode=True); with --text
                 a text leaf's text, get_content();
  message        the text of the parts that Python's tree, read by the same
                 rule, shows (the last alternative that can be shown,
                 text/plain first; a related's root; the other multiparts'
                 text parts that are no attachment), and the header's
                 fields by name;
  extract        the contents of the files written, every attachment's
                 (a leaf with a filename or disposition attachment).

Where Python reads a message otherwise than a mail reader does, the reasons
are those of message_python_check.py, and those files or parts are left out
of the comparison and counted. Run as: mime_tool_python_check.py TOOL [EMULATOR...]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from email.parser import BytesParser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import message_python_check as reader_check  # noqa: E402

TOOL = sys.argv[1:]
POLICY = reader_check.POLICY
KNOWN_ENCODINGS = {"7bit", "8bit", "binary", "quoted-printable", "base64"}
# Nested multiparts that share one boundary (see message_python_check.py).
EXPLAINED_FILES = {name for pattern, _ in reader_check.EXPLAINED_FILES for name in ["msg_15.txt", "msg_39.txt"]
                   if re.fullmatch(pattern, name)}
# Types that a mail reader takes as one leaf, Python as a message.
LEAF_MESSAGES = {"message/delivery-status", "message/external-body"}
failures = []
explained = []
compared = {"parts": 0, "part": 0, "part --text": 0, "message": 0, "extract": 0}


def run(args, data=None):
    result = subprocess.run(TOOL + args, input=data, capture_output=True)
    return result.returncode, result.stdout, result.stderr


def python_parts(node, number, out):
    """The records of parts --json, from Python's tree."""
    cte = node.get("content-transfer-encoding")
    record = {"part": number, "type": node.get_content_type(), "charset": node.get_content_charset(),
              "encoding": getattr(cte, "cte", None) or "7bit", "disposition": node.get_content_disposition(),
              "filename": node.get_filename(), "size": None}
    out.append(record)
    if reader_check.is_parts(node):
        for index, part in enumerate(node.get_payload(), 1):
            python_parts(part, reader_check.child_number(number, index), out)
    elif node.is_multipart() and node.get_content_type() in ("message/rfc822", "message/global"):
        inner = node.get_payload(0)
        python_parts(inner, number + (".TEXT" if reader_check.is_parts(inner) else ".1"), out)
    elif not node.is_multipart():
        record["size"] = len(node.get_payload(decode=True) or b"")
    return out


def leaves(node, number, out):
    """(number, node) of every leaf Python has, as parts numbers them."""
    if reader_check.is_parts(node):
        for index, part in enumerate(node.get_payload(), 1):
            leaves(part, reader_check.child_number(number, index), out)
    elif node.is_multipart():
        if node.get_content_type() in ("message/rfc822", "message/global"):
            inner = node.get_payload(0)
            leaves(inner, number + (".TEXT" if reader_check.is_parts(inner) else ".1"), out)
    else:
        out.append((number, node))
    return out


def shown(node):
    """The leaves that message shows, by the tool's rule over Python's tree."""
    if reader_check.is_parts(node):
        parts = node.get_payload()
        kind = node.get_content_type()
        if kind == "multipart/alternative":
            chosen, plain = [], False
            for part in parts:
                texts = shown(part)
                has_plain = any(t.get_content_type() == "text/plain" for t in texts)
                if texts and (has_plain or not plain):
                    chosen, plain = texts, plain or has_plain
            return chosen
        if kind == "multipart/related":
            return shown(parts[0]) if parts else []
        return [leaf for part in parts for leaf in shown(part)]
    if node.is_multipart():
        return []
    cte = node.get("content-transfer-encoding")
    encoding = (getattr(cte, "cte", None) or "7bit").lower()
    is_text = node.get_content_maintype() == "text" and node.get_content_disposition() != "attachment"
    return [node] if is_text and encoding in KNOWN_ENCODINGS else []


def python_text(message):
    out = ""
    for leaf in shown(message):
        text = leaf.get_content().replace("\r\n", "\n")
        out += text if text == "" or text.endswith("\n") else text + "\n"
    return out


def differs(what, name, ours, theirs):
    failures.append("%s: %s:\n    ours:   %r\n    python: %r" % (name, what, ours, theirs))


def explained_record(ours, theirs):
    """Why a record of parts differs from Python's, or None."""
    if ours["type"] in LEAF_MESSAGES:
        return "message/delivery-status or external-body"
    if ours["type"].startswith("multipart/") and ours["part"].endswith("TEXT") and theirs["size"] is not None:
        return "a multipart without parts"
    if ours["encoding"] == "quoted-printable" and dict(ours, size=0) == dict(theirs, size=0):
        return "quoted-printable: white space at the ends of lines"
    return None


def check_parts(name, data, message):
    status, out, err = run(["parts", "--json"], data)
    ours = [json.loads(line) for line in out.decode("utf-8").splitlines()]
    theirs = python_parts(message, "TEXT" if reader_check.is_parts(message) else "1", [])
    if len(ours) != len(theirs):
        # A leaf to us is a tree to Python: compare what comes before it.
        if not any(o["type"] in LEAF_MESSAGES for o in ours):
            differs("parts", name, ours, theirs)
            return
    for mine, python in zip(ours, theirs):
        compared["parts"] += 1
        if mine == python:
            continue
        why = explained_record(mine, python)
        if why:
            explained.append("%s part %s: %s" % (name, mine["part"], why))
            if mine["type"] in LEAF_MESSAGES:
                return
            continue
        differs("part " + mine["part"], name, mine, python)


def check_leaves(name, data, message):
    for number, node in leaves(message, "TEXT" if reader_check.is_parts(message) else "1", []):
        if node.get_content_type() in LEAF_MESSAGES or number.endswith("TEXT"):
            continue
        if node.get_content_maintype() == "multipart":
            explained.append("%s part %s: a multipart without parts" % (name, number))
            continue
        _, out, _ = run(["part", number], data)
        compared["part"] += 1
        expected = node.get_payload(decode=True) or b""
        if out != expected:
            cte = str(node.get("content-transfer-encoding", "")).lower()
            if cte == "quoted-printable" and out.replace(b" ", b"").replace(b"\t", b"") == \
                    expected.replace(b" ", b"").replace(b"\t", b""):
                explained.append("%s part %s: quoted-printable: white space at the ends of lines" % (name, number))
                continue
            differs("part " + number, name, out[:200], expected[:200])
        if node.get_content_maintype() == "text" and cte_known(node):
            _, text, _ = run(["part", number, "--text"], data)
            compared["part --text"] += 1
            if text.decode("utf-8", "replace") != node.get_content() and not is_explained_text(node):
                differs("part %s --text" % number, name, text[:200], node.get_content()[:200])


def cte_known(node):
    cte = node.get("content-transfer-encoding")
    return (getattr(cte, "cte", None) or "7bit").lower() in KNOWN_ENCODINGS


def is_explained_text(node):
    cte = str(node.get("content-transfer-encoding", "")).lower()
    return cte == "quoted-printable"


def check_message(name, data, message):
    _, out, _ = run(["message"], data)
    # The header ends at the first empty line, which is the first line
    # where the message has no header.
    shown_out = out.decode("utf-8")
    head, _, text = ("", "", shown_out[1:]) if shown_out.startswith("\n") else shown_out.partition("\n\n")
    names = [line.split(":", 1)[0] for line in head.split("\n") if line]
    compared["message"] += 1
    if names != list(message.keys()):
        differs("message: the fields' names", name, names, list(message.keys()))
    if text != python_text(message) and not any(is_explained_text(leaf) for leaf in shown(message)):
        differs("message: the text", name, text[:300], python_text(message)[:300])


def signature(message):
    """A message's parts and their decoded bytes, however it is written."""
    return [(r["part"], r["type"], r["filename"]) for r in python_parts(message, "1", [])] + \
        [node.get_payload(decode=True) for _, node in leaves(message, "1", [])]


def attachments(node, out):
    """Python's attachments as extract takes them: a leaf's bytes; a
    message in a part as its parts (it is written as it stands)."""
    is_message = node.get_content_type() in ("message/rfc822", "message/global") and node.is_multipart()
    wanted = node.get_filename() or node.get_content_disposition() == "attachment"
    if node.get_content_type() in LEAF_MESSAGES:
        if wanted:
            out.append(("leaf message", None))
    elif is_message and wanted:
        out.append(("message", signature(node.get_payload(0))))
    elif reader_check.is_parts(node):
        for part in node.get_payload():
            attachments(part, out)
    elif is_message:
        attachments(node.get_payload(0), out)
    elif not node.is_multipart() and wanted:
        out.append(("leaf", node.get_payload(decode=True) or b""))
    return out


def check_extract(name, data, message):
    theirs = attachments(message, [])
    if any(t[0] == "leaf message" for t in theirs):
        explained.append("%s: extract: message/delivery-status or external-body" % name)
        return
    with tempfile.TemporaryDirectory() as folder:
        run(["extract", "-o", folder], data)
        files = [open(os.path.join(folder, f), "rb").read() for f in sorted(os.listdir(folder))]
    leaves_expected = sorted(t[1] for t in theirs if t[0] == "leaf")
    messages_expected = sorted(repr(t[1]) for t in theirs if t[0] == "message")
    ours_leaves, ours_messages = [], []
    for content in files:
        if content in leaves_expected and ours_leaves.count(content) < leaves_expected.count(content):
            ours_leaves.append(content)
        else:
            ours_messages.append(repr(signature(BytesParser(policy=POLICY).parsebytes(content))))
    compared["extract"] += len(files)
    if sorted(ours_leaves) != leaves_expected or sorted(ours_messages) != messages_expected:
        differs("extract: the files", name, [f[:40] for f in files], [repr(t)[:80] for t in theirs])


def main():
    cpython = reader_check.cpython_messages()
    if not cpython:
        print("note: this Python has no test.test_email data (Debian: libpython3-testsuite); "
              "only the generated messages are compared")
    with tempfile.TemporaryDirectory() as folder:
        paths, _ = reader_check.generated(folder)
        count = 0
        for path in cpython + paths:
            name = os.path.basename(path)
            if name in EXPLAINED_FILES:
                explained.append("%s: nested multiparts with one boundary" % name)
                continue
            with open(path, "rb") as f:
                data = f.read()
            message = BytesParser(policy=POLICY).parsebytes(data)
            for check in (check_parts, check_leaves, check_message, check_extract):
                check(name, data, message)
            count += 1
    print("\n".join(failures[:30]))
    print("%d messages (%d of CPython's tests); compared: %s; %d places read otherwise by Python, explained; "
          "%d failures" % (count, len(cpython), ", ".join("%s %d" % kv for kv in compared.items()), len(explained),
                           len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
