#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The verdicts of the second opinion on simulated strains of a database:
the share of each verdict band by W alone and by Wb (with the background
class), and how often each band names the bacterium the strain came from.

    python3 tools/second_opinion_figures.py [--data DIR] [--vemko BIN]
                                            [--strains N] [--seed S]

Each bacterium gives N strains (default 200: 13,000 for the sample
database's 65); each test the bacterium has a percentage for is drawn +
with that probability, else -; the others are not done. The strains go
through `vemko identify --format json` as one CSV, so the figures are the
program's own. Then the same strains once more, each against the database
without its own bacterium (made with `vemko export` and `vemko import`):
every accepted verdict there names a wrong bacterium. Bacteria whose
profile another one shares are left out of that second part. Prints
Markdown tables.
"""

import argparse
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile

BANDS = ["Excellent", "Very good", "Good", "Acceptable", "Not identified"]


def load(vemko, data):
    """The bacteria as `vemko export` gives them: (record, percentages by
    test, None where unknown) in the order of "index"; the test names; and
    the export's header and rows."""
    exported = subprocess.run([vemko, "export", "--data", data], capture_output=True, text=True, check=True).stdout
    header, *table = list(csv.reader(io.StringIO(exported)))
    bacteria = [(int(row[0]), tuple(int(c) if c else None for c in row[2:])) for row in table]
    return bacteria, header[2:], header, table


def identify_rows(vemko, data, tests, rows):
    """`vemko identify` of the CSV rows (id, then a cell per test): the
    identified JSON results, with their Willcox lists."""
    text = io.StringIO()
    out = csv.writer(text, lineterminator="\n")
    out.writerow(["id"] + tests)
    out.writerows(rows)
    result = subprocess.run([vemko, "identify", "--data", data, "--format", "json", "--top", "1", "-"],
                            input=text.getvalue(), capture_output=True, text=True)
    if result.returncode not in (0, 1) or not result.stdout:
        sys.exit(f"vemko identify failed: {result.stderr.strip()}")
    return [r for r in map(json.loads, result.stdout.splitlines()) if "error" not in r and r["willcox"]]


def band_of(w):
    for limit, band in zip((0.999, 0.99, 0.90, 0.80), BANDS):
        if w >= limit:
            return band
    return BANDS[-1]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--data", default=os.path.join(here, "..", "data", "sample"))
    ap.add_argument("--vemko", default=os.path.join(here, "..", "build", "vemko"))
    ap.add_argument("--strains", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()

    bacteria, tests, header, table = load(args.vemko, args.data)
    rng = random.Random(args.seed)
    strains = []  # per bacterium, its rows of results
    for record, percentages in bacteria:
        rows = []
        for s in range(args.strains):
            row = [("+" if rng.random() < p / 100 else "-") if p is not None else "" for p in percentages]
            rows.append([f"{record}.{s + 1}"] + row)
        strains.append(rows)

    def identify(data, rows):
        return identify_rows(args.vemko, data, tests, rows)

    def bands(r):
        return band_of(r["willcox"][0]["W"]), r["verdict"].replace(" identification", "").split(":")[0]

    pct = lambda a, b: f"{100 * a / b:.1f} %" if b else "-"

    # The whole database.
    tally = {(when, b): [0, 0] for when in ("W", "Wb") for b in BANDS}
    seen = list_first = best_right = lowered = 0
    for r in identify(args.data, [row for rows in strains for row in rows]):
        seen += 1
        want = int(r["id"].split(".")[0])
        right = r["willcox"][0]["record"] == want
        best_right += right
        list_first += bool(r["similarity"]) and r["similarity"][0]["record"] == want
        before, after = bands(r)
        lowered += before != after
        for when, band in (("W", before), ("Wb", after)):
            tally[(when, band)][0] += 1
            tally[(when, band)][1] += right
    print(f"{seen} strains ({args.strains} of each of {len(bacteria)} bacteria, seed {args.seed}); "
          f"the first of the similarity list is right for {pct(list_first, seen)}, "
          f"the best by W for {pct(best_right, seen)}; the background lowers {lowered} verdicts.\n")
    print("| Verdict | by W: share | right | by Wb: share | right |")
    print("|---|---:|---:|---:|---:|")
    for band in BANDS:
        n_w, r_w = tally[("W", band)]
        n_b, r_b = tally[("Wb", band)]
        print(f"| {band} | {pct(n_w, seen)} | {pct(r_w, n_w)} | {pct(n_b, seen)} | {pct(r_b, n_b)} |")
    accepted = lambda when: [sum(tally[(when, b)][i] for b in BANDS[:4]) for i in (0, 1)]
    (a_w, ar_w), (a_b, ar_b) = accepted("W"), accepted("Wb")
    print(f"| accepted (Excellent to Acceptable) | {pct(a_w, seen)} | {pct(ar_w, a_w)} | "
          f"{pct(a_b, seen)} | {pct(ar_b, a_b)} |")
    print(f"\nWrong accepted answers: {a_w - ar_w} by W, {a_b - ar_b} by Wb, of {seen}.")
    sys.stdout.flush()

    # Each bacterium's strains without it in the database.
    shared = {p for p in [b[1] for b in bacteria] if [b[1] for b in bacteria].count(p) > 1}
    absent = {(when, b): 0 for when in ("W", "Wb") for b in BANDS}
    seen = 0
    with tempfile.TemporaryDirectory() as work:
        for k, (record, profile) in enumerate(bacteria):
            if profile in shared:
                continue
            folder = os.path.join(work, str(k))
            path = folder + ".csv"
            with open(path, "w", newline="", encoding="utf-8") as f:
                # Without the record column: the others are numbered anew.
                csv.writer(f, lineterminator="\n").writerows(row[1:] for row in [header] + table[:k] + table[k + 1:])
            subprocess.run([args.vemko, "import", "--data", folder, path], capture_output=True, check=True)
            for r in identify(folder, strains[k]):
                seen += 1
                for when, band in zip(("W", "Wb"), bands(r)):
                    absent[(when, band)] += 1
    kept = sum(1 for b in bacteria if b[1] not in shared)
    print(f"\nThe same strains of {kept} bacteria, each against the database without its own ({seen} strains): "
          "every accepted verdict names a wrong bacterium.\n")
    print("| Verdict | by W | by Wb |")
    print("|---|---:|---:|")
    for band in BANDS:
        print(f"| {band} | {pct(absent[('W', band)], seen)} | {pct(absent[('Wb', band)], seen)} |")
    wrong = lambda when: sum(absent[(when, b)] for b in BANDS[:4])
    print(f"| accepted, so wrong | {pct(wrong('W'), seen)} | {pct(wrong('Wb'), seen)} |")
    print(f"\nWrong accepted answers: {wrong('W')} by W, {wrong('Wb')} by Wb, of {seen}.")


if __name__ == "__main__":
    main()
