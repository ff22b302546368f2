#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the bundled sample database of Vemko (data/sample/) from the
published phenotype tables transcribed as TSV files.

    python3 tools/make_sample_db.py [TABLE_DIR [OUT_DIR]]

TABLE_DIR holds the .tsv tables (and their .SOURCE.md notes), by default
the shared data folder beside the project (../shared/data); OUT_DIR
defaults to data/sample beside this script's folder. The output is fully
determined by the tables: running it twice gives the same bytes.

Percentages: a symbol stands for a band of "percentage of strains
positive" and is replaced by the middle of the band that its table's own
legend gives; printed percentages are rounded to whole numbers (halves up).
"""

import math
import os
import sys

PROFILE_LENGTH = 61
MAX_NAME = 37
MAX_TEST = 19

# --- legends: symbol -> percentage (band middles) --------------------------

TGW = {"+": 95, "[+]": 82, "d": 50, "[-]": 18, "-": 5}
HARDOIM = {"+": 90, "V": 50, "-": 10}
GOST = {"+": 95, "(+)": 82, "-": 5}
PLUS_MINUS = {"+": 95, "-": 5, "\u2212": 5}
NO_VALUE = {"", "nd", "ND"}

# --- canonical tests: the same test under different names is one test -------

# Test names as the tables print them -> the name in "ident" (<= 19 chars).
# None: not a +/- test, left out.
TEST_NAMES = {
    # gost30519-salmonella-1 (translated in its SOURCE)
    "Образование индола": "Indole",
    "Образование ацетоина": "Voges-Proskauer",
    "Образование HS на трехсахарном агаре": "H2S production",
    "Расщепление мочевины": "Urease",
    "Подвижность": "Motility",
    "Сбраживание глюкозы с образованием газа": "Glucose, gas",
    "Сбраживание глюкозы с образованием кислоты": "Glucose, acid",
    "Сбраживание лактозы": "Lactose, acid",
    "Сбраживание сахарозы": "Sucrose, acid",
    "Сбраживание маннита": "Mannitol, acid",
    # hardoim2013-enterobacter-1
    "Voges-Proskauer test (37°C)": "Voges-Proskauer",
    "Methyl red test": "Methyl red",
    "Cell morphology": None,
    "Ornithine decarboxylase": "Ornithine decarbox.",
    "Malonate decarboxylase (48 h)": "Malonate",
    "Arginine dehydrolase": "Arginine dihydrol.",
    "Esculin hydrolysis": "Esculin hydrolysis",
    "Citrate": "Citrate",
    "Gluconate dehydrogenase": "Gluconate dehydrog.",
    "Carbon source utilization: Sucrose": "Biolog sucrose",
    "Carbon source utilization: D-melibiose": "Biolog D-melibiose",
    "Carbon source utilization: Adonitol": "Biolog adonitol",
    "Carbon source utilization: D-sorbitol": "Biolog D-sorbitol",
    "Carbon source utilization: L-fucose": "Biolog L-fucose",
    "Carbon source utilization: L-aspartic acid": "Biolog L-aspartate",
    "Carbon source utilization: m-inositol": "Biolog m-inositol",
    "Carbon source utilization: D-arabitol": "Biolog D-arabitol",
    "Carbon source utilization: D-raffinose": "Biolog D-raffinose",
    # pct-hoshino2005-streptococci-1: kit reactions, by the kit's names
    "N": None,
    "αGAL": "alpha-GAL",
    "βGAL": "beta-GAL",
    # pmc3309589-escherichia-1
    "Indole": "Indole",
    "Motility": "Motility",
    "Urea": "Urease",
    "ONPG": "ONPG",
    "MUG": "MUG",
    "Acetate": "Acetate",
    "Malonate": "Malonate",
    "H2S on triple sugar iron": "H2S production",
    "Voges-Proskauer": "Voges-Proskauer",
    "Lysine decarboxylase": "Lysine decarbox.",
    "Arginine dihydrolase": "Arginine dihydrol.",
    "Glucose, acid": "Glucose, acid",
    "Glucose, gas": "Glucose, gas",
    "Acid from: Adonitol": "Adonitol, acid",
    "Acid from: l-arabinose": "L-arabinose, acid",
    "Acid from: Cellobiose": "Cellobiose, acid",
    "Acid from: Dulcitol": "Dulcitol, acid",
    "Acid from: Myo-inositol": "Myo-inositol, acid",
    "Acid from: Lactose": "Lactose, acid",
    "Acid from: Maltose": "Maltose, acid",
    "Acid from: Mannitol": "Mannitol, acid",
    "Acid from: l-rhamnose": "L-rhamnose, acid",
    "Acid from: Salicin": "Salicin, acid",
    "Acid from: d-sorbitol": "D-sorbitol, acid",
    "Acid from: Sucrose": "Sucrose, acid",
    "Acid from: Trehalose": "Trehalose, acid",
    "Acid from: d-xylose": "D-xylose, acid",
    # pmc7524892-kluyvera-1
    "Indole production": "Indole",
    "Voges–Proskauer reaction": "Voges-Proskauer",
    "Citrate utilization": "Citrate",
    "H2S production": "H2S production",
    "KCN growth in": "KCN growth",
    "Malonate utilization": "Malonate",
    "NO3?NO2": "Nitrate reduction",
    "ONPG test": "ONPG",
    "Oxidase": "Oxidase",
    "Catalase": "Catalase",
    "Lipase": "Lipase",
    "Deoxyribonuclease": "DNase",
    "Urease": "Urease",
    "Phenylalanine deaminase": "Phenylalanine deam.",
    "Gelatinase": "Gelatinase",
    "Acid production from: D-glucose": "Glucose, acid",
    "Acid production from: Sucrose": "Sucrose, acid",
    "Acid production from: Dulcitol": "Dulcitol, acid",
    "Acid production from: D-sorbitol": "D-sorbitol, acid",
    "Acid production from: Raffinose": "Raffinose, acid",
    "Acid production from: Amygdalin": "Amygdalin, acid",
    "Acid production from: Glycerol": "Glycerol, acid",
    "Acid production from: D-mannose": "D-mannose, acid",
    "Acid production from: D-galactose": "D-galactose, acid",
    "Acid production from: Esculin": "Esculin, acid",
    "Acid production from: methyl α-D-glucopyranoside": "Me-glucoside, acid",
    # tgw1916-acinetobacter-haemolytic-1 (assimilation tests)
    "DL-Lactate utilization": "DL-lactate utiliz.",
    "Azelate utilization": "Azelate utiliz.",
    "Beta-Alanine utilization": "b-alanine utiliz.",
    "L-Arginine utilization": "L-arginine utiliz.",
    "Benzoate utilization": "Benzoate utiliz.",
    "Adipate utilization": "Adipate utiliz.",
    # tgw1916-citrobacter-key7/8/9
    "Melibiose fermentation": "Melibiose, acid",
    "Dulcitol fermentation": "Dulcitol, acid",
    "D-adonitol fermentation": "Adonitol, acid",
    "KCN growth": "KCN growth",
    # tgw1916-yersinia-enterocolitica-biogroups-1
    "Nitrate reduction": "Nitrate reduction",
    "Pyrazinamidase": "Pyrazinamidase",
    "Salicin (acid)": "Salicin, acid",
    "Sorbose (acid)": "Sorbose, acid",
    "Trehalose (acid)": "Trehalose, acid",
    "Xylose (acid)": "D-xylose, acid",
}
KIT_TESTS = ["AMY", "LAC", "NAG", "TRE", "MAN", "FUC", "ARB", "RAF", "SOR", "ARA", "INU",
             "MEL", "PAL", "ARG", "ESC", "GLN", "PYRA", "HIP", "VP"]

# Standard tests that fill "ident" up to 61 lines when fewer have values.
STANDARD_TESTS = ["Gram stain", "Oxidase", "Catalase", "Growth at 42 C", "Growth at 5 C",
                  "Motility", "Indole", "Methyl red", "Voges-Proskauer", "Citrate", "Urease",
                  "Gelatinase", "Nitrate reduction", "Esculin hydrolysis", "ONPG"]

# --- taxa: one record per species or taxon ----------------------------------

GENUS = {"C.": "Citrobacter", "K.": "Kluyvera", "S.": "Streptococcus", "A.": "Acinetobacter",
         "Y.": "Yersinia"}

# Row names as printed -> record name (<= 37 chars); None: row left out.
TAXON_NAMES = {
    "Enterobacter oryziphilus sp. nov. (n=3)": "Enterobacter oryziphilus",
    "Enterobacter oryzendophyticus sp. nov. (n=3)": "Enterobacter oryzendophyticus",
    "Enterobacter cloacae subsp. cloacae": "Enterobacter cloacae ssp. cloacae",
    "Enterobacter cloacae subsp. dissolvens": "Enterobacter cloacae ssp. dissolvens",
    "26 E. albertii strains (this study)†": "Escherichia albertii",
    "E. albertii LMG20976 (type strain)": None,
    "E. albertii strains (9)": None,
    "E. coli (11)†": "Escherichia coli",
    "Strain 090646T": "Kluyvera sp. nov. strain 090646T",
    "C. koseri (C. diversus)": "Citrobacter koseri (C. diversus)",
}

# Which legend each table uses; None: the cells are percentages.
LEGENDS = {
    "gost30519-salmonella-1": GOST,
    "hardoim2013-enterobacter-1": HARDOIM,
    "pct-hoshino2005-streptococci-1": None,
    "pmc3309589-escherichia-1": None,
    "pmc7524892-kluyvera-1": PLUS_MINUS,
    "tgw1916-acinetobacter-haemolytic-1": TGW,
    "tgw1916-citrobacter-key7": TGW,
    "tgw1916-citrobacter-key8": TGW,
    "tgw1916-citrobacter-key9": TGW,
    "tgw1916-yersinia-enterocolitica-biogroups-1": TGW,
}


def taxon_name(printed):
    if printed in TAXON_NAMES:
        return TAXON_NAMES[printed]
    words = printed.split(" ", 1)
    if words[0] in GENUS:
        name = GENUS[words[0]] + " " + words[1]
    else:
        name = printed
    name = name.replace("biogroup", "biogr.")
    return name


def test_name(printed):
    if printed in TEST_NAMES:
        return TEST_NAMES[printed]
    if printed in KIT_TESTS:
        return printed
    raise SystemExit("no catalogue name for the test %r" % printed)


def half_up(x):
    return int(math.floor(x + 0.5))


def percentage(cell, legend):
    """The percentage for one cell, or None for no value."""
    cell = cell.strip().strip("†‡")
    if cell in NO_VALUE:
        return None
    if legend is None:
        if cell == "(+)":  # delayed positive
            return 82
        return half_up(float(cell))
    if cell not in legend:
        raise SystemExit("symbol %r not in the legend" % cell)
    return legend[cell]


def read_tables(table_dir):
    """(values, sources, printed): values[taxon][test] = list of (table,
    percentage); printed[test] = the column headers that name the test."""
    values = {}
    sources = {}
    printed = {}
    for table in sorted(LEGENDS):
        path = os.path.join(table_dir, table + ".tsv")
        with open(path, encoding="utf-8") as f:
            rows = [line.rstrip("\r\n").split("\t") for line in f if line.strip()]
        header = rows[0]
        tests = [test_name(h) for h in header[1:]]
        for h, test in zip(header[1:], tests):
            if test is not None:
                printed.setdefault(test, set()).add(h)
        for row in rows[1:]:
            taxon = taxon_name(row[0])
            if taxon is None:
                continue
            sources.setdefault(taxon, set()).add(table)
            cells = row[1:] + [""] * (len(tests) - len(row) + 1)
            for test, cell in zip(tests, cells):
                if test is None:
                    continue
                pct = percentage(cell, LEGENDS[table])
                if pct is None:
                    continue
                values.setdefault(taxon, {}).setdefault(test, []).append((table, pct))
                values.setdefault(taxon, {})
            values.setdefault(taxon, {})
    return values, sources, printed


def merge(values):
    """One value per taxon and test; disagreeing values are left out."""
    merged = {}
    disagreements = []
    for taxon, tests in values.items():
        merged[taxon] = {}
        for test, found in tests.items():
            distinct = sorted({pct for _, pct in found})
            if len(distinct) == 1:
                merged[taxon][test] = distinct[0]
            else:
                disagreements.append((taxon, test, found))
    return merged, disagreements


def catalogue(merged):
    """The 61 tests of "ident": most taxa with a value first."""
    counts = {}
    found = {}
    for tests in merged.values():
        for test, pct in tests.items():
            counts[test] = counts.get(test, 0) + 1
            found.setdefault(test, []).append(pct)

    def spread(test):
        # How much the values vary among the taxa: the better separating
        # test goes first among tests with values for equally many taxa.
        v = found[test]
        mean = sum(v) / len(v)
        return round(math.sqrt(sum((x - mean) ** 2 for x in v) / len(v)), 6)

    ranked = sorted(counts, key=lambda t: (-counts[t], -spread(t), t.lower(), t))
    chosen = ranked[:PROFILE_LENGTH]
    left_out = ranked[PROFILE_LENGTH:]
    for name in STANDARD_TESTS:
        if len(chosen) >= PROFILE_LENGTH:
            break
        if name not in chosen:
            chosen.append(name)
    n = 1
    while len(chosen) < PROFILE_LENGTH:
        chosen.append("Test %d" % n)
        n += 1
    for t in chosen:
        assert len(t) <= MAX_TEST, t
    return chosen, counts, left_out


def profile(tests, values):
    cells = [" "] * PROFILE_LENGTH
    for t, test in enumerate(tests, start=1):
        if test in values:
            cells[PROFILE_LENGTH - t] = chr(100 + values[test])
    return "".join(cells)


def encode(text):
    return text.encode("cp857")


def write(path, text):
    with open(path, "wb") as f:
        f.write(encode(text) if isinstance(text, str) else text)


def encyclopedia_text(name):
    return ("\r" * 5 + "\r\n" + name + "\r\n"
            " This is a user file for certain encyclopedic informations of " + name + "\r\n"
            "No data has been introduced.\r\n"
            "In this file, all modifications can be made by any ASCII editor program...!\r\n")


MANUAL = """\
                         VEMKO - USER MANUAL

