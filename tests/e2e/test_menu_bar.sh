#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each pull-down opened with its Alt key and with the arrows, compared on
# the screen; Esc leads to eXit, the empty position leaves the bar bare.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish

# Sends keys, waits until every cell (character and colours) is as
# desktop_model.py draws MENU[:ITEM], and reports the differences if not.
expect_menu() {
  local what="$1" menu="$2"; shift 2
  [ $# -gt 0 ] && e2e_keys "$@"
  local deadline=$((SECONDS + E2E_TIMEOUT)) result
  while :; do
    result="$(e2e_tmux capture-pane -p -e -N -t 0 | python3 "$VEMKO_SOURCE/tests/e2e/desktop_model.py" "$menu")"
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
# Each key of its own, and a state after it that differs from the one
# before (Esc and Enter in one burst would read as Alt+Enter): after Esc,
# or Enter, the bare bar is still where Right reaches the system item.
expect_menu "Esc in the bare bar does nothing (Right then reaches the system item)" system Escape Right
expect_menu "Left from the system item to the bare bar" none Left
expect_menu "Enter in the bare bar does nothing (Right then reaches the system item)" system Enter Right
expect_menu "Left back to the bare bar" none Left
e2e_keys M-d
e2e_wait_for "End program" || e2e_finish
e2e_text e
e2e_check "End program ends with status 0" "0" "$(e2e_wait_exit)"
e2e_check "terminal modes back" "$(cat "$E2E_WORK/stty.before")" "$(cat "$E2E_WORK/stty.after")"
e2e_check "normal screen back" "0" "$(e2e_pane '#{alternate_on}')"
e2e_finish
