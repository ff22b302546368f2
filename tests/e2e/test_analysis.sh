#!/usr/bin/env bash
# F3, the probabilistic analysis beside the similarity, on the sample
# database: a textbook Escherichia coli (indole +, citrate -, H2S -,
# catalase +, lactose +) in the grid and in the candidate list; the window's
# figures, and any key puts the screen back exactly, colours included.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="analysis$$"

step() { "$@" || { e2e_finish; }; }
full() { e2e_tmux capture-pane -p -e -t 0; }
resp() { e2e_tmux send-keys -t 0 -l -- "$1"; }
# Settles, takes the screen, opens the window, checks it, closes it with
# KEY, and compares.
window_round_trip() {  # WHERE KEY
  e2e_settle
  local before after
  before="$(full)"
  e2e_keys F3
  step e2e_wait_for "Probabilistic identification"
  e2e_check "$1: best by W" " 1. Escherichia coli" "$(e2e_row 5 | cut -c5-24)"
  e2e_check "$1: verdict" "Excellent identification" "$(e2e_row 14 | cut -c5-28)"
  e2e_check "$1: rests on" "Rests on:" "$(e2e_row 21 | cut -c5-13)"
  if e2e_screen | grep -qE 'nan|inf'; then e2e_check "$1: no NaN" none shown; fi
  e2e_keys "$2"
  step e2e_wait_gone "Probabilistic identification"
  e2e_settle
  after="$(full)"
  e2e_check "$1: screen put back" same "$([ "$before" = "$after" ] && echo same || diff <(echo "$before") <(echo "$after") | head -5)"
}

e2e_start_vemko
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable(±)"

at=1
for r in 1:+ 3:- 6:- 8:+ 41:+; do
  t=${r%%:*}
  while [ "$at" -lt "$t" ]; do e2e_keys Down; at=$((at + 1)); done
  resp "${r#*:}"
done
step e2e_wait_for "Lactose, acid       +"
window_round_trip "grid" x

e2e_keys Enter
step e2e_wait_for "Escherichia coli"
e2e_keys Tab
window_round_trip "candidate list" Space

e2e_finish