What Vemko does
---------------
Vemko identifies an unknown bacterial sample from its phenotypic profile.
You enter the results of the physiological and biochemical tests done on
the sample (positive, negative or variable). Vemko compares them with
every bacterium of its database, where each bacterium carries, for every
test, the percentage of strains that react positively. It lists the
bacteria whose similarity reaches a threshold, best first, and for a
candidate you choose it writes a report of the tests, not yet done, that
would separate that candidate from the others.

The similarity of the sample to a bacterium is the mean of
100 - |a - b| over the tests that both have, where a is the sample's
percentage (100 positive, 0 negative, 50 variable) and b the bacterium's.
An exact agreement scores 99.

The menus
---------
The menu bar on the top row is worked with the keyboard alone. Space opens
the system item; Alt+E, Alt+U and Alt+I open the menu of their red letter
and Alt+D the eXit menu. Left and Right walk from menu to menu, Up and
Down choose an item, Enter takes it and Esc leaves. Alt+X ends the
program at once.

  = (system item)   About Vemko: the number of bacteria, printing of this
                    manual and of the list of bacteria, and whether the
                    sort utility is present.
  Encyclopedia      Read: shows a bacterium's encyclopedia text.
                    Edit: opens it in the text editor.
  Utility           Add new one: adds a bacterium with an empty profile.
                    Change old one: sets a bacterium's percentages.
  Identification    Bacteria: the identification screen.
  eXit to DOS       End program.

