#!/usr/bin/env bash
# The desktop and the menu bar right after the start, cell by cell, and the
# colours of a few cells.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish

pattern="$(printf '░%.0s' $(seq 80))"
expected="$(python3 - <<'PY'
bar = [" "] * 80
def put(col, text):
    for i, ch in enumerate(text):
        bar[col - 1 + i] = ch
put(2, "≡"); put(7, "E"); put(8, "ncyclopedia   "); put(28, "U"); put(29, "tility")
put(42, "I"); put(43, "dentification"); put(61, "e"); put(62, "X"); put(63, "it to DOS")
rows = ["".join(bar).rstrip()] + ["░" * 80] * 23 + [""]
print("\n".join(rows))
PY
)"
e2e_settle
e2e_check_text "desktop and menu bar" "$expected" "$(e2e_screen)"
e2e_check "24 rows of pattern" "$pattern" "$(e2e_row 24)"

grey="170,170,170"; red="170,0,0"; black="0,0,0"; blue="0,0,170"
e2e_check "system item red on light grey" "≡ fg=$red bg=$grey blink=0" "$(e2e_cell 1 2)"
e2e_check "hot key E red" "E fg=$red bg=$grey blink=0" "$(e2e_cell 1 7)"
e2e_check "title black" "n fg=$black bg=$grey blink=0" "$(e2e_cell 1 8)"
e2e_check "hot key X red after black e" "X fg=$red bg=$grey blink=0" "$(e2e_cell 1 62)"
e2e_check "desktop pattern blue on light grey" "░ fg=$blue bg=$grey blink=0" "$(e2e_cell 12 40)"
e2e_check "status line blank light grey" "bg=$grey" "$(e2e_cell 25 80 | grep -o 'bg=[^ ]*')"
e2e_check "cursor hidden" "0" "$(e2e_pane '#{cursor_flag}')"
e2e_check "alternate screen" "1" "$(e2e_pane '#{alternate_on}')"
e2e_finish
