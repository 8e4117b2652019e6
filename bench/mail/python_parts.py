#!/usr/bin/env python3
"""The peer of `wrenfold-mime parts --mbox` in Python: every message of an
mbox read with email.parser.BytesParser(policy=default), a line for each
part as wrenfold-mime writes it (message, IMAP number, type, charset,
transfer encoding, disposition, decoded size, filename; - for none).

    python_parts.py MAILBOX
"""
import mailbox
import sys
from email.parser import BytesParser
from email.policy import default


def child(number, index):
    if number == "TEXT":
        return str(index)
    if number.endswith(".TEXT"):
        return number[:-5] + "." + str(index)
    return number + "." + str(index)


def walk(node, number, index, out):
    cte = node.get("content-transfer-encoding")
    fields = [str(index), number, node.get_content_type(), node.get_content_charset() or "-",
              getattr(cte, "cte", None) or "7bit", node.get_content_disposition() or "-"]
    is_parts = node.get_content_maintype() == "multipart" and node.is_multipart()
    if is_parts or node.is_multipart():
        out.write(" ".join(fields + ["-", node.get_filename() or "-"]) + "\n")
    if is_parts:
        for i, part in enumerate(node.get_payload(), 1):
            walk(part, child(number, i), index, out)
    elif node.is_multipart():
        inner = node.get_payload(0)
        inner_parts = inner.get_content_maintype() == "multipart" and inner.is_multipart()
        walk(inner, number + (".TEXT" if inner_parts else ".1"), index, out)
    else:
        size = len(node.get_payload(decode=True) or b"")
        out.write(" ".join(fields + [str(size), node.get_filename() or "-"]) + "\n")


def main(path):
    parser = BytesParser(policy=default)
    out = sys.stdout
    box = mailbox.mbox(path, create=False)
    for index, key in enumerate(box.iterkeys(), 1):
        message = parser.parsebytes(box.get_bytes(key))
        is_parts = message.get_content_maintype() == "multipart" and message.is_multipart()
        walk(message, "TEXT" if is_parts else "1", index, out)


if __name__ == "__main__":
    main(sys.argv[1])
