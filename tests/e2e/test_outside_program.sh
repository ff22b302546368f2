#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# vemko hands the terminal to outside programs and takes it back: the
# viewer okuma from the encyclopedia (the screen comes back as it was), and
# the editor chain with VEMKO_EDITOR (UTF-8 copy, code page 857 back, an
# unchanged text byte for byte the same, a new file created).
source "$(dirname "$0")/lib.sh"
e2e_init

# --- the viewer from Encyclopedia > Read ---
e2e_start_vemko
e2e_wait_for "eXit to DOS"
e2e_keys M-e
e2e_wait_for " Read "
e2e_keys Enter
e2e_wait_for "Acinetobacter beijerinckii"
# The list is whole once its first entry is highlighted (black on green).
e2e_wait_cell 4 17 "  fg=0,0,0 bg=0,170,0"  # the blank before the name
before="$(e2e_tmux capture-pane -p -e -t 0)"
e2e_keys Enter
e2e_wait_for "Lines 1-5 of 5"
e2e_check "viewer shows the encyclopedia file" "Acinetobacter beijerinckii" "$(e2e_row 2)"
e2e_check "viewer names the file" " 1.bak" "$(e2e_row 25 | cut -c1-6)"
e2e_keys q
e2e_wait_gone "Lines 1-5 of 5"
e2e_wait_for "Acinetobacter beijerinckii"
e2e_wait_true "the screen as before the viewer" eval '[ "$(e2e_tmux capture-pane -p -e -t 0)" = "$before" ]'
e2e_check_text "screen after the viewer as before it" "$before" "$(e2e_tmux capture-pane -p -e -t 0)"
e2e_check "cursor hidden again" "0" "$(e2e_pane '#{cursor_flag}')"
e2e_keys Escape
e2e_wait_gone "Acinetobacter"
e2e_keys M-x
e2e_check "exit status after the viewer" "0" "$(e2e_wait_exit)"

# Ctrl+C in the viewer ends the viewer only, under a shell as a user runs
# it: vemko gets the terminal back and goes on.
e2e_tmux kill-server
e2e_start PS1='$ ' VEMKO_SOUND=off -- bash --norc --noprofile -i
e2e_wait_for '$'
e2e_text "\"$VEMKO_BIN\""
e2e_keys Enter
e2e_wait_for "eXit to DOS"
e2e_keys M-e
e2e_wait_for " Read "
e2e_keys Enter
e2e_wait_for "Acinetobacter beijerinckii"
e2e_keys Enter
e2e_wait_for "Lines 1-5 of 5"
e2e_keys C-c
e2e_wait_gone "Lines 1-5 of 5"
e2e_wait_for "Acinetobacter beijerinckii"
e2e_wait_cell 4 17 "  fg=0,0,0 bg=0,170,0"  # the blank before the name
e2e_check "Ctrl+C in the viewer: back in the list" "yes" "$(e2e_screen | grep -q '║ Acinetobacter beijerinckii' && echo yes || echo no)"
e2e_check "Ctrl+C in the viewer: alternate screen again" "1" "$(e2e_pane '#{alternate_on}')"
e2e_keys Escape
e2e_wait_gone "Acinetobacter"
e2e_keys M-x
e2e_wait_for '$'
e2e_text 'echo "ended $?"'
e2e_keys Enter
e2e_wait_for "ended 0"

# --- the editor chain ---
cat >"$E2E_WORK/edit.sh" <<'ED'
#!/bin/sh
# A scripted editor: what it does is in edit.mode; the file is the last argument.
for f; do :; done
w="$(dirname "$0")"
stty -g >"$w/stty.editor"
cp "$f" "$w/editor.saw" 2>/dev/null || echo "<none>" >"$w/editor.saw"
case "$(cat "$w/edit.mode")" in
  append) printf 'Ek sat\304\261r: \305\237i\305\237e \303\207AY\r\n' >>"$f" ;;
  same) cat "$f" >"$f.new" && mv "$f.new" "$f" ;;
  create) printf 'Yeni kay\304\261t\r\n' >"$f" ;;
  keys)  # leaves without reading what was typed meanwhile
    touch "$w/editor.running"
    python3 -c 'import select, sys; select.select([sys.stdin], [], [], 10)' ;;
