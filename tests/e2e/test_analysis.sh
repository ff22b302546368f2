#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# F3, the probabilistic analysis beside the similarity, on the sample
# database: a typical Escherichia coli (indole +, citrate -, H2S -,
# catalase +, lactose +, motility +, ...) in the grid and in the candidate
# list; the window's figures, and any key puts the screen back exactly,
# colours included.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="analysis$$"

step() { "$@" || { e2e_finish; }; }
full() { e2e_tmux capture-pane -p -e -t 0; }
# Characters FROM..TO of row R, as the terminal shows them.
chars() { e2e_row "$1" | python3 -c 'import sys; a, b = map(int, sys.argv[1:]); print(sys.stdin.read().rstrip("\n")[a - 1:b])' "$2" "$3"; }
resp() { e2e_tmux send-keys -t 0 -l -- "$1"; }
# Settles, takes the screen, opens the window, checks it, closes it with
# KEY, and compares.
window_round_trip() {  # WHERE KEY
  e2e_settle
  local before after
  before="$(full)"
  e2e_keys F3
  step e2e_wait_for "Probabilistic identification"
  # The window takes rows 2-24: the answer and what it rests on need them.
  e2e_check "$1: best by W" " 1. Escherichia coli                     93.06  0.056  -0.61  11" "$(chars 5 5 68)"
  e2e_check "$1: second" " 2. Citrobacter farmeri                   3.12" "$(chars 6 5 50)"
  e2e_check "$1: answer" "Good identification of Escherichia coli (92.75 %; 12 tests used)." "$(chars 13 5 69)"
  e2e_check "$1: what an answer names" "Answers name the best of the 65 bacteria in this database; a taxon not" \
    "$(chars 14 5 74)"
  # Mannitol parts E. coli (100 %) from Citrobacter farmeri, whose table
  # has no value for it (scored 50 %); not from the third at 100 %.
  e2e_check "$1: first next test, the two it parts" "Mannitol, acid        0.113    1. 100%    2.    -" \
    "$(chars 17 5 53)"
  e2e_check "$1: rests on" "Rests on: Malonate; Citrate;" "$(chars 22 5 32)"
  e2e_check "$1: the keys on row 24" "P print  S save  any other key back" "$(chars 24 6 40)"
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
for r in 1:+ 2:- 3:- 5:- 6:- 8:+ 9:- 12:+ 14:+ 15:- 16:- 41:+; do
  t=${r%%:*}
  while [ "$at" -lt "$t" ]; do e2e_keys Down; at=$((at + 1)); done
  resp "${r#*:}"
done
step e2e_wait_for "Lactose, acid      +"
window_round_trip "grid" x

e2e_keys Enter
step e2e_wait_for "Escherichia coli"
e2e_keys Tab
window_round_trip "candidate list" Space

e2e_finish