The test grid (identification screen)
--------------------------------------
  Up, Down      move from test to test (the list scrolls)
  +             positive
  -             negative
  *             variable (shown as ±)
  Space         clear the test (not done)
  Enter         rank the bacteria and show the candidates
  Tab           move into the candidate list
  F1            load a saved protocol by its number
  F2            change the similarity threshold ("Şüpheli gurup")
  Esc           leave; you are asked whether to save the profile
                under a protocol number

The candidate list
------------------
  Up, Down      choose a candidate (the list scrolls)
  Enter         show the candidate's encyclopedia text
  F1            write and show the identification report
  Del           remove the candidate from the list
  Esc, Tab      back to the test grid

The identification report lists, for every other candidate, the tests
that the sample still lacks and that separate it from the chosen one,
each with its "parameter", the difference in percent of positive strains.
Its total analysis gives, for each of those tests, the number of
candidates it separates (frequency) and the mean separation over all
other candidates (identification parameter). Do the tests with the
highest values first.

The files
---------
All files are plain text (code page 857, CR LF lines) in the data
directory.
  index         the bacteria: a number line and a name line each
  bak.bak       the profiles: a number line and a line of 61 characters
  ident         the names of the 61 tests, one per line
  <n>.bak       the encyclopedia text of bacterium n
  sinir         the similarity threshold (80 by default)
  <n>.HST       a saved sample profile (protocol n)
  kilavuz.dat   this manual
  sil, sil1, sil.sil, temp, temp1, file.tmp, scr.scr
                work files of the program

