#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop and the menu bar right after the start, every cell with its
# character and colours, the cursor hidden.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish

desktop_model() { e2e_tmux capture-pane -p -e -N -t 0 | python3 "$VEMKO_SOURCE/tests/e2e/desktop_model.py" none; }
e2e_wait_true "the whole desktop" eval '[ "$(desktop_model)" = same ]'
e2e_check "desktop and menu bar, every cell with its colours" same "$(desktop_model)"
e2e_check "the palette's blue, grey and red" "≡ fg=170,0,0 bg=170,170,170 blink=0|░ fg=0,0,170 bg=170,170,170 blink=0" \
  "$(e2e_cell 1 2)|$(e2e_cell 12 40)"
e2e_check "cursor hidden" "0" "$(e2e_pane '#{cursor_flag}')"
e2e_check "alternate screen" "1" "$(e2e_pane '#{alternate_on}')"

# The command line: --data DIR works in DIR wherever it was started.
e2e_tmux kill-server
e2e_start -- sh -c 'cd / && exec "$0" --data "$1"' "$VEMKO_BIN" "$E2E_DATA"
e2e_wait_for "eXit to DOS"
e2e_keys M-e
e2e_wait_for " Read "
e2e_keys Enter
e2e_wait_for "Acinetobacter beijerinckii"
e2e_keys Escape
e2e_wait_gone "Acinetobacter"
e2e_keys M-x
e2e_check "--data: exit status" "0" "$(e2e_wait_exit)"

# A locale that is not UTF-8 still gets the box and shade glyphs.
e2e_tmux kill-server
e2e_start LANG=C LC_ALL=POSIX -- "$VEMKO_BIN"
e2e_wait_for "eXit to DOS"
bar="$(e2e_row 1)"
e2e_check "POSIX locale: system item" "≡" "${bar:1:1}"
e2e_check "POSIX locale: desktop pattern" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 12)"
e2e_keys M-x
e2e_check "POSIX locale: exit status" "0" "$(e2e_wait_exit)"

# Answers without a screen, and refusals with status 2 and a reason.
e2e_check "--help" "usage: vemko [--data DIR] [--help] [--version]" "$("$VEMKO_BIN" --help | head -n 1)"
e2e_check "--version" "vemko 1.0" "$("$VEMKO_BIN" --version | head -n 1)"
while IFS='|' read -r args reason; do
  # shellcheck disable=SC2086
  out="$("$VEMKO_BIN" $args 2>&1 </dev/null)"
  e2e_check "vemko $args: status" "2" "$?"
  e2e_check "vemko $args: reason" "$reason" "$(printf '%s\n' "$out" | head -n 1)"
done <<CASES
--data|vemko: --data needs a directory
--data /no/such/dir|vemko: cannot use data directory /no/such/dir: No such file or directory
--bogus|vemko: unknown argument '--bogus'
--data $E2E_DATA|vemko: standard input and output must be a terminal
CASES
e2e_finish
