#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Database upkeep in a real terminal: add a bacterium, read its text in
# okuma, edit it, give it percentages and write them, see them after a new
# start and identify a sample that matches it.
source "$(dirname "$0")/lib.sh"
e2e_init

# The editor: appends one line to the file it is given.
cat >"$E2E_WORK/editor.sh" <<'EOF'
#!/bin/sh
printf 'Edited in the test.\n' >>"$1"
EOF
chmod +x "$E2E_WORK/editor.sh"

# Stops at the first step that did not come.
step() { "$@" || e2e_finish; }
# A lone ESC is Esc only after a short pause: every Esc is followed by a
# wait for what it shows before the next key.
esc() { e2e_keys Escape; }
bytes() { od -An -c "$1"; }
check_bytes() { e2e_check_text "$1" "$(bytes "$2")" "$(bytes "$3")"; }

NAME="Aaa testbacter"
D="$E2E_DATA"
cp "$D/index" "$E2E_WORK/index.before"
cp "$D/bak.bak" "$E2E_WORK/bak.before"
NEXT=$(($(grep -c '' "$D/index") / 2 + 1))
BLANKS="$(printf '%61s' '')"

# Two runs one after the other: the second sees what the first wrote.
e2e_start VEMKO_EDITOR="$E2E_WORK/editor.sh" -- \
  sh -c "$VEMKO_BIN; touch $E2E_WORK/first.ended; exec $VEMKO_BIN"
step e2e_wait_for "eXit to DOS"

# --- Add new one: three files, their bytes ---
e2e_keys M-u
step e2e_wait_for "Add new one"
e2e_keys Enter
step e2e_wait_for "Name      :"
e2e_text "$NAME"
e2e_keys Enter
step e2e_wait_for "Saved Ok!"
e2e_keys x
step e2e_wait_gone "Saved Ok!"

{ cat "$E2E_WORK/index.before"; printf '\r\n %d \r\n %s' "$NEXT" "$NAME"; } >"$E2E_WORK/index.want"
check_bytes "index after adding" "$E2E_WORK/index.want" "$D/index"
{ cat "$E2E_WORK/bak.before"; printf ' %d \r\n%s\r\n' "$NEXT" "$BLANKS"; } >"$E2E_WORK/bak.want"
check_bytes "bak.bak after adding" "$E2E_WORK/bak.want" "$D/bak.bak"
printf '\r\r\r\r\r\r\n%s\r\n This is a user file for certain encyclopedic informations of %s\r\nNo data has been introduced.\r\nIn this file, all modifications can be made by any ASCII editor program...!\r\n' \
  "$NAME" "$NAME" >"$E2E_WORK/text.want"
check_bytes "encyclopedia file" "$E2E_WORK/text.want" "$D/$NEXT.bak"

# --- The same name again, or a part of another: refused, then a restart ---
e2e_keys Enter
step e2e_wait_for "Name      :"
e2e_text "testbac"
e2e_keys Enter
step e2e_wait_for "CAUTION: NAME ALREADY EXIST"
e2e_check "caution at row 25, column 24" "CAUTION" "$(e2e_row 25 | cut -c24-30)"
e2e_keys x
step e2e_wait_gone "CAUTION: NAME ALREADY EXIST"
check_bytes "index after the duplicate" "$E2E_WORK/index.want" "$D/index"
check_bytes "bak.bak after the duplicate" "$E2E_WORK/bak.want" "$D/bak.bak"

# --- Encyclopedia > Read: the new name sorts first; okuma shows its text ---
step e2e_wait_for "eXit to DOS"
e2e_keys M-e
step e2e_wait_for " Read "
e2e_keys Enter
step e2e_wait_for "$NAME"
e2e_check "list starts with the new name" 1 "$(e2e_row 4 | grep -cF "$NAME")"
e2e_keys Enter
step e2e_wait_for "No data has been introduced."
e2e_keys q
step e2e_wait_gone "No data has been introduced."
step e2e_wait_for "$NAME"
e2e_check "scr.scr gone after reading" no "$([ -e "$D/scr.scr" ] && echo yes || echo no)"
esc
step e2e_wait_gone "$NAME"

