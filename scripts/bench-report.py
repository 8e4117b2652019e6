#!/usr/bin/env python3
"""The table and the picture of a wrenfold-bench run (its JSON output), with
the Python figures that scripts/bench times beside it (more JSON files in
the same form, after the picture's path)."""
import json
import sys

IMPLEMENTATIONS = ["classes", "bulk", "iconv", "icu"]
# The mail encodings' rows: the library's and Python's binascii.
MAIL_IMPLEMENTATIONS = ["mime", "python"]
COLOURS = {"classes": "#8c8c8c", "bulk": "#d62728", "iconv": "#1f77b4", "icu": "#2ca02c", "mime": "#9467bd",
           "python": "#ff7f0e"}
# The rows in the benchmark's own order; repetitions interleaved at random
# come in any order.
CONVERSIONS = ["utf8_to_utf16le", "utf16le_to_utf8", "iso88592_to_utf16le", "utf16le_to_iso88592",
               "cp1250_to_utf16le", "utf16le_to_cp1250", "utf7_to_utf16le", "utf16le_to_utf7"]
TEXTS = ["ascii", "latin2", "cyrgreek", "cjk"]


def row_order(row):
    conversion, _, text = row.partition("/")
    position = lambda items, item: items.index(item) if item in items else len(items)
    return (position(CONVERSIONS, conversion), position(TEXTS, text), row)


def main(results_path, picture_path, *more_paths):
    with open(results_path) as f:
        results = json.load(f)
    for path in more_paths:
        with open(path) as f:
            results["benchmarks"] += json.load(f)["benchmarks"]
    rows = {}  # "conversion/text" -> {implementation: MB/s}
    load = None
    tool_rows = {}  # "ukrainian" -> {"c": ms, "clean": ms}
    reader_rows = {}  # "asn1/read/..." -> MB/s, "oid/.../..." -> millions of look-ups a second
    # With repetitions each row comes several times: the best of them is
    # the one that the rest of the machine disturbed least. The aggregates
    # that Google Benchmark adds (mean, median, ...) are left out.
    for b in results["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        if name.startswith("conv-tool/"):
            # wrenfold-conv itself, ms a run: "conv-tool/INPUT/c" beside
            # "conv-tool/INPUT/clean".
            _, text, kind = name.split("/")[:3]
            figures = tool_rows.setdefault(text, {})
            if b.get("error_occurred"):
                figures.setdefault(kind, None)
            elif figures.get(kind) is None or b["real_time"] < figures[kind]:
                figures[kind] = b["real_time"]
            continue
        if name.startswith("asn1/") or name.startswith("oid/"):
            if not b.get("error_occurred"):
                rate = b.get("bytes_per_second", b.get("items_per_second", 0)) / 1e6
                reader_rows[name] = max(rate, reader_rows.get(name, 0))
            continue
        if name.startswith("load/sections"):
            if load is None or b["real_time"] < load["real_time"]:
                load = b
            continue
        impl, row = name.split("/", 1)
        figures = rows.setdefault(row, {})
        if b.get("error_occurred"):
            figures.setdefault(impl, None)
            continue
        mbs = b["bytes_per_second"] / 1e6
        if figures.get(impl) is None or mbs > figures[impl]:
            figures[impl] = mbs

    def ratio(a, b):
        return "-" if a is None or b is None else "%.2f" % (a / b)

    header = "%-30s" % "row" + "".join("%10s" % i for i in IMPLEMENTATIONS) + "%11s%12s%15s" % (
        "bulk/icu", "bulk/iconv", "classes/iconv")
    print()
    print("MB/s of input (1 MB = 10^6 bytes), the best of each row's repetitions")
    print(header)
    rows = dict(sorted(rows.items(), key=lambda item: row_order(item[0])))
    for row, figures in rows.items():
        if any(i in figures for i in MAIL_IMPLEMENTATIONS):
            continue
        line = "%-30s" % row
        for impl in IMPLEMENTATIONS:
            v = figures.get(impl)
            line += "%10s" % ("-" if v is None else "%.0f" % v)
        line += "%11s%12s%15s" % (ratio(figures.get("bulk"), figures.get("icu")),
                                  ratio(figures.get("bulk"), figures.get("iconv")),
                                  ratio(figures.get("classes"), figures.get("iconv")))
        print(line)
    mail = {row: figures for row, figures in rows.items() if any(i in figures for i in MAIL_IMPLEMENTATIONS)}
    if mail:
        print()
        print("%-30s" % "mail row" + "".join("%10s" % i for i in MAIL_IMPLEMENTATIONS) + "%14s" % "mime/python")
        for row, figures in mail.items():
            line = "%-30s" % row
            for impl in MAIL_IMPLEMENTATIONS:
                v = figures.get(impl)
                line += "%10s" % ("-" if v is None else "%.0f" % v)
            print(line + "%14s" % ratio(figures.get("mime"), figures.get("python")))
    if load is not None:
        print()
        print("load/sections: %.1f %s per load and unload" % (load["real_time"], load["time_unit"]))

    if reader_rows:
        print()
        print("The DER/BER reader (MB/s of certificates) and the OID look-ups (millions a second)")
        for name, rate in sorted(reader_rows.items()):
            print("%-34s%10.1f" % (name, rate))

    if tool_rows:
        print()
        print("wrenfold-conv, ms a run: -c on input full of failures, and a clean run of the same size")
        print("%-16s%10s%10s%10s" % ("input", "-c", "clean", "ratio"))
        for text, figures in sorted(tool_rows.items()):
            c, clean = figures.get("c"), figures.get("clean")
            show = lambda v: "-" if v is None else "%.1f" % v
            print("%-16s%10s%10s%10s" % (text, show(c), show(clean), ratio(c, clean)))

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    names = list(rows)
    drawn = IMPLEMENTATIONS + (MAIL_IMPLEMENTATIONS if mail else [])
    width = 0.8 / len(drawn)
    fig, ax = plt.subplots(figsize=(max(12, 0.75 * len(names)), 6.5))
    for k, impl in enumerate(drawn):
        xs = [i + (k - (len(drawn) - 1) / 2) * width for i in range(len(names))]
        ys = [rows[n].get(impl) or 0 for n in names]
        ax.bar(xs, ys, width, label=impl, color=COLOURS[impl])
    ax.set_yscale("log")
    ax.set_ylabel("MB/s of input (log scale)")
    ax.set_title("wrenfold-bench: throughput per row, 1 MiB input each")
    ax.set_xticks(range(len(names)))
    ax.set_xticklabels(names, rotation=60, ha="right", fontsize=8)
    ax.grid(axis="y", which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(picture_path, dpi=110)
    print()
    print("picture: %s" % picture_path)


if __name__ == "__main__":
    main(*sys.argv[1:])
