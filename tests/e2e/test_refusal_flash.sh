#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A refusal is seen with the sound off: the cues that mean "refused" (F2
# refusing 100, a key the grid has no use for) flash the screen with the
# terminal's own "flash" instead of sounding; with sound on they sound and
# nothing flashes. What vemko sends is read from tmux's copy of the pane's
# output.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
W="$E2E_WORK"
step() { "$@" || { e2e_finish; }; }

OUT="$W/out.bytes"
# The number of visible bells (xterm's "flash": reverse video on) sent so far.
flashes() { grep -ao $'\e\\[?5h' "$OUT" 2>/dev/null | wc -l; }
flashes_are() { [ "$(flashes)" -eq "$1" ]; }

run_grid() {  # SOUND
  : >"$OUT"
  e2e_start_vemko TERM=xterm-256color VEMKO_SOUND="$1"
  step e2e_wait_for "eXit to DOS"
  e2e_keys M-i
  step e2e_wait_for "Bacteria"
  e2e_keys Enter
  step e2e_wait_for "Variable(±)"
  e2e_tmux pipe-pane -t 0 -o "cat >>'$OUT'"
  # F2 and 100: refused, the file stays.
  e2e_keys F2
  step e2e_wait_for "limited :"
  e2e_text 100
  e2e_keys Enter
  step e2e_wait_gone "limited :"
}

# --- sound off: two refusals, two flashes, no tone played ---
run_grid off
e2e_wait_true "a flash for the refused threshold" flashes_are 1
e2e_check "the refused threshold flashes" 1 "$(flashes)"
e2e_text 7
e2e_wait_true "a flash for the key without a use" flashes_are 2
e2e_check "a key without a use flashes" 2 "$(flashes)"
e2e_check "the flash ends (reverse video off)" yes "$(grep -aq $'\e\\[?5l' "$OUT" && echo yes || echo no)"
e2e_check "sinir as it was" " 80 " "$(tr -d '\r\n' <"$E2E_DATA/sinir")"
e2e_keys Escape
step e2e_wait_for "save ?"
e2e_text n
step e2e_wait_for "eXit to DOS"
e2e_keys M-x
e2e_check "sound off: exit status" 0 "$(e2e_wait_exit)"

# --- sound on (into a WAV file): the same refusals sound, nothing flashes ---
run_grid "wav:$W/cues.wav"
e2e_text 7
e2e_keys Escape
step e2e_wait_for "save ?"
e2e_text n
step e2e_wait_for "eXit to DOS"
e2e_keys M-x
e2e_check "sound on: exit status" 0 "$(e2e_wait_exit)"
e2e_check "sound on: nothing flashes" 0 "$(flashes)"
e2e_finish
