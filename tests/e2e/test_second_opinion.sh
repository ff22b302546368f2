#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Row 24 of the identification screen: the second opinion's line after
# each ranking, on a copy of the sample database. Present after Enter,
# giving the answer F3 gives, with the same score and band (or the same
# closest two); ", not first in the list" where the similarity list puts
# another bacterium first; gone when
# the last result is cleared, and after the screen is left; every other
# cell as the ranking leaves it. Also run at 80x24.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="opinion$$"

step() { "$@" || { e2e_finish; }; }
full() { e2e_tmux capture-pane -p -e -N -t 0; }
# Characters FROM..TO of row R, as the terminal shows them.
chars() { e2e_row "$1" | python3 -c 'import sys; a, b = map(int, sys.argv[1:]); print(sys.stdin.read().rstrip("\n")[a - 1:b].strip())' "$2" "$3"; }
# The cells that differ between two captures, as "row,column" of the
# program's screen (the terminal's rows moved by the offset), outside the
# rectangles given as TOP,LEFT,BOTTOM,RIGHT.
changed_outside() {  # BEFORE AFTER OFFSET RECT...
  python3 - "$@" <<'PY'
import sys
import os
sys.path.insert(0, os.environ["VEMKO_SOURCE"] + "/tests/e2e")
from cells import parse_rows
before, after = parse_rows(open(sys.argv[1]).read()), parse_rows(open(sys.argv[2]).read())
offset = int(sys.argv[3])
rects = [tuple(map(int, r.split(","))) for r in sys.argv[4:]]
out = []
for i in range(max(len(before), len(after))):
    b = before[i] if i < len(before) else []
    a = after[i] if i < len(after) else []
    for j in range(max(len(a), len(b))):
        row, col = i + 1 + offset, j + 1
        if any(t <= row <= bt and l <= col <= r for t, l, bt, r in rects):
            continue
        if (b[j] if j < len(b) else None) != (a[j] if j < len(a) else None):
            out.append(f"{row},{col}")
print(" ".join(out[:10]) or "none")
PY
}
# Whether row 24 says what the F3 window says: the same kind of answer,
# its score and band, or for an answer of no kind the same closest two
# (the line may shorten their names).
agrees_with_window() {
  local line window
  line="$(e2e_row 24 | sed 's/ *$//')"
  e2e_keys F3
  step e2e_wait_for "Probabilistic identification"
  e2e_settle
  window="$(e2e_screen)"
  e2e_keys x
  step e2e_wait_gone "Probabilistic identification"
  python3 - "$line" "$window" <<'PY'
import re, sys
line, window = sys.argv[1:]
rows = [r[4:74].rstrip() for r in window.splitlines()]
at = next(i for i, r in enumerate(rows) if r.startswith("    Wb, with an average bacterium"))
words = []
for r in rows[at + 1:]:
    if not r or re.match(r"(Lowered|To tell|No test left|Answers name|Next tests|Biogroup|Species not)", r):
        break
    words.append(r)
answer = " ".join(words)
def shortened(full, short):
    return full.startswith(short) or re.sub(r"^(\w)\w+ ", r"\1. ", full).startswith(short)
m = re.fullmatch(r"Second opinion \(F3\): (.*?)(, not (first in the|1st in) list)?(, atypical)?", line)
ok = bool(m) and len(line) <= 80
if ok and m[1].startswith("Not identified: "):
    names = m[1][len("Not identified: "):].split(" or ")
    closest = re.findall(r"(?:closest|and) (.+?) \(\d", answer)
    ok = answer.startswith("Not identified") and len(names) == len(closest) and all(
        shortened(c, n) for c, n in zip(closest, names))
elif ok:
    s = re.fullmatch(r"(.*) (\d+\.\d\d) % (Excellent|Very good|Good|Acceptable)", m[1])
    ok = bool(s) and f"{s[2]} %" in answer and s[3] in answer
print("agrees" if ok else f"{line!r} against {answer!r}")
PY
}

