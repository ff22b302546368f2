#!/usr/bin/env python3
"""The verdicts of the second opinion on simulated strains of a database:
the share of each verdict band by W alone and by Wb (with the background
class), and how often each band names the bacterium the strain came from.

    python3 tools/second_opinion_figures.py [--data DIR] [--vemko BIN]
                                            [--strains N] [--seed S]

Each bacterium gives N strains (default 200: 13,000 for the sample
database's 65); each test the bacterium has a percentage for is drawn +
with that probability, else -; the others are not done. The strains go
through `vemko identify --format json` as one CSV, so the figures are the
program's own. Prints a Markdown table.
"""

import argparse
import csv
import io
import json
import os
import random
import subprocess
import sys

BANDS = ["Excellent", "Very good", "Good", "Acceptable", "Not identified"]


def lines(path):
    raw = open(path, "rb").read().split(b"\x1a")[0].split(b"\n")
    out = [l[:-1] if l.endswith(b"\r") else l for l in raw]
    return out[:-1] if out and out[-1] == b"" else out


def find(data, name):
    for f in os.listdir(data):
        if f.lower() == name:
            return os.path.join(data, f)
    return os.path.join(data, name)


def load(data):
    """(record, profile) in the order of "index", and the test names."""
    idx = lines(find(data, "index"))
    records = [int(idx[i]) for i in range(0, len(idx) - 1, 2)]
    bak = lines(find(data, "bak.bak"))
    profiles = {int(bak[i]): bak[i + 1] for i in range(0, len(bak) - 1, 2)}
    tests = [t.ljust(20)[:19].strip(b" ").decode("cp857") for t in lines(find(data, "ident"))]
    return [(r, profiles.get(k + 1, b"")) for k, r in enumerate(records)], tests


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

    bacteria, tests = load(args.data)
    count = len(tests)
    rng = random.Random(args.seed)
    text = io.StringIO()
    out = csv.writer(text, lineterminator="\n")
    out.writerow(["id"] + tests)
    truth = {}
    for record, profile in bacteria:
        for s in range(args.strains):
            row = []
            for t in range(1, count + 1):
                i = count - t  # the grid's place of test t
                code = profile[i] if i < len(profile) else 32
                row.append(("+" if rng.random() < (code - 100) / 100 else "-") if 100 <= code <= 200 else "")
            sid = f"{record}.{s + 1}"
            truth[sid] = record
            out.writerow([sid] + row)

    result = subprocess.run([args.vemko, "identify", "--data", args.data, "--format", "json", "--top", "1", "-"],
                            input=text.getvalue(), capture_output=True, text=True)
    if result.returncode not in (0, 1) or not result.stdout:
        sys.exit(f"vemko identify failed: {result.stderr.strip()}")

    tally = {(when, b): [0, 0] for when in ("W", "Wb") for b in BANDS}
    strains = list_first = best_right = lowered = 0
    for line in result.stdout.splitlines():
        r = json.loads(line)
        if "error" in r or not r["willcox"]:
            continue
        strains += 1
        want = truth[r["id"]]
        best = r["willcox"][0]
        right = best["record"] == want
        best_right += right
        list_first += bool(r["similarity"]) and r["similarity"][0]["record"] == want
        before = band_of(best["W"])
        after = r["verdict"].replace(" identification", "").split(":")[0]
        lowered += before != after
        for when, band in (("W", before), ("Wb", after)):
            tally[(when, band)][0] += 1
            tally[(when, band)][1] += right

    pct = lambda a, b: f"{100 * a / b:.1f} %" if b else "-"
    print(f"{strains} strains ({args.strains} of each of {len(bacteria)} bacteria, seed {args.seed}); "
          f"the first of the similarity list is right for {pct(list_first, strains)}, "
          f"the best by W for {pct(best_right, strains)}; the background lowers {lowered} verdicts.\n")
    print("| Verdict | by W: share | right | by Wb: share | right |")
    print("|---|---:|---:|---:|---:|")
    for band in BANDS:
        n_w, r_w = tally[("W", band)]
        n_b, r_b = tally[("Wb", band)]
        print(f"| {band} | {pct(n_w, strains)} | {pct(r_w, n_w)} | {pct(n_b, strains)} | {pct(r_b, n_b)} |")
    accepted = lambda when: [sum(tally[(when, b)][i] for b in BANDS[:4]) for i in (0, 1)]
    (a_w, ar_w), (a_b, ar_b) = accepted("W"), accepted("Wb")
    print(f"| accepted (Excellent to Acceptable) | {pct(a_w, strains)} | {pct(ar_w, a_w)} | "
          f"{pct(a_b, strains)} | {pct(ar_b, a_b)} |")
    print(f"\nWrong accepted answers: {a_w - ar_w} by W, {a_b - ar_b} by Wb, of {strains}.")


if __name__ == "__main__":
    main()
