#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keys that move quickly, where the DOS program refused them: PgUp,
# PgDn, Home and End, and the first letters of a name typed within a
# second, in the test grid, the candidate list and the name lists of the
# encyclopedia and of Change old one; the grid's legend as it was; the line
# of an empty candidate window.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
step() { "$@" || { e2e_finish; }; }

# Characters C1..C2 of vemko's row R, trailing blanks removed.
chars() {  # R C1 C2
  e2e_row "$1" | python3 -c 'import sys; print(sys.stdin.read().rstrip("\n")[int(sys.argv[1]) - 1:int(sys.argv[2])].rstrip())' "$2" "$3"
}
# The text of the lit row (green background) in columns C1..C2, rows 4-21,
# from one capture (the test runs at 25 rows: screen row = terminal row).
lit() {  # C1 C2
  e2e_tmux capture-pane -p -e -N -t 0 | python3 -c '
import sys
sys.path.insert(0, sys.argv[3])
from cells import parse_rows
c1, c2 = int(sys.argv[1]), int(sys.argv[2])
rows = parse_rows(sys.stdin.read())
for r in range(4, 22):
    cells = rows[r - 1] if r - 1 < len(rows) else []
    if len(cells) >= c1 and cells[c1 - 1][2] == "0,170,0":
        print("".join(c[0] for c in cells[c1 - 1:c2]).rstrip())
        break
else:
    print("(no lit row)")' "$1" "$2" "$VEMKO_SOURCE/tests/e2e"
}
lit_equals() { [ "$(lit "$1" "$2")" = "$3" ]; }
lit_is() {  # WHAT C1 C2 TEXT
  e2e_wait_true "$1: '$4' lit" lit_equals "$2" "$3" "$4"
  e2e_check "$1" "$4" "$(lit "$2" "$3")"
}
grid() { lit_is "grid: $1" 58 76 "$2"; }
names() { lit_is "$1" 18 53 "$2"; }
candidates() { lit_is "candidates: $1" 17 53 "$2"; }

e2e_start_vemko
step e2e_wait_for "eXit to DOS"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable(±)"
LEGEND="$(e2e_row 25)"

# --- the grid: 61 tests, 18 rows ---
grid "the first test" "Indole"
e2e_keys End;   grid "End: the last test" "Adipate utiliz."
e2e_check "End: the last test on the bottom row" "Adipate utiliz." "$(chars 21 58 76)"
e2e_check "End: tests 44 to 61 shown" "Biolog m-inositol" "$(chars 4 58 76)"
e2e_keys Home;  grid "Home: the first test" "Indole"
e2e_keys PPage; grid "PgUp on the first: stays" "Indole"
e2e_keys NPage; grid "PgDn: a window on (test 19)" "AMY"
e2e_check "PgDn: test 19 on the bottom row, where Down x18 leaves it" "AMY" "$(chars 21 58 76)"
e2e_keys NPage NPage NPage; grid "PgDn at the end: the last test" "Adipate utiliz."
e2e_keys PPage; grid "PgUp: a window back (test 43)" "Biolog D-raffinose"
# Typed names; a move in between ends the text typed before it.
e2e_text "lys"; grid "typed lys: Lysine" "Lysine decarbox."
e2e_keys Down;  grid "Down" "Gluconate dehydrog."
e2e_text "o";   grid "typed o: the next O, round from the end" "Ornithine decarbox."
e2e_keys Down;  grid "Down" "Voges-Proskauer"
e2e_text "Ö";   grid "typed Ö: no test begins so, nothing moves" "Voges-Proskauer"
e2e_keys Up
e2e_text "bIOLOG"; grid "typed bIOLOG (case folded)" "Biolog D-raffinose"
# The DOS keys keep their meaning: + on the test jumped to, and Space,
# which clears, ends the text typed.
e2e_text "+"
e2e_wait_for "Biolog D-raffinose +"
e2e_check "the legend as it was" "$LEGEND" "$(e2e_row 25)"
e2e_check "the legend: the DOS text" "  + Positive   - Negative   * Variable(±)   Spc Clear    F1 Load   (<Ent>)" \
  "$(e2e_row 25 | sed 's/ *$//')"
e2e_text " "
e2e_wait_for "Biolog D-raffinose  "

# --- an empty candidate window says why ---
e2e_keys Home
grid "Home again" "Indole"
e2e_keys Enter
step e2e_wait_for "No bacterium at or above 80 %:"
e2e_check "empty window: the line, wrapped" "No bacterium at or above 80 %:|F2 changes the threshold|" \
  "$(for r in 4 5 6; do chars "$r" 17 53; done | paste -sd'|')"