# --- Encyclopedia > Edit (the pull-down is open again), then the restart ---
e2e_keys Down Enter
step e2e_wait_for "$NAME"
e2e_keys Enter
step e2e_wait_gone "$NAME"
{ cat "$E2E_WORK/text.want"; printf 'Edited in the test.\r\n'; } >"$E2E_WORK/edited.want"
check_bytes "encyclopedia file after editing" "$E2E_WORK/edited.want" "$D/$NEXT.bak"
e2e_check "file.tmp gone after editing" no "$([ -e "$D/file.tmp" ] && echo yes || echo no)"

# --- Change old one: test 1 at 100%, test 2 at 0%, Write ---
step e2e_wait_for "eXit to DOS"
e2e_keys M-u
step e2e_wait_for "Change old one"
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
step e2e_wait_gone "$NAME ($NEXT)"

# Test 1 is the last character of a profile: code 200; test 2 code 100 ("d").
{ cat "$E2E_WORK/bak.before"; printf ' %d \r\n%59sd\310\r\n' "$NEXT" ''; } >"$E2E_WORK/bak.written"
check_bytes "bak.bak after Write" "$E2E_WORK/bak.written" "$D/bak.bak"
for f in temp sil scr.scr; do
  e2e_check "$f gone after Write" no "$([ -e "$D/$f" ] && echo yes || echo no)"
done

# --- A new start: the grid shows the stored percentage; Quit writes nothing ---
e2e_keys M-x
deadline=$((SECONDS + E2E_TIMEOUT))
until [ -e "$E2E_WORK/first.ended" ]; do
  [ $SECONDS -lt $deadline ] || { echo "FAIL: the first run did not end"; exit 1; }
  sleep 0.05
done
step e2e_wait_for "eXit to DOS"
e2e_keys M-u
step e2e_wait_for "Change old one"
e2e_keys Down Enter
step e2e_wait_for "$NAME"
e2e_keys Enter
step e2e_wait_for "$NAME ($NEXT)"
e2e_check "grid border shows test 1 at 100%" 1 "$(e2e_row 3 | grep -c ' 100 ')"
esc
step e2e_wait_for "Continue"
e2e_keys q
step e2e_wait_gone "$NAME ($NEXT)"
check_bytes "bak.bak after Quit" "$E2E_WORK/bak.written" "$D/bak.bak"

# --- Identification: + on test 1, - on test 2 finds the new bacterium ---
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "+ Positive"
e2e_keys + Down -
e2e_keys Enter
step e2e_wait_for "% $NAME"
esc
step e2e_wait_for "Do you want to save"
e2e_keys n
step e2e_wait_gone "Do you want to save"

# --- Read on a text that is gone: the message, then a restart ---
SECOND=$(tr -d '\r' <"$D/index" | grep -n -x ' Acinetobacter beijerinckii' | cut -d: -f1)
SECOND=$((SECOND / 2))
mv "$D/$SECOND.bak" "$E2E_WORK/second.bak"
e2e_keys M-e
step e2e_wait_for " Read "
e2e_keys Enter
step e2e_wait_for "$NAME"
e2e_keys Down Enter
step e2e_wait_for "File not found : "
e2e_check "not-found message" "File not found : Acinetobacter beijerinckii, ($SECOND.BAK)" \
  "$(e2e_row 25 | cut -c5- | sed 's/ *$//')"
e2e_keys x
step e2e_wait_gone "File not found : "
mv "$E2E_WORK/second.bak" "$D/$SECOND.bak"
step e2e_wait_for "eXit to DOS"
e2e_check "index unchanged at the end" "$(bytes "$E2E_WORK/index.want")" "$(bytes "$D/index")"

e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