esac
ED
chmod +x "$E2E_WORK/edit.sh"
cp "$E2E_DATA/1.bak" "$E2E_WORK/1.bak.orig"
rm -f "$E2E_DATA/2.bak"

# Encyclopedia > Edit on the N-th name (0-based) of the list, then wait for
# the restart that follows the editor.
edit_entry() {
  echo "$1" >"$E2E_WORK/edit.mode"
  rm -f "$E2E_WORK/stty.editor"
  e2e_keys M-e
  e2e_wait_for " Edit "
  e2e_keys Down Enter
  e2e_wait_for "Acinetobacter beijerinckii"
  local i
  for ((i = 0; i < $2; i++)); do e2e_keys Down; done
  e2e_keys Enter
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -f "$E2E_WORK/stty.editor" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  e2e_wait_gone "Acinetobacter"
  e2e_wait_for "eXit to DOS"
}

e2e_tmux kill-server
e2e_start_vemko "VEMKO_EDITOR=$E2E_WORK/edit.sh"
e2e_wait_for "eXit to DOS"

edit_entry append 0
e2e_check "editor had the terminal in its normal mode" "$(cat "$E2E_WORK/stty.before")" "$(cat "$E2E_WORK/stty.editor" 2>/dev/null)"
# The sample text is plain ASCII with stray CRs: its UTF-8 copy is the same bytes.
e2e_check "editor got the text" "same" "$(cmp -s "$E2E_WORK/1.bak.orig" "$E2E_WORK/editor.saw" && echo same || echo differs)"
expected="$E2E_WORK/1.bak.expected"
{ cat "$E2E_WORK/1.bak.orig"; printf 'Ek sat\215r: \237i\237e \200AY\r\n'; } >"$expected"
e2e_check "edited text back in code page 857, the rest byte for byte" "same" "$(cmp -s "$expected" "$E2E_DATA/1.bak" && echo same || echo differs)"
e2e_check "desktop after the editor: no pull-down open" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 3)"

edit_entry same 0
e2e_check "saved without change: byte for byte the same" "same" "$(cmp -s "$expected" "$E2E_DATA/1.bak" && echo same || echo differs)"

edit_entry create 1
e2e_check "editor started on a missing file" "<none>" "$(cat "$E2E_WORK/editor.saw")"
e2e_check "new file written in code page 857" "$(printf 'Yeni kay\215t\r\n' | od -An -tx1)" "$(cat "$E2E_DATA"/2.[bB][aA][kK] 2>/dev/null | od -An -tx1)"

# Keys typed while the editor runs and left unread are dropped: this Alt+X
# must not end vemko after the editor.
echo keys >"$E2E_WORK/edit.mode"
e2e_keys M-e
e2e_wait_for " Edit "
e2e_keys Down Enter
e2e_wait_for "Acinetobacter beijerinckii"
e2e_keys Enter
deadline=$((SECONDS + E2E_TIMEOUT))
until [ -f "$E2E_WORK/editor.running" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
e2e_keys M-x Enter
e2e_wait_gone "Acinetobacter"
e2e_wait_for "eXit to DOS"
e2e_wait_true "the desktop after the restart" eval '[ "$(e2e_row 3)" = "$(printf "░%.0s" $(seq 80))" ]'
e2e_check "keys left by the editor dropped: desktop shown" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 3)"
# A key typed now is read: the Alt+X before it was dropped, not pending.
e2e_keys M-e
e2e_wait_for " Read "
e2e_check "keys left by the editor dropped: vemko still runs" "yes" "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"

e2e_keys M-x
e2e_check "exit status after the editor" "0" "$(e2e_wait_exit)"
e2e_finish