# F2 as it says: threshold 1, then one response, and many candidates.
e2e_keys F2
step e2e_wait_for "limited :"
e2e_text 1
e2e_keys Enter
step e2e_wait_gone "limited :"
e2e_text "+"
e2e_keys Enter
step e2e_wait_gone "No bacterium at or above"
step e2e_wait_for "Found   :"
e2e_keys Tab
step e2e_wait_for "Tab grid"
count="$(grep -c '' <<<"$(python3 - "$D" <<'EOF'
import sys
# Bacteria with an Indole percentage of 1 or more reach a threshold of 1.
d = sys.argv[1]
lines = open(d + "/bak.bak", "rb").read().split(b"\r\n")
n = 0
for i in range(0, len(lines) - 1, 2):
    p = lines[i + 1]
    if len(p) >= 61 and p[60] != 32 and p[60] - 100 >= 1:
        print(i)
EOF
)")"
echo "candidates: $count"
[ "$count" -gt 18 ] || { echo "FAIL: the sample gives only $count candidates here"; exit 1; }
e2e_check "hint: the paging keys where there is room" \
  "  F1 report, Del remove, Enter encyclopedia, F3 analysis, Tab grid, PgUp PgDn" "$(e2e_row 25 | sed 's/ *$//')"
FIRST="$(chars 4 17 53)"
candidates "the first" "$FIRST"
e2e_keys End
e2e_wait_true "End scrolls" test "$(chars 4 17 53)" != "$FIRST"
LAST="$(chars 21 17 53)"
candidates "End: the last on the bottom row" "$LAST"
e2e_keys Down; candidates "Down on the last: stays" "$LAST"
# End leaves the window cell for cell as Down to the last does (a shorter
# line keeps nothing of the longer one that stood there).
window() { e2e_tmux capture-pane -p -e -N -t 0 | sed -n '4,21p'; }
BY_END="$(window)"
e2e_keys Home; candidates "Home" "$FIRST"
for _ in $(seq 2 "$count"); do e2e_keys Down; done
candidates "Down to the last" "$LAST"
e2e_check "End and Down to the last: the same window, colours too" "$BY_END" "$(window)"
e2e_keys Home; candidates "Home: the first" "$FIRST"
ROW18="$(chars 21 17 53)" ROW2="$(chars 5 17 53)"
e2e_keys NPage
e2e_wait_true "PgDn scrolls" test "$(chars 21 17 53)" != "$ROW18"
candidates "PgDn: the 19th, on the bottom row as Down x18 leaves it" "$(chars 21 17 53)"
e2e_check "PgDn: the window one row on" "$ROW2" "$(chars 4 17 53)"
e2e_keys PPage; candidates "PgUp: back to the first" "$FIRST"
e2e_check "PgUp: the window as it was" "$ROW18" "$(chars 21 17 53)"
# No typing here: a letter is refused, as it always was.
e2e_text "e"; candidates "a letter: nothing moves" "$FIRST"
e2e_keys Tab
step e2e_wait_gone "Tab grid"
e2e_keys Escape
step e2e_wait_for "save ?"
e2e_text n
step e2e_wait_for "eXit to DOS"

# --- Change old one: the list, then the grid in percentage mode ---
e2e_keys M-u
step e2e_wait_for "Change old one"
e2e_keys Down Enter
step e2e_wait_for "Acinetobacter beijerinckii"
e2e_keys End;  names "change: End" "Yersinia enterocolitica biogr. 5"
e2e_text "salmonella iv"; names "change: typed salmonella iv" "Salmonella IV"
e2e_keys Enter
step e2e_wait_for "Salmonella IV ("
e2e_keys End; grid "change grid: End" "Adipate utiliz."
e2e_text "ind"; grid "change grid: typed ind" "Indole"
e2e_keys Escape
step e2e_wait_for "Continue"
e2e_text q
step e2e_wait_for "eXit to DOS"
# --- the encyclopedia's list ---
e2e_keys M-e
step e2e_wait_for " Read "
e2e_keys Enter
step e2e_wait_for "Acinetobacter beijerinckii"
names "encyclopedia: the first" "Acinetobacter beijerinckii"
# A letter typed again within the second goes on to the next such name.
e2e_text "ee"; names "encyclopedia: e typed twice: the second E" "Enterobacter cloacae ssp. dissolvens"
e2e_text "escherichia c"; names "encyclopedia: typed escherichia c" "Escherichia coli"
e2e_keys End;   names "encyclopedia: End" "Yersinia enterocolitica biogr. 5"
e2e_keys Home;  names "encyclopedia: Home" "Acinetobacter beijerinckii"
e2e_keys NPage; names "encyclopedia: PgDn (the 19th)" "Citrobacter sedlakii"
e2e_text "k";   names "encyclopedia: typed k" "Kluyvera ascorbata"
# Enter still reads the text of the name jumped to.
e2e_keys Enter
step e2e_wait_for "Kluyvera ascorbata"
step e2e_wait_for "Lines 1-"
e2e_keys q
step e2e_wait_gone "Lines 1-"
names "encyclopedia: back on the same name" "Kluyvera ascorbata"
e2e_keys Escape
step e2e_wait_gone "Kluyvera ascorbata"

e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
