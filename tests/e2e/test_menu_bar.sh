#!/usr/bin/env bash
# Each pull-down opened with its Alt key and with the arrows, compared on
# the screen; Esc leads to eXit, the empty position leaves the bar bare.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish

# The expected screen: the desktop with at most one pull-down on it.
screen_with() {
  python3 - "$1" <<'PY'
import sys
bar = [" "] * 80
for col, text in [(2, "≡"), (7, "Encyclopedia"), (28, "Utility"), (42, "Identification"),
                  (61, "eXit to DOS")]:
    bar[col - 1:col - 1 + len(text)] = list(text)
rows = [bar] + [["░"] * 80 for _ in range(23)] + [[" "] * 80]
menus = {
    "Encyclopedia": (2, 6, 8, [" Read     ", " Edit     "]),
    "Utility": (2, 27, 15, [" Add new one     ", " Change old one  "]),
    "Identification": (2, 41, 8, [" Bacteria "]),
    "eXit": (2, 60, 10, [" End program"]),
}
name = sys.argv[1]
if name in menus:
    row, col, width, items = menus[name]
    h = len(items)
    def put(r, c, text):
        rows[r - 1][c - 1:c - 1 + len(text)] = list(text)
    put(row, col, "╔" + "═" * (width + 2) + "╗")
    for i, item in enumerate(items, 1):
        put(row + i, col, "║" + item.ljust(width + 2) + "║░")
    put(row + h + 1, col, "╚" + "═" * (width + 2) + "╝░")
    put(row + h + 2, col + 2, "░" * (width + 3))
print("\n".join("".join(r).rstrip() for r in rows))
PY
}

# Sends keys, waits for the screen to show the pull-down (or none), compares.
expect_menu() {
  local what="$1" menu="$2"; shift 2
  [ $# -gt 0 ] && e2e_keys "$@"
  local want; want="$(screen_with "$menu")"
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while [ "$(e2e_screen | sed 's/ *$//')" != "$want" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  e2e_check_text "$what" "$want" "$(e2e_screen | sed 's/ *$//')"
}

grey="170,170,170"; red="170,0,0"; black="0,0,0"; green="0,170,0"

expect_menu "Alt+E opens Encyclopedia" Encyclopedia M-e
e2e_check "first item highlighted black on green" "  fg=$black bg=$green blink=0" "$(e2e_cell 3 7)"
expect_menu "Right to Utility" Utility Right
expect_menu "Right to Identification" Identification Right
expect_menu "Right to eXit" eXit Right
expect_menu "Right onto the empty position" none Right
expect_menu "Right onto the system item" none Right
e2e_check "system item light grey on red" "≡ fg=$grey bg=$red blink=0" "$(e2e_cell 1 2)"
expect_menu "Right from the system item to Encyclopedia" Encyclopedia Right
e2e_check "system item back to red on grey" "≡ fg=$red bg=$grey blink=0" "$(e2e_cell 1 2)"
expect_menu "Left to the system item" none Left
expect_menu "Esc in the system item leads to eXit" eXit Escape
expect_menu "Esc in eXit opens it again" eXit Escape
expect_menu "Left from eXit to Identification" Identification Left
expect_menu "Left to Utility" Utility Left
expect_menu "Esc in Utility leads to eXit" eXit Escape
expect_menu "Right off eXit to the bare bar" none Right
expect_menu "Alt+U opens Utility" Utility M-u
expect_menu "Down moves the highlight" Utility Down
e2e_check "second item highlighted" "  fg=$black bg=$green blink=0" "$(e2e_cell 4 28)"
e2e_check "first item black on grey" "  fg=$black bg=$grey blink=0" "$(e2e_cell 3 28)"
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
