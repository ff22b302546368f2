#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every way out gives the terminal back as it was (modes, main screen,
# cursor); a stop and continue, a resize and a too-small terminal redraw;
# a closed terminal ends the program.
source "$(dirname "$0")/lib.sh"
ulimit -c 0  # the crash signal below leaves no core file
e2e_init

# After the program ended: modes as before, main screen, cursor shown.
check_restored() {
  local what="$1"
  e2e_check "$what: terminal modes back" "$(cat "$E2E_WORK/stty.before")" "$(cat "$E2E_WORK/stty.after")"
  e2e_check "$what: main screen" "0" "$(e2e_pane '#{alternate_on}')"
  e2e_check "$what: cursor shown" "1" "$(e2e_pane '#{cursor_flag}')"
}

restart() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko
  e2e_wait_for "eXit to DOS"
}

# Alt+X: exit status 0.
restart
e2e_keys M-x
e2e_check "Alt+X: exit status" "0" "$(e2e_wait_exit)"
check_restored "Alt+X"

# The ending signals and a crash signal: the signal's own status, the
# terminal restored.
for sig in TERM HUP INT QUIT USR1 ALRM SEGV ABRT; do
  restart
  kill -s "$sig" "$(e2e_program_pid)"
  e2e_check "SIG$sig: status" "$((128 + $(kill -l "$sig")))" "$(e2e_wait_exit)"
  check_restored "SIG$sig"
done

# A terminal smaller than 80x24 shows the notice; enlarged, the desktop is
# drawn again.
restart
e2e_tmux resize-window -t 0 -x 60 -y 20
e2e_wait_for "terminal too small: 80x24 needed"
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_wait_for "eXit to DOS"
e2e_wait_gone "too small"
e2e_check "resized back: desktop" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 12)"
e2e_keys M-x
e2e_check "after the resizes: exit status" "0" "$(e2e_wait_exit)"

# Keys typed blind while the notice shows are dropped: this Alt+X does not
# end the program.
restart
e2e_tmux resize-window -t 0 -x 80 -y 23
e2e_wait_for "terminal too small"
e2e_keys M-x
e2e_keys Escape Enter
e2e_settle
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_wait_for "eXit to DOS"
e2e_settle
e2e_check "keys on a small terminal dropped: still running" "yes" "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"
e2e_check "keys on a small terminal dropped: no pull-down" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 3)"
e2e_keys M-x
e2e_check "after the small terminal: exit status" "0" "$(e2e_wait_exit)"

# Started on a small terminal: the notice first, the desktop once enlarged.
e2e_tmux kill-server >/dev/null 2>&1 || true
E2E_COLS=70 E2E_ROWS=25 e2e_start_vemko
e2e_wait_for "terminal too small"
e2e_tmux resize-window -t 0 -x 100 -y 30
e2e_wait_for "eXit to DOS"
e2e_check "larger terminal: grid at the top left" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 2)"
e2e_keys M-x
e2e_wait_exit >/dev/null

# Stop and continue under a shell with job control.
e2e_tmux kill-server >/dev/null 2>&1 || true
e2e_start PS1='$ ' -- bash --norc --noprofile -i
e2e_wait_for '$'
e2e_text "stty -g > $E2E_WORK/stty.shell; \"$VEMKO_BIN\""
e2e_keys Enter
e2e_wait_for "eXit to DOS"
vemko_pid="$(pgrep -P "$(e2e_program_pid)" | head -n 1)"
kill -s TSTP "$vemko_pid"
e2e_wait_for "Stopped"
e2e_check "stopped: main screen" "0" "$(e2e_pane '#{alternate_on}')"
e2e_check "stopped: cursor shown" "1" "$(e2e_pane '#{cursor_flag}')"
e2e_text "stty -g > $E2E_WORK/stty.stopped; fg"
e2e_keys Enter
e2e_wait_for "eXit to DOS"
e2e_check "continued: modes were given back meanwhile" "$(cat "$E2E_WORK/stty.shell")" "$(cat "$E2E_WORK/stty.stopped")"
e2e_check "continued: pattern drawn again" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 20)"
e2e_check "continued: alternate screen" "1" "$(e2e_pane '#{alternate_on}')"
# Ctrl+Z from the keyboard stops it the same way.
e2e_keys C-z
deadline=$((SECONDS + E2E_TIMEOUT))
until [ "$(e2e_screen | grep -c Stopped)" -ge 2 ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
e2e_check "Ctrl+Z: the shell reports the stop" "2" "$(e2e_screen | grep -c Stopped)"
e2e_check "Ctrl+Z: main screen" "0" "$(e2e_pane '#{alternate_on}')"
e2e_text "clear; fg"
e2e_keys Enter
e2e_wait_for "eXit to DOS"
e2e_check "Ctrl+Z, fg: pattern drawn again" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 20)"
e2e_keys M-x
gone=no
e2e_wait_pid_gone "$vemko_pid" && gone=yes
e2e_check "continued: Alt+X ends it" "yes" "$gone"
e2e_text 'echo "ended $?"'
e2e_keys Enter
e2e_wait_for "ended 0"

# Ctrl+C from the keyboard, also on a terminal too small to show anything:
# the interrupt's status, the shell's terminal as it was.
e2e_tmux resize-window -t 0 -x 80 -y 23
e2e_text "\"$VEMKO_BIN\""
e2e_keys Enter
e2e_wait_for "terminal too small"
e2e_keys C-c
e2e_text 'r=$?; stty -g > '"$E2E_WORK"'/stty.interrupted; echo "ended $r"'
e2e_keys Enter
e2e_wait_for "ended 130"
e2e_check "Ctrl+C: modes back" "$(cat "$E2E_WORK/stty.shell")" "$(cat "$E2E_WORK/stty.interrupted")"
e2e_check "Ctrl+C: main screen" "0" "$(e2e_pane '#{alternate_on}')"
e2e_check "Ctrl+C: cursor shown" "1" "$(e2e_pane '#{cursor_flag}')"

# SIGKILL cannot be caught: the shell takes its modes back, the screen
# stays on the program's until "tput rmcup; tput cnorm" (or reset).
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_text "clear; \"$VEMKO_BIN\""
e2e_keys Enter
e2e_wait_for "eXit to DOS"
kill -KILL "$(pgrep -P "$(e2e_program_pid)" | head -n 1)"
e2e_text 'stty -g > '"$E2E_WORK"'/stty.killed; tput rmcup; tput cnorm; echo "screen back"'
e2e_keys Enter
e2e_wait_for "screen back"
e2e_check "after SIGKILL: the shell's modes" "$(cat "$E2E_WORK/stty.shell")" "$(cat "$E2E_WORK/stty.killed")"
e2e_check "after SIGKILL and tput: main screen" "0" "$(e2e_pane '#{alternate_on}')"
e2e_check "after SIGKILL and tput: cursor shown" "1" "$(e2e_pane '#{cursor_flag}')"

# A closed terminal ends the program even when hang-ups are ignored: the
# input ends, and the program does not stay behind.
e2e_tmux kill-server >/dev/null 2>&1 || true
e2e_start -- sh -c 'trap "" HUP; exec "$0"' "$VEMKO_BIN"
e2e_wait_for "eXit to DOS"
pid="$(e2e_program_pid)"
e2e_tmux kill-server
ended=no
e2e_wait_pid_gone "$pid" 10 && ended=yes
e2e_check "closed terminal: program ended" "yes" "$ended"
[ "$ended" = yes ] || kill -KILL "$pid" 2>/dev/null

e2e_finish
