#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The answers of `vemko identify` on simulated strains: the share of each
answer kind (species, species group, genus, either, none) and how often it
is right, beside the accepted verdict by Wb of the best bacterium.

    python3 tools/answer_figures.py [--data DIR] [--tables DIR] [--vemko BIN]
                                    [--strains N] [--seed S]

Each bacterium gives N strains (default 100); each test it has a
percentage for is drawn + with that probability, else -; the others are
not done. Two studies for the sample database and for each published table
of --tables (each table made a database of its own with `vemko import`:
+ 95, - 5, d or v 50, [+] 80, [-] 20, a percentage as it is, anything else
no value):
  present: the strains against the whole database;
  absent:  each taxon's strains against the database without it (taxa
           whose profile another shares left out): a species answer is then
           wrong, a species group or genus right when it is the taxon's.
Prints Markdown tables.
"""

import argparse
import csv
import glob
import io
import json
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from second_opinion_figures import identify_rows  # noqa: E402

KINDS = ["species", "species group", "genus", "either", "none"]
QUALIFIERS = {"ssp.", "subsp.", "biogr.", "biogroup", "biovar"}
GENERA = {"citrobacter": "Citrobacter", "kluyvera": "Kluyvera", "escherichia": "Escherichia",
          "streptococci": "Streptococcus", "yersinia": "Yersinia", "acinetobacter": "Acinetobacter",
          "enterobacter": "Enterobacter", "salmonella": "Salmonella"}
SYMBOLS = {"+": 95, "-": 5, "\u2212": 5, "d": 50, "v": 50, "V": 50, "D": 50, "[+]": 80, "[-]": 20}


def unnamed(name):
    w = name.split()
    return bool(w) and (w[0].upper() == "CDC" or (len(w) > 1 and w[0].lower() == "enteric" and w[1].lower() == "group"))


def species_of(name):
    w = name.split()
    for i in range(1, len(w)):
        if w[i].lower() in QUALIFIERS or w[i].startswith("("):
            w = w[:i]
            break
    if len(w) >= 2 and w[-1].endswith("T") and any(c.isdigit() for c in w[-1]):
        w = w[:-1]
        if len(w) >= 2 and w[-1].lower() == "strain":
            w = w[:-1]
    return " ".join(w)


def genus_of(name):
    return name if unnamed(name) else name.split()[0]


def export(vemko, data):
    out = subprocess.run([vemko, "export", "--data", data], capture_output=True, text=True, check=True).stdout
    header, *table = list(csv.reader(io.StringIO(out)))
    return header, table


def table_database(vemko, path, folder):
    """A published table as a database; its rows as export gives them."""
    genus = next((g for k, g in GENERA.items() if k in os.path.basename(path)), None)
    with open(path, encoding="utf-8") as f:
        rows = list(csv.reader(f, delimiter="\t"))
    head = rows[0]
    skip = {i for i, h in enumerate(head) if h == "N"}
    keep = [i for i in range(1, len(head)) if i not in skip]
    # The tests by number: some tables name them in other scripts.
    out = [["name"] + [f"Test {n + 1}" for n in range(len(keep))]]
    for r in rows[1:]:
        # Without counts, notes and marks ("(n=3)", "sp. nov.", "26 ... strains (this study)").
        name = re.sub(r"\s*\((n=\d+|this study|type strain)\)|[\u2020*]|\bsp\. nov\.|^\d+ | strains\b", "", r[0]).strip()
        name = name.replace("subsp.", "ssp.")[:37].strip()
        if genus and re.match(r"^[A-Z]\. ", name) and genus.startswith(name[0]):
            name = genus + name[2:]
        cells = []
        for i in keep:
            c = r[i].strip() if i < len(r) else ""
            if c in SYMBOLS:
                cells.append(str(SYMBOLS[c]))
            elif re.fullmatch(r"\d+(\.\d+)?", c):
                cells.append(str(min(100, round(float(c)))))
            else:
                cells.append("")
        out.append([name] + cells)
    csv_path = folder + ".csv"
    with open(csv_path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\n").writerows(out)
    done = subprocess.run([vemko, "import", "--data", folder, csv_path], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"vemko import {path}: {done.stderr.strip()}")
    return export(vemko, folder)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--data", default=os.path.join(here, "..", "data", "sample"))
    ap.add_argument("--tables", default=os.path.join(here, "..", "..", "..", "shared", "data"))
    ap.add_argument("--vemko", default=os.path.join(here, "..", "build", "vemko"))
    ap.add_argument("--strains", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)

    def identify(data, tests, rows):
        return identify_rows(args.vemko, data, tests, rows)

    def strains(table):
        out = []
        for row in table:
            percent = [int(c) if c else None for c in row[2:]]
            out.append([[f"{row[0]}.{s + 1}"] + [("+" if rng.random() < p / 100 else "-") if p is not None else ""
                                               for p in percent] for s in range(args.strains)])
        return out

    def right(answer, name, present):
        level, names = answer["level"], answer["names"]
        if level == "species":
            return present and names[0] == name
        if level == "species group":
            return names[0] == species_of(name)
        if level == "genus":
            return names[0] == genus_of(name)
        if level == "either":
            return name in names
        return False

    def study(label, data):
        header, table = export(args.vemko, data)
        tests = header[2:]
        names = {row[0]: row[1] for row in table}
        drawn = strains(table)
        tally = {"present": {}, "absent": {}}

        def count(kind, r, name, present):
            t = tally[kind]
            before = r["verdict"] not in ("Not identified: more tests needed", "No test result to work with")
            before_right = present and r["willcox"][0]["name"] == name
            a = r["answer"]
            for key, ok in ((("before", "accepted" if before else "not accepted"), before_right),
                            (("after", a["level"]), right(a, name, present))):
                n, k = t.get(key, (0, 0))
                t[key] = (n + 1, k + ok)
            t["seen"] = t.get("seen", 0) + 1

        for r in identify(data, tests, [s for rows in drawn for s in rows]):
            count("present", r, names[r["id"].split(".")[0]], True)
        profiles = [tuple(row[2:]) for row in table]
        with tempfile.TemporaryDirectory() as work:
            for k, row in enumerate(table):
                if profiles.count(profiles[k]) > 1 or len(table) < 3:
                    continue
                folder = os.path.join(work, str(k))
                with open(folder + ".csv", "w", newline="", encoding="utf-8") as f:
                    csv.writer(f, lineterminator="\n").writerows(r[1:] for r in [header] + table[:k] + table[k + 1:])
                subprocess.run([args.vemko, "import", "--data", folder, folder + ".csv"], capture_output=True, check=True)
                for r in identify(folder, tests, drawn[k]):
                    count("absent", r, row[1], False)
        return label, len(table), len(tests), tally

    results = [study("sample database", args.data)]
    with tempfile.TemporaryDirectory() as work:
        for path in sorted(glob.glob(os.path.join(args.tables, "*.tsv"))):
            folder = os.path.join(work, os.path.basename(path)[:-4])
            table_database(args.vemko, path, folder)
            results.append(study(os.path.basename(path)[:-4], folder))

    pct = lambda a, b: f"{100 * a / b:.1f} %" if b else "-"
    print(f"{args.strains} strains of each taxon, seed {args.seed}.\n")
    for kind in ("present", "absent"):
        print(f"\n### {'Against the whole database' if kind == 'present' else 'Each taxon left out in turn'}\n")
        print("| Database | taxa x tests | strains | before: accepted | wrong | after: species | group | genus |"
              " either | none | accepted wrong |")
        print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for label, taxa, tests, tally in results:
            t = tally[kind]
            seen = t.get("seen", 0)
            if not seen:
                continue
            n_b, r_b = t.get(("before", "accepted"), (0, 0))
            cells = []
            wrong_after = 0
            for level in KINDS:
                n, k = t.get(("after", level), (0, 0))
                cells.append(f"{pct(n, seen)} ({pct(k, n)} right)" if n else "-")
                if level in ("species", "species group", "genus"):
                    wrong_after += n - k
            print(f"| {label} | {taxa} x {tests} | {seen} | {pct(n_b, seen)} ({pct(r_b, n_b)} right) | {n_b - r_b} | " + " | ".join(cells) +
                  f" | {wrong_after} |")
    print("\n### Right accepted answers, before and after\n")
    print("| Database | before | after | kept |")
    print("|---|---:|---:|---:|")
    for label, taxa, tests, tally in results:
        t = tally["present"]
        before = t.get(("before", "accepted"), (0, 0))[1]
        after = sum(t.get(("after", level), (0, 0))[1] for level in ("species", "species group", "genus"))
        print(f"| {label} | {before} | {after} | {pct(after, before)} |")
    print("\nBefore: the verdict by Wb of the best bacterium, right when the best is the strain's own taxon. "
          "After: the answer; a species group or genus is right when it holds the strain's taxon, "
          "either when one of the two is it.")


if __name__ == "__main__":
    main()
