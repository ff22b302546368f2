#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The change journal in a real terminal: an Add, a Write in Change old
# one, an encyclopedia text written back and a new threshold each leave
# one whole line in "journal.txt" after their change.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="journal$$"
D="$E2E_DATA"
step() { "$@" || e2e_finish; }
esc() { e2e_keys Escape; sleep 0.2; }
printf '#!/bin/sh\nprintf "Edited.\\n" >>"$1"\n' >"$E2E_WORK/editor.sh"
chmod +x "$E2E_WORK/editor.sh"
NAME="Aaa journalbacter"
NEXT=$(($(grep -c '' "$D/index") / 2 + 1))
# Fields 3 on of the journal's lines (time and user checked apart).
entries() { cut -f3- "$D/journal.txt" 2>/dev/null; }
wait_lines() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ "$(grep -c '' "$D/journal.txt" 2>/dev/null)" = "$1" ]; do
    [ $SECONDS -ge $deadline ] && { echo "FAIL: journal has not $1 lines"; E2E_FAILURES=$((E2E_FAILURES + 1)); return 1; }
    sleep 0.05
  done
}

e2e_start_vemko VEMKO_EDITOR="$E2E_WORK/editor.sh" LOGNAME=labuser
step e2e_wait_for "eXit to DOS"
e2e_check "no journal before a change" no "$([ -e "$D/journal.txt" ] && echo yes || echo no)"

# Add new one.
e2e_keys M-u
step e2e_wait_for "Add new one"
e2e_keys Enter
step e2e_wait_for "Name      :"
e2e_text "$NAME"
e2e_keys Enter
step e2e_wait_for "Saved Ok!"
step wait_lines 1
e2e_check "add: its line" "add	$NEXT	$NAME" "$(entries)"
e2e_keys x
step e2e_wait_gone "Saved Ok!"

# Change old one: the new bacterium (first in the list), test 1 at 100%,
# test 2 at 0%, Write.
e2e_keys Down Enter
step e2e_wait_for "$NAME"
e2e_keys Enter
step e2e_wait_for "$NAME ($NEXT)"
e2e_keys Enter
step e2e_wait_for "Reaction%"
e2e_text 100
e2e_keys Enter
step e2e_wait_gone "Reaction%"
e2e_keys Down Enter
step e2e_wait_for "Reaction%"
e2e_text 0
e2e_keys Enter
step e2e_wait_gone "Reaction%"
esc
step e2e_wait_for "Continue"
e2e_keys w
step wait_lines 2
e2e_check "write: its line" "write	$NEXT	$NAME	Indole: blank -> 100	Malonate: blank -> 0" "$(entries | sed -n 2p)"

# Encyclopedia > Edit: the text written back.
step e2e_wait_for "eXit to DOS"
e2e_keys M-e
step e2e_wait_for " Edit"
e2e_keys Down Enter
step e2e_wait_for "$NAME"
e2e_keys Enter
step wait_lines 3
e2e_check "text: its line" "text	$NEXT	$NAME" "$(entries | sed -n 3p)"

# F2 in the identification grid: the threshold.
step e2e_wait_for "eXit to DOS"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable("
e2e_keys F2
step e2e_wait_for "limited :"
e2e_text 75
e2e_keys Enter
step wait_lines 4
e2e_check "threshold: its line" "threshold			threshold: 80 -> 75" "$(entries | sed -n 4p)"

e2e_check "every line: ISO 8601 time with zone and the user" 4 \
  "$(grep -cE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}	[^	]+	' "$D/journal.txt")"
e2e_check "the journal ends with a whole line" yes "$([ "$(tail -c 1 "$D/journal.txt" | od -An -c | tr -d ' ')" = '\n' ] && echo yes || echo no)"
esc
step e2e_wait_for "Do you want to save"
e2e_keys n
step e2e_wait_for "eXit to DOS"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
