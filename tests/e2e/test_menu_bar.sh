#!/usr/bin/env bash
# Each pull-down opened with its Alt key and with the arrows, compared on
# the screen; Esc leads to eXit, the empty position leaves the bar bare.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish

# The expected screen, character and PC attribute of every cell: the
# desktop with at most one pull-down, item HL highlighted ("system": the
# system item lit instead). Reads capture-pane -e on stdin; prints "same"
# or the first differences.
compare_screen() {
  python3 - "$VEMKO_SOURCE/tests/e2e" "$1" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from cells import parse_rows
PAL = ["0,0,0", "0,0,170", "0,170,0", "0,170,170", "170,0,0", "170,0,170", "170,85,0",
       "170,170,170", "85,85,85", "85,85,255", "85,255,85", "85,255,255", "255,85,85",
       "255,85,255", "255,255,85", "255,255,255"]
name, _, hl = sys.argv[2].partition(":")
hl = int(hl or 1)
rows = [[("░", 0x71)] * 80 for _ in range(24)] + [[(" ", 0x71)] * 80]
rows[0] = [(" ", 0x71)] * 80
def put(r, c, text, attr):
    rows[r - 1][c - 1:c - 1 + len(text)] = [(ch, attr) for ch in text]
for col, text, attr in [(2, "≡", 0x47 if name == "system" else 0x74), (7, "E", 0x74),
                        (8, "ncyclopedia   ", 0x70), (28, "U", 0x74), (29, "tility", 0x70),
                        (42, "I", 0x74), (43, "dentification", 0x70), (61, "e", 0x70),
                        (62, "X", 0x74), (63, "it to DOS", 0x70)]:
    put(1, col, text, attr)
menus = {
    "Encyclopedia": (2, 6, 8, 5, [" Read     ", " Edit     "]),
    "Utility": (2, 27, 15, 12, [" Add new one     ", " Change old one  "]),
    "Identification": (2, 41, 8, 9, [" Bacteria "]),
    "eXit": (2, 60, 10, 4, [" End program"]),
}
if name in menus:
    row, col, width, colour, items = menus[name]
    frame, h = 0x70 | colour, len(items)
    put(row, col, "╔" + "═" * (width + 2) + "╗", frame)
    for i, item in enumerate(items, 1):
        put(row + i, col, "║" + " " * (width + 2) + "║", frame)
        put(row + i, col + 1, item, 0x20 if i == hl else 0x70)
        put(row + i, col + width + 4, "░", 0x07)
    put(row + h + 1, col, "╚" + "═" * (width + 2) + "╝", frame)
    put(row + h + 1, col + width + 4, "░", 0x07)
    put(row + h + 2, col + 2, "░" * (width + 3), 0x07)
got = parse_rows(sys.stdin.read())
diffs = []
for r in range(25):
    for c in range(80):
        cell = got[r][c] if r < len(got) and c < len(got[r]) else (" ", "?", "?", 0)
        fg = PAL.index(cell[1]) if cell[1] in PAL else 99
        bg = PAL.index(cell[2]) if cell[2] in PAL else 99
        attr = bg * 16 + fg + (128 if cell[3] else 0)
        if (cell[0], attr) != rows[r][c]:
            diffs.append("%d,%d: want %s %02X, got %s %02X" % (r + 1, c + 1, rows[r][c][0],
                                                             rows[r][c][1], cell[0], attr))
print("same" if not diffs else "\n".join(diffs[:8]))
PY
}

# Sends keys, waits for the screen to show MENU[:HIGHLIGHT] (or none), compares.
expect_menu() {
  local what="$1" menu="$2"; shift 2
  [ $# -gt 0 ] && e2e_keys "$@"
  local deadline=$((SECONDS + E2E_TIMEOUT)) result
  while :; do
    result="$(e2e_tmux capture-pane -p -e -N -t 0 | compare_screen "$menu")"
    [ "$result" = same ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  e2e_check "$what (every cell, characters and colours)" same "$result"
}

expect_menu "Alt+E opens Encyclopedia" Encyclopedia M-e
expect_menu "Right to Utility" Utility Right
expect_menu "Right to Identification" Identification Right
expect_menu "Right to eXit" eXit Right
expect_menu "Right onto the empty position" none Right
expect_menu "Right onto the system item" system Right
expect_menu "Right from the system item to Encyclopedia" Encyclopedia Right
expect_menu "Left to the system item" system Left
expect_menu "Esc in the system item leads to eXit" eXit Escape
expect_menu "Esc in eXit opens it again" eXit Escape
expect_menu "Left from eXit to Identification" Identification Left
expect_menu "Left to Utility" Utility Left
expect_menu "Esc in Utility leads to eXit" eXit Escape
expect_menu "Right off eXit to the bare bar" none Right
expect_menu "Alt+U opens Utility" Utility M-u
expect_menu "Down moves the highlight" Utility:2 Down
expect_menu "Left from Utility to Encyclopedia" Encyclopedia Left
expect_menu "Esc to eXit" eXit Escape
expect_menu "Right to the bare bar" none Right
expect_menu "Alt+I opens Identification" Identification M-i
expect_menu "Right from Identification to eXit" eXit Right
expect_menu "Right to the bare bar" none Right
expect_menu "Alt+D opens eXit" eXit M-d
expect_menu "Right to the bare bar" none Right
expect_menu "Esc and Enter in the bar do nothing" none Escape Enter
e2e_keys M-d
e2e_wait_for "End program" || e2e_finish
e2e_text e
e2e_check "End program ends with status 0" "0" "$(e2e_wait_exit)"
e2e_finish
