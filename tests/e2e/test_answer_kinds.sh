#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each kind of answer on the identification screen, on a database made for
# it with `vemko import`: five blocks of twelve tests, each block known to
# the rows of one case (a species with a 1 % row beside it; two biogroups
# of one species; three Kluyvera, two of one profile; two genera of one
# profile but one test). All + on a block gives its answer on row 24 after
# Enter and in F3, the whole window in view. Also run at 80x24.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="kinds$$"

step() { "$@" || { e2e_finish; }; }

python3 - "$E2E_WORK/kinds.csv" <<'PY'
import csv, sys
def row(name, blocks):
    cells = [""] * 60
    for b, values in blocks.items():
        for k, v in enumerate(values):
            cells[b * 12 + k] = str(v)
    return [name] + cells
same = lambda v: [v] * 12
last = lambda v: [99] * 11 + [v]
rows = [
    row("Alpha major", {0: same(99)}), row("Beta minor", {0: same(1)}),
    row("Yersinia enterocolitica biogr. 1A", {1: same(99)}), row("Yersinia enterocolitica biogr. 2", {1: last(50)}),
    row("Zeta rara", {1: same(1), 2: same(1), 3: same(1)}),
    row("Kluyvera ascorbata", {2: same(99)}), row("Kluyvera cryocrescens", {2: last(50)}),
    row("Kluyvera georgiana", {2: last(50)}),
    row("Escherichia coli", {3: same(99)}), row("Enterobacter pulveris 601/05T", {3: last(50)}),
]
with open(sys.argv[1], "w", newline="") as f:
    out = csv.writer(f, lineterminator="\n")
    out.writerow(["name"] + [f"Test {t + 1}" for t in range(60)])
    out.writerows(rows)
PY
rm -rf "$E2E_DATA"
"$VEMKO_BIN" import --data "$E2E_DATA" "$E2E_WORK/kinds.csv" >/dev/null || { echo "FAIL: import"; exit 1; }

e2e_start_vemko
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable(±)"

# Block B (0-3), the first N of its tests (all 12 by default) set to R.
block() {  # B R [N]
  local first=$(($1 * 12 + 1)) n=${3:-12} t
  local results=()
  for ((t = first; t < first + n; t++)); do results+=("$t:$2"); done
  e2e_results "${results[@]}"
}

# Enters a case, checks row 24 and the answer's first line in F3, with the
# window's keys in view; then clears it.
answer_case() {  # WHAT BLOCK N ROW24 F3LINE
  block "$2" + "$3"
  e2e_keys Enter
  step e2e_wait_for "Second opinion (F3):"
  e2e_settle
  e2e_check "$1: row 24" "$4" "$(e2e_row 24 | sed 's/ *$//')"
  e2e_keys F3
  step e2e_wait_for "Probabilistic identification"
  e2e_settle
  e2e_check "$1: F3 gives it in full" yes "$(e2e_screen | grep -qF "$5" && echo yes || e2e_screen)"
  e2e_check "$1: the window's keys in view" yes "$(e2e_screen | grep -qF "P print  S save  any other key back" && echo yes)"
  e2e_keys x
  step e2e_wait_gone "Probabilistic identification"
  block "$2" " " "$3"
  step e2e_wait_gone "Second opinion (F3):"
}

answer_case species 0 12 "Second opinion (F3): Alpha major 99.75 % Very good" \
  "Very good identification of Alpha major (99.75 %; 12 tests used)."
answer_case "species group" 1 12 "Second opinion (F3): Yersinia enterocolitica group 99.66 % Very good" \
  "Very good identification to the species Yersinia enterocolitica (2"
answer_case genus 2 12 "Second opinion (F3): genus Kluyvera 99.20 % Very good" \
  "Very good identification to the genus Kluyvera (3 bacteria, 99.20 %;"
answer_case either 3 12 "Second opinion (F3): E. coli or E. pulveris 601/05T 99.66 % Very good" \
  "Either Escherichia coli (66.4 %) or Enterobacter pulveris 601/05T"
answer_case none 3 3 "Second opinion (F3): Not identified: E. coli or E. pulveris 601/05T" \
  "Not identified: more tests needed; closest Escherichia coli"

e2e_keys M-x
e2e_finish