export VEMKO_SOURCE
e2e_start_vemko
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable(±)"
e2e_settle
full >"$E2E_WORK/desktop"
desktop_24="$(e2e_row 24)"

# Escherichia coli on tests 1 to 16, as the identification script enters it.
e2e_results 1:+ 2:- 3:- 5:- 6:- 9:- 12:+ 14:+ 15:- 16:-
step e2e_wait_for "Malonate           -"
e2e_settle
full >"$E2E_WORK/entered"
offset="$(e2e_offset)"
e2e_keys Enter
step e2e_wait_for "Second opinion (F3):"
e2e_settle
full >"$E2E_WORK/ranked"
e2e_check "after the ranking" "Second opinion (F3): Not identified: Escherichia coli or Citrobacter farmeri" \
  "$(e2e_row 24 | sed 's/ *$//')"
e2e_check "the line's colours" "S fg=0,0,0 bg=170,170,170 blink=0|F fg=170,0,0 bg=170,170,170 blink=0" \
  "$(e2e_cell 24 1)|$(e2e_cell 24 17)"
e2e_check "F3 agrees" agrees "$(agrees_with_window)"
# The candidate window (frame and shadow), the progress box and row 24:
# nothing else changed with the ranking.
e2e_check "rest of the screen unchanged" none \
  "$(changed_outside "$E2E_WORK/entered" "$E2E_WORK/ranked" "$offset" 3,16,23,56 10,2,16,15 24,1,24,80)"
e2e_check "first in the list: no remark" "97% Escherichia coli" "$(chars 4 17 36)"

# In the candidate list the line stays.
e2e_keys Tab
step e2e_wait_for "F1 report"
e2e_check "in the candidate list" "Second opinion (F3): Not identified: Escherichia coli or Citrobacter farmeri" \
  "$(e2e_row 24 | sed 's/ *$//')"
e2e_keys Tab
step e2e_wait_for "Variable(±)"

# Clearing every result but one keeps it; the last takes it away and the
# desktop comes back cell for cell.
e2e_results 16:" " 15:" " 14:" " 12:" " 9:" " 6:" " 5:" " 3:" " 2:" "
step e2e_wait_for "Malonate            "
e2e_settle
e2e_check "a result left: still there" "Second opinion (F3):" "$(e2e_row 24 | cut -c1-20)"
e2e_results 1:" "
step e2e_wait_gone "Second opinion (F3):"
e2e_settle
e2e_check "gone with the last result" "$desktop_24" "$(e2e_row 24)"
full >"$E2E_WORK/cleared"
e2e_check "row 24 cell for cell as before" none \
  "$(changed_outside "$E2E_WORK/desktop" "$E2E_WORK/cleared" "$offset" 1,1,23,80 25,1,25,80)"

# Indole, malonate and motility negative: the list puts another first.
e2e_results 1:- 2:- 12:-
step e2e_wait_for "Motility           -"
e2e_keys Enter
step e2e_wait_for "Second opinion (F3):"
e2e_settle
line="$(e2e_row 24 | sed 's/ *$//')"
e2e_check "not first in the list" "Second opinion (F3): Not identified: C. pasteuri or S. gallinar, not 1st in list" "$line"
e2e_check "F3 agrees" agrees "$(agrees_with_window)"
# It rests on one of the three tests entered: the line has the mark.
e2e_check "the list's first is another" "95%~Yersinia enterocolitica biogr. 5" "$(chars 4 17 53)"

# Leaving the screen takes it away.
e2e_keys Escape
step e2e_wait_for "Do you want to save"
e2e_keys n
step e2e_wait_gone "Second opinion (F3):"
step e2e_wait_for "eXit to DOS"
e2e_settle
e2e_check "gone after the screen is left" "$desktop_24" "$(e2e_row 24)"

e2e_finish
