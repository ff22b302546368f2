#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the terminal type gives: a terminal that cannot show the screens is
# refused before anything is drawn; NO_COLOR and a terminal without colours
# get the monochrome look, checked cell by cell on the menu bar, a pull-down,
# the test grid's cursor bar and the candidate highlight; the Linux console
# the 16 ANSI colours, xterm-256color the 256-colour palette, xterm-direct
# 24-bit colour.
source "$(dirname "$0")/lib.sh"
e2e_init

# --- Refused: one line on stderr, status 2, the screen untouched ---
while IFS='|' read -r term program reason; do
  e2e_tmux kill-server >/dev/null 2>&1 || true
  bin="$VEMKO_BIN"; name=vemko; advice=Vemko
  [ "$program" = okuma ] && { bin="$OKUMA_BIN"; name=okuma; advice=okuma; echo text >"$E2E_DATA/t.txt"; }
  if [ "$term" = unset ]; then
    e2e_start -- sh -c 'unset TERM; exec "$@"' sh "$bin" ${program:+t.txt}
    who="the terminal"
  else
    e2e_start TERM="$term" -- "$bin" ${program:+t.txt}
    who="the terminal \"$term\""
  fi
  e2e_check "TERM=$term $name: status" 2 "$(e2e_wait_exit)"
  joined="$(e2e_tmux capture-pane -p -J -t 0)"
  e2e_check "TERM=$term $name: the reason" \
    "$name: $who cannot show the screens ($reason); run $advice in a terminal such as xterm" \
    "$(printf '%s\n' "$joined" | sed -n 1p)"
  e2e_check "TERM=$term $name: nothing drawn" "[exited 2]|0" \
    "$(printf '%s\n' "$joined" | sed -n 2p)|$(e2e_pane '#{alternate_on}')"
done <<'CASES'
dumb||no cursor addressing
dumb|okuma|no cursor addressing
unset||TERM is not set
unset|okuma|TERM is not set
no-such-terminal||no terminfo entry for it
CASES
echo "table: TERM dumb, unset, unknown (vemko and okuma) | 5 | refused with one line and status 2, nothing drawn"

# --- Monochrome: every cell's look as the model draws it ---
expect_mono() {
  local what="$1" menu="$2"
  local deadline=$((SECONDS + E2E_TIMEOUT)) result
  while :; do
    result="$(e2e_tmux capture-pane -p -e -N -t 0 | python3 "$VEMKO_SOURCE/tests/e2e/desktop_model.py" "$menu" mono)"
    [ "$result" = same ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  e2e_check "$what (every cell)" same "$result"
}
look() { e2e_cell "$1" "$2" look | sed 's/.* blink=/blink=/'; }

for how in NO_COLOR=1 TERM=vt100; do
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko "$how"
  e2e_wait_for "eXit to DOS"
  expect_mono "$how: desktop and menu bar, hot letters underlined" none
  e2e_keys M-e
  expect_mono "$how: pull-down, its highlight in normal video" Encyclopedia
  e2e_keys Left
  expect_mono "$how: system item lit" system
done

# The test grid and the candidate list: the bars in normal video inside the
# reverse windows.
e2e_tmux kill-server >/dev/null 2>&1 || true
e2e_start_vemko NO_COLOR=1
e2e_wait_for "eXit to DOS"
e2e_keys M-i
e2e_wait_for "Bacteria"
e2e_keys Enter
e2e_wait_for "Suscepted grp."
e2e_text "+"
e2e_keys Down
e2e_settle
e2e_check "grid: the cursor bar (light cyan on green) bold, not reverse" "blink=0 bold=1 ul=0 rev=0" "$(look 5 58)"
e2e_check "grid: the other tests reverse" "blink=0 bold=0 ul=0 rev=1" "$(look 4 58)"
e2e_check "grid: the legend's keys underlined" "blink=0 bold=1 ul=1 rev=0|blink=0 bold=1 ul=0 rev=0" \
  "$(look 25 3)|$(look 25 5)"
e2e_check "no colour anywhere" "fg=default bg=default" "$(e2e_cell 5 58 | cut -d' ' -f2,3)"
e2e_keys Enter
e2e_wait_for "Scanning:"
e2e_settle
e2e_keys Tab
e2e_settle
e2e_check "candidates: the highlight in normal video" "blink=0 bold=0 ul=0 rev=0" "$(look 4 17)"
e2e_check "candidates: the others reverse and bold" "blink=0 bold=1 ul=0 rev=1" "$(look 5 17)"
e2e_keys Tab
e2e_keys Escape
e2e_wait_for "Do you want to save ? y/n"
e2e_keys n
e2e_wait_gone "Suscepted grp."
e2e_keys M-x
e2e_check "NO_COLOR: exit status" 0 "$(e2e_wait_exit)"
echo "table: NO_COLOR and TERM=vt100 | 2 | monochrome look, every highlight visible"

# --- Colours by terminal type (COLORTERM unset) ---
while IFS='|' read -r term desktop; do
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko TERM="$term" COLORTERM=
  e2e_wait_for "eXit to DOS"
  e2e_check "TERM=$term: the desktop's colours" "$desktop" "$(e2e_cell 12 40)"
  e2e_keys M-x
  e2e_check "TERM=$term: exit status" 0 "$(e2e_wait_exit)"
done <<'CASES'
linux|░ fg=idx:4 bg=idx:7 blink=0
xterm-256color|░ fg=idx:19 bg=idx:248 blink=0
xterm-direct|░ fg=0,0,170 bg=170,170,170 blink=0
CASES
e2e_finish
