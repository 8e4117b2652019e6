#!/usr/bin/python3
"""The shared library exports its public API alone: every symbol that nm
lists as exported lies in namespace wrenfold, and every name in it (class,
function, variable) is declared in an installed header; nothing of the
platform layer, the test hooks or the bulk path's internals.

Usage: exported_symbols_check.py LIBRARY INCLUDE_DIR
"""
import os
import re
import subprocess
import sys

library, include_dir = sys.argv[1], sys.argv[2]
out = subprocess.run(["nm", "-DC", "--defined-only", library], capture_output=True, text=True, check=True).stdout

words = set()
for root, _, files in os.walk(include_dir):
    for name in files:
        with open(os.path.join(root, name), encoding="utf-8") as f:
            words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", f.read()))

PREFIXES = ("typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ", "guard variable for ",
            "non-virtual thunk to ", "virtual thunk to ")
INTERNAL = ("platform::", "testing", "bulk_kernels::", "ascii_runs::", "utf7::", "(anonymous namespace)")
failures = []
symbols = 0
for line in out.splitlines():
    parts = line.split(" ", 2)
    if len(parts) < 3:
        continue
    symbol = parts[2]
    # The linker's own, and the version node.
    if symbol in ("_init", "_fini") or symbol.startswith("WRENFOLD_") or symbol.startswith("__bss") or \
            symbol in ("_edata", "_end", "__bss_start"):
        continue
    symbols += 1
    name = symbol
    for prefix in PREFIXES:
        if name.startswith(prefix):
            name = name[len(prefix):]
    name = re.sub(r"\[abi:[^\]]*\]", "", name).split("(")[0]
    if any(marker in symbol for marker in INTERNAL):
        failures.append("internal: " + symbol)
        continue
    if not name.startswith("wrenfold::"):
        failures.append("outside namespace wrenfold: " + symbol)
        continue
    # A template's arguments name types of their own: the template's name is
    # what a header must hold.
    while re.search(r"<[^<>]*>", name):
        name = re.sub(r"<[^<>]*>", "", name)
    for component in name.split("::")[1:]:
        component = component.lstrip("~")
        if component.startswith("operator") or component == "":
            continue
        if component not in words:
            failures.append("not in an installed header (%s): %s" % (component, symbol))
            break
for wanted in ("wrenfold::Initialize()", "wrenfold::NewCharReader(", "wrenfold::ConvertBuffer("):
    if wanted not in out:
        failures.append("not exported: " + wanted)
for failure in failures:
    print(failure)
print("%d exported symbols, %d not of the public API" % (symbols, len(failures)))
sys.exit(1 if failures else 0)
