#!/usr/bin/env python3
"""Python's binascii on the mail rows' inputs that wrenfold-bench wrote
(FOLDER/ROW.in), in the JSON form of Google Benchmark, for
scripts/bench-report.py: the best of many runs of each, as the benchmark
keeps the best of its repetitions.

    bench-python-mime.py FOLDER OUTPUT.json
"""
import binascii
from email.parser import BytesParser
from email.policy import default
import json
import os
import sys
import time

def message_parts(data):
    """Every message of an mbox, every leaf decoded, as wrenfold-mime
    parts --mbox reads it, split at its "From " lines."""
    parser = BytesParser(policy=default)
    total = 0
    for chunk in data.split(b"\nFrom ")[0:]:
        message = parser.parsebytes(chunk.split(b"\n", 1)[1] if b"\n" in chunk else b"")
        for part in message.walk():
            if not part.is_multipart():
                total += len(part.get_payload(decode=True) or b"")
    return total


ROWS = {
    "base64_decode/mail": binascii.a2b_base64,
    "base64_encode/mail": lambda data: binascii.b2a_base64(data, newline=False),
    "qp_decode/mail": binascii.a2b_qp,
    "qp_decode/english": binascii.a2b_qp,
    "base64_decode/run": binascii.a2b_base64,
    "base64_encode/run": lambda data: binascii.b2a_base64(data, newline=False),
    "qp_decode/mail-lf": binascii.a2b_qp,
    "message_parts/mbox": message_parts,
}


def best_seconds(function, data, seconds=1.0):
    best = None
    end = time.perf_counter() + seconds
    while time.perf_counter() < end or best is None:
        start = time.perf_counter()
        function(data)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main(folder, output):
    benchmarks = []
    for row, function in ROWS.items():
        path = os.path.join(folder, row.replace("/", ".") + ".in")
        seconds_each = 3.0 if row.startswith("message") else 1.0
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        function(data)  # refuses an input that is not what the row says
        seconds = best_seconds(function, data, seconds_each)
        benchmarks.append({"name": "python/" + row, "run_type": "iteration", "real_time": seconds * 1e3,
                           "time_unit": "ms", "bytes_per_second": len(data) / seconds})
    with open(output, "w") as f:
        json.dump({"benchmarks": benchmarks}, f, indent=1)


if __name__ == "__main__":
    main(*sys.argv[1:])
