#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The field editor on a real terminal: Turkish letters by Alt+letter (small
# and capital) and typed directly as UTF-8, Backspace, Left and Right, the
# letters in light green, and Esc leaving the field.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish

e2e_keys M-u
e2e_wait_for "Add new one" || e2e_finish
e2e_keys a
e2e_wait_for "Name" || e2e_finish
e2e_keys M-s M-S M-c M-C
e2e_text "ğİıÖü"
e2e_keys x y BSpace Left Right
e2e_wait_for "şŞçÇğİıÖü" || e2e_finish
row="$(e2e_screen | grep -n "Name" | head -n 1 | cut -d: -f1)"
line="$(e2e_row "$row")"
prefix="${line%%:*}:"
col=$((${#prefix} + 1))
# Every key read: the text without x and y, the cursor after the blank.
field_done() {
  line="$(e2e_row "$row")"; field="${line#*:}"
  [ "${field:0:10}" = "şŞçÇğİıÖü " ] && [ "$(( $(e2e_pane '#{cursor_x}') ))" = "$((col + 9))" ]
}
e2e_wait_true "the field after the last key" field_done
e2e_check "the letters, then the blank of Right" "şŞçÇğİıÖü |" "${field:0:10}|"
e2e_check "typed in light green" "ş fg=85,255,85" "$(e2e_cell "$row" "$col" | cut -d' ' -f1,2)"
e2e_check "the cursor after the blank" "$((col + 9))" "$(( $(e2e_pane '#{cursor_x}') ))"
e2e_keys Escape
e2e_wait_gone "Name" || e2e_finish
e2e_wait_for "Change old one"
e2e_keys M-x
e2e_check "Alt+X: exit status" "0" "$(e2e_wait_exit)"
e2e_finish
