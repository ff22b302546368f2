#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A database of twelve tests made with `vemko import`: the grid, the
# ranking, the F1 report, the analysis window, a protocol saved and loaded
# again, and the tools all place test t where the catalogue's size puts it
# (index 12 - t of a profile), so each names the tests the others name.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init

step() { "$@" || { e2e_finish; }; }
D="$E2E_DATA"
rm -rf "$D"
cat >"$E2E_WORK/twelve.csv" <<'CSV'
record,name,Indole,Citrate,Urease,Oxidase,Catalase,Motility,Lactose,Glucose,Sucrose,Mannitol,Nitrate,Gelatin
1,Alpha,95,95,95,95,95,95,5,5,5,5,5,5
2,Beta,5,5,5,5,5,5,95,95,95,95,95,95
3,Gamma,95,5,95,5,95,5,95,5,95,5,95,5
CSV
"$VEMKO_BIN" import --data "$D" "$E2E_WORK/twelve.csv" 2>/dev/null
e2e_check "imported" "0 12" "$? $(tr -d '\r' <"$D/ident" | grep -c .)"

# --- the tools ---
printf 'id,Indole,Urease,Catalase\ns,+,+,+\n' >"$E2E_WORK/sample.csv"
"$VEMKO_BIN" identify --data "$D" --format csv "$E2E_WORK/sample.csv" >"$E2E_WORK/tool.csv"
field() { python3 -c 'import csv, sys; r = list(csv.DictReader(open(sys.argv[1]))); print(r[0][sys.argv[2]])' "$@"; }
e2e_check "identify: the results by name" "Indole +; Urease +; Catalase +" "$(field "$E2E_WORK/tool.csv" results)"
e2e_check "identify: the next tests" "Citrate; Oxidase; Motility" "$(field "$E2E_WORK/tool.csv" next_tests)"
"$VEMKO_BIN" export --data "$D" >"$E2E_WORK/export.csv"
e2e_check "export gives the matrix back" same "$(cmp -s "$E2E_WORK/export.csv" "$E2E_WORK/twelve.csv" && echo same || diff "$E2E_WORK/export.csv" "$E2E_WORK/twelve.csv" | head -3)"
"$VEMKO_BIN" check --data "$D" --format json >"$E2E_WORK/check.json"
e2e_check "check: no test unknown to all" "[]" "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["unknown_tests"])' "$E2E_WORK/check.json")"

# --- the screens ---
# Characters FROM..TO of row R; the grid's cell of a test (rows 4.. hold
# tests 1..): its name and response.
chars() { e2e_row "$1" | python3 -c 'import sys; a, b = map(int, sys.argv[1:]); print(sys.stdin.read().rstrip("\n")[a - 1:b])' "$2" "$3"; }
cell() { chars $((3 + $1)) 58 77; }
e2e_start_vemko
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable(±)"
E2E_AT=1
e2e_results 1:+ 3:+ 5:+
step e2e_wait_for "Catalase           +"
e2e_check "grid: Urease +" "Urease             +" "$(cell 3)"
e2e_keys Enter
step e2e_wait_for "95% Alpha"
e2e_check "both candidates" "2" "$(e2e_screen | grep -cE '95% (Alpha|Gamma)')"

# F3: the analysis names the tests of this catalogue.
e2e_keys F3
step e2e_wait_for "Probabilistic identification"
e2e_check "analysis: tests used" 1 "$(e2e_screen | grep -c '(3 tests used)')"
e2e_check "analysis: the next test by name" 1 "$(e2e_screen | grep -cE '^.{4}║? *Citrate ')"
e2e_keys x
step e2e_wait_gone "Probabilistic identification"

# F1 on the first candidate: the tests that separate it from the other,
# by name, and their totals.
e2e_keys Tab
step e2e_wait_for "F1 report"
first="$(chars 4 17 30 | sed 's/ *$//')"
e2e_keys F1
step e2e_wait_for "Report for absolute identification of $first"
report="$(tr -d '\r' <"$D/sil.sil")"
e2e_check "report: the separating tests by name" \
  "Citrate|Oxidase|Motility|Lactose|Sucrose|Nitrate" \
  "$(grep 'parameter = 90' <<<"$report" | cut -c10-28 | sed 's/ *$//' | paste -sd'|')"
e2e_check "report: each total named" 6 "$(grep -cE '^ 1       (Citrate|Oxidase|Motility|Lactose|Sucrose|Nitrate) +90 $' <<<"$report")"
e2e_keys q
step e2e_wait_gone "Report for absolute"
e2e_keys Tab
step e2e_wait_for "Variable(±)"

# Esc, y, 12: the protocol the tools read as the same sample.
e2e_keys Escape
step e2e_wait_for "Do you want to save ? y/n"
e2e_keys y
step e2e_wait_for "Input a protocol number"
e2e_text 12
e2e_keys Enter
step e2e_wait_true "12.HST" test -s "$D/12.HST"
step e2e_wait_gone "Variable(±)"
"$VEMKO_BIN" identify --data "$D" --format csv "$D/12.HST" >"$E2E_WORK/protocol.csv"
e2e_check "the protocol, read by identify" "Indole +; Urease +; Catalase +" "$(field "$E2E_WORK/protocol.csv" results)"

# The protocol loaded again: its results in their cells.
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable(±)"
e2e_keys F1
step e2e_wait_for "Input a protocol number"
e2e_text 12
e2e_keys Enter
step e2e_wait_for "Catalase           +"
e2e_check "loaded: the cells" "Indole             +|Citrate|Urease             +|Oxidase|Catalase           +" \
  "$(for t in 1 2 3 4 5; do cell $t; done | sed 's/ *$//' | paste -sd'|')"
e2e_keys Escape
step e2e_wait_for "Do you want to save ? y/n"
e2e_keys n
step e2e_wait_gone "Variable(±)"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
