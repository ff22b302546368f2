#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Faults of the terminal: a program killed with SIGKILL leaves the terminal
# to the next start, which takes it and gives it back in its normal modes;
# a terminal made too small in the middle of a screen and then enlarged
# shows that screen again cell for cell; a terminal closed while the program
# waits for a key after an error ends the program.
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="termf$$"

# --- SIGKILL, then the next start in the same shell ---
e2e_start PS1='$ ' -- bash --norc --noprofile -i
e2e_wait_for '$'
e2e_text "stty -g > $E2E_WORK/stty.shell; \"$VEMKO_BIN\""
e2e_keys Enter
e2e_wait_for "eXit to DOS"
kill -KILL "$(pgrep -P "$(e2e_program_pid)" | head -n 1)"
e2e_settle
# No tput, no reset: the next start alone (after a clear, so that what it
# draws is its own).
e2e_text "clear"
e2e_keys Enter
e2e_wait_gone "eXit to DOS"
e2e_text "\"$VEMKO_BIN\""
e2e_keys Enter
e2e_wait_for "eXit to DOS"
e2e_settle
e2e_check "next start after SIGKILL: desktop drawn" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 12)"
e2e_check "next start after SIGKILL: alternate screen" "1" "$(e2e_pane '#{alternate_on}')"
e2e_keys M-x
e2e_text 'r=$?; stty -g > '"$E2E_WORK"'/stty.after; echo "ended $r"'
e2e_keys Enter
e2e_wait_for "ended 0"
e2e_check "after the next start: the shell's modes" "$(cat "$E2E_WORK/stty.shell")" "$(cat "$E2E_WORK/stty.after")"
e2e_check "after the next start: main screen" "0" "$(e2e_pane '#{alternate_on}')"
e2e_check "after the next start: cursor shown" "1" "$(e2e_pane '#{cursor_flag}')"
# The shell echoes again: what is typed shows.
e2e_text "echo typed-and-seen"
e2e_wait_for "echo typed-and-seen"
e2e_keys Enter
echo "table: SIGKILL, then the next start | 1 | terminal taken and given back in its modes"

# --- Too small in the middle of the identification screen, then enlarged ---
e2e_tmux kill-server >/dev/null 2>&1 || true
e2e_start_vemko
e2e_wait_for "eXit to DOS"
e2e_keys M-i
e2e_wait_for "Bacteria"
e2e_keys Enter
e2e_wait_for "Suscepted grp. > 80 %"
e2e_text "+"
e2e_keys Down
e2e_text "*"
e2e_settle
before="$(e2e_tmux capture-pane -p -e -t 0)"
for size in "60 20" "79 25" "80 23"; do
  set -- $size
  e2e_tmux resize-window -t 0 -x "$1" -y "$2"
  e2e_wait_for "terminal too small: 80x24 needed"
  e2e_tmux resize-window -t 0 -x 80 -y 25
  e2e_wait_gone "terminal too small"
  e2e_settle
  e2e_check_text "${1}x$2 and back: the screen as before, colours too" "$before" \
    "$(e2e_tmux capture-pane -p -e -t 0)"
done
# The keys still work where they left off.
e2e_keys Down
e2e_text "-"
e2e_keys Escape
e2e_wait_for "Do you want to save ? y/n"
e2e_keys n
e2e_wait_gone "Suscepted grp."
e2e_keys M-x
e2e_check "after the resizes: exit status" 0 "$(e2e_wait_exit)"
echo "table: terminal too small (60x20, 79x25, 80x23) mid-screen, then 80x25 | 3 | notice, then the same screen cell for cell"

# --- The terminal closed while an error waits for its key ---
rm -f "$E2E_DATA/sinir"; mkdir "$E2E_DATA/sinir"
e2e_tmux kill-server >/dev/null 2>&1 || true
e2e_start_vemko
e2e_wait_for "eXit to DOS"
e2e_keys M-i
e2e_wait_for "Bacteria"
e2e_keys Enter
e2e_wait_for " Error Number 75 "
pid="$(e2e_program_pid)"
e2e_tmux kill-server
ended=no
e2e_wait_pid_gone "$pid" 10 && ended=yes
e2e_check "closed at an error message: program ended" yes "$ended"
[ "$ended" = yes ] || kill -KILL "$pid" 2>/dev/null
rmdir "$E2E_DATA/sinir/" 2>/dev/null
echo "table: terminal closed while an error waits for a key | 1 | program ends, nothing spins"

e2e_finish