The sample database
-------------------
The bacteria supplied with Vemko come from small published tables;
symbols were turned into the middle of their percentage bands. It is a
demonstration, not a clinical reference.
"""


def readme(bacteria, tests, counts, left_out, disagreements, values, sources, printed):
    lines = []
    w = lines.append
    w("# The sample database")
    w("")
    w("A small demonstration database for Vemko: %d bacteria and %d tests, built by"
      % (len(bacteria), len(tests)))
    w("`tools/make_sample_db.py` from published phenotype tables (the transcribed tables and")
    w("their source notes lie in the shared data folder beside the project, `../shared/data/`;")
    w("`python3 tools/make_sample_db.py` builds these files again from it, byte for byte).")
    w("")
    w("**This is not a clinical reference.** The tables are small and partly secondary")
    w("compilations. Most of them give symbols (+, -, d, ...) for bands of \"percentage of")
    w("strains positive\", and the percentages here are the **middles of those bands, not")
    w("counts of strains**. Several rows are single strains. Do not identify patient")
    w("isolates with it.")
    w("")
    w("## Where the numbers come from")
    w("")
    w("| Table | Source | Values |")
    w("|---|---|---|")
    w("| tgw1916-citrobacter-key7, -key8, -key9 | tgw1916.net genus keys, after Bergey's Manual | symbols |")
    w("| hardoim2013-enterobacter-1 | Hardoim et al., BMC Microbiology 2013, 13:164, Table 2 | symbols |")
    w("| pmc7524892-kluyvera-1 | PMC7524892, Table 2 (reference columns after Farmer et al. 1981) | symbols |")
    w("| pmc3309589-escherichia-1 | Emerging Infectious Diseases 2012;18:488-492, Table 2 | percentages |")
    w("| gost30519-salmonella-1 | GOST 30519-97, annex | symbols |")
    w("| tgw1916-yersinia-enterocolitica-biogroups-1 | tgw1916.net | symbols |")
    w("| tgw1916-acinetobacter-haemolytic-1 | tgw1916.net, after Nemec et al. 2009 | symbols |")
    w("| pct-hoshino2005-streptococci-1 | PMC1317212 Table 6 (very likely Hoshino et al., J Clin Microbiol 2005;43:6073), STREPTOGRAM kit | percentages |")
    w("")
    w("## How they were derived")
    w("")
    w("- Symbols became the middle of the band that the table's own legend gives, rounded:")
    w("  tgw1916 + 95, [+] 82, d 50, [-] 18, - 5; Hardoim + 90, V 50, - 10;")
    w("  GOST + 95, (+) 82, - 5; PMC7524892 (+ and - without bands) + 95, - 5.")
    w("- Printed percentages were rounded to whole numbers, halves up (90.9 gives 91,")
    w("  88.5 gives 89); \"(+)\" (delayed positive) gives 82.")
    w("- \"nd\", \"ND\" and empty cells give no value (a blank in the profile). Cell morphology")
    w("  and the streptococci's strain count N are not tests and were left out.")
    w("- The E. albertii type strain row and the \"E. albertii strains (9)\" row duplicate")
    w("  the 26-strain row of the same species and were left out. The new strain 090646T is")
    w("  kept as \"Kluyvera sp. nov. strain 090646T\". The four Enterobacter type strains of")
    w("  Hardoim et al. (D5/23T, 508/05T, 513/05T, 601/05T) are the only rows of their")
    w("  species and are kept, under names that carry the strain.")
    w("- Only the cells of the transcribed tables were used. Results that the sources give")
    w("  only in footnotes (Hardoim et al.: all strains positive for catalase, ONPG and")
    w("  motility, negative for oxidase, lysine decarboxylase, urease, indole and H2S;")
    w("  PMC7524892: 14 tests alike in all five Kluyvera) are not in the tables and are")
    w("  not in the profiles.")
    w("- Cells that the transcriptions leave empty have no value: for example the whole H2S")
    w("  column of the GOST table (its source shows 8 symbols for 9 taxa) and its lactose")
    w("  cell for Salmonella III-Arizona. The Citrobacter keys' \"Catalase\" column, which")
    w("  their source notes call odd for the genus, is used as printed.")
    w("- One record per taxon: the three Citrobacter keys were joined into one record per")
    w("  species. Genus abbreviations were written out; names fit 37 characters.")
    w("- Tests that are the same test under different names are one test, for example")
    w("  Voges-Proskauer / Voges-Proskauer reaction / the GOST acetoin test, Citrate /")
    w("  Citrate utilization, Acid from: Adonitol / D-adonitol fermentation, Urea / Urease,")
    w("  NO3?NO2 / Nitrate reduction, Malonate / Malonate utilization / Malonate")
    w("  decarboxylase (48 h); the table of tests below gives, for each test, the column")
    w("  headers it was made from. The Biolog carbon source tests of Hardoim et al. (\"Biolog ...\")")
    w("  and the streptococcal kit reactions (AMY, LAC, ... by the kit's abbreviations;")
    w("  alpha-GAL and beta-GAL for the printed Greek letters, which code page 857 lacks)")
    w("  stay tests of their own.")
    w("- \"ident\" takes the tests with values for the most taxa first, up to 61 lines;")
    w("  among tests with values for equally many taxa, the one whose values vary more")
    w("  (standard deviation over those taxa) comes first, then alphabetical order.")
    w("- When two tables give values for the same taxon and test they must agree; values")
    w("  that do not agree are left out (listed below).")
    w("")
    w("## Trying it")
    w("")
    w("Vemko changes the files it works on, so run it on a copy. From the top of the")
    w("project, `bash scripts/run.sh` builds Vemko and starts it on a copy in `~/vemko-data`")
    w("(made on the first start); by hand, after a build into `build/`:")
    w("")
    w("    cp -r data/sample /tmp/vemko-sample && ./build/vemko --data /tmp/vemko-sample")
    w("")
    w("## Files")
    w("")
    w("`index`, `bak.bak`, `ident`, `sinir` (threshold 80), `kilavuz.dat` (the manual) and one")
    w("encyclopedia file `<n>.bak` per bacterium, all in code page 857 with CR LF lines;")
    w("`index` has no line end after its last name.")
    w("")
    w("## The bacteria")
    w("")
    w("| No. | Name | Tests with a value | Tables |")
    w("|---|---|---|---|")
    for n, name in enumerate(bacteria, start=1):
        have = sum(1 for t in tests if t in values[name])
        w("| %d | %s | %d | %s |" % (n, name, have, ", ".join(sorted(sources[name]))))
    w("")
    w("## The tests of \"ident\"")
    w("")
    w("| Test | Name | Taxa with a value | Column headers in the tables |")
    w("|---|---|---|---|")
    for t, name in enumerate(tests, start=1):
        headers = "; ".join(sorted(printed.get(name, ()))) or "(standard test, no values)"
        w("| %d | %s | %d | %s |" % (t, name, counts.get(name, 0), headers))
    w("")
    w("## Tests left out (values for fewer taxa than the 61 above)")
    w("")
    if left_out:
        w(", ".join("%s (%d)" % (t, counts[t]) for t in left_out))
    else:
        w("None.")
    w("")
    w("## Values left out because the tables disagree")
    w("")
    if disagreements:
        for taxon, test, found in sorted(disagreements):
            w("- %s, %s: %s" % (taxon, test,
                                "; ".join("%s %d" % (table, pct) for table, pct in found)))
    else:
        w("None: every value given by two tables for the same taxon and test agrees.")
    w("")
    return "\n".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    table_dir = (sys.argv[1] if len(sys.argv) > 1
                 else os.path.join(here, "..", "..", "shared", "data"))
    if not os.path.isdir(table_dir):
        raise SystemExit("no table folder %s\n\n%s" % (table_dir, __doc__))
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "data", "sample")
    os.makedirs(out, exist_ok=True)

    values, sources, printed = read_tables(table_dir)
    merged, disagreements = merge(values)
    tests, counts, left_out = catalogue(merged)
    bacteria = sorted(merged, key=lambda name: (name.lower(), name))
    for name in bacteria:
        assert 0 < len(name) <= MAX_NAME and name == name.strip(), name

    index = []
    bak = []
    for n, name in enumerate(bacteria, start=1):
        index.append(" %d \r\n %s" % (n, name))
        bak.append(" %d \r\n%s\r\n" % (n, profile(tests, merged[name])))
    write(os.path.join(out, "index"), "\r\n".join(index))
    with open(os.path.join(out, "bak.bak"), "wb") as f:
        f.write("".join(bak).encode("latin-1"))
    write(os.path.join(out, "ident"), "".join(t + "\r\n" for t in tests))
    write(os.path.join(out, "sinir"), " 80 \r\n")
    for n, name in enumerate(bacteria, start=1):
        write(os.path.join(out, "%d.bak" % n), encyclopedia_text(name))
    write(os.path.join(out, "kilavuz.dat"), MANUAL.replace("\n", "\r\n"))
    with open(os.path.join(out, "README.md"), "w", encoding="utf-8") as f:
        f.write(readme(bacteria, tests, counts, left_out, disagreements, merged, sources,
                       printed))
    print("%d bacteria, %d tests, %d tests left out, %d values left out"
          % (len(bacteria), len(tests), len(left_out), len(disagreements)))


if __name__ == "__main__":
    main()
