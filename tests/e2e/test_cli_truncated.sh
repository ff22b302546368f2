#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A database whose "bak.bak" was cut short (2,000 of its bytes kept) is
# never used in silence: check names the bacteria without a profile as a
# finding (--strict exits 1), identify and export warn once, and the
# screens say at the start, in one line, how many there are.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK"
cd "$W" || exit 1
truncate -s 2000 "$D/bak.bak"
warning="warning: $D/bak.bak: no profile for 35 of the 65 bacteria in index, the first record 31 'Escherichia albertii'; they count as knowing no test"

"$VEMKO_BIN" check --data "$D" --strict >check.txt 2>check.err
e2e_check "check --strict: the finding gives 1" 1 "$?"
e2e_check "check: the bacteria without a profile" "Bacteria without a profile in bak.bak: 35
  31 Escherichia albertii
  32 Escherichia coli" "$(grep -A2 '^Bacteria without a profile' check.txt)"
e2e_check "check: in the summary" yes "$(tail -1 check.txt | grep -q ', 35 bacteria without a profile in bak.bak$' && echo yes)"
"$VEMKO_BIN" check --data "$D" --format json >check.json 2>/dev/null
e2e_check "check json: listed and counted" "35 31 35" "$(python3 -c '
import json; d = json.load(open("check.json"))
print(len(d["without_profile"]), d["without_profile"][0]["record"], d["summary"]["without_profile"])')"
printf 'id,Indole\nx,+\n' | "$VEMKO_BIN" identify --data "$D" - >/dev/null 2>identify.err
e2e_check "identify: one warning" "vemko identify: $warning" "$(grep -v 'cut short' identify.err)"
"$VEMKO_BIN" export --data "$D" >/dev/null 2>export.err
e2e_check "export: one warning" "vemko export: $warning" "$(grep -v 'cut short' export.err)"

# The whole file: no word of it.
cp "$VEMKO_SOURCE/data/sample/bak.bak" "$D/bak.bak"
"$VEMKO_BIN" check --data "$D" >check.txt 2>check.err
e2e_check "whole bak.bak: no warning, no such section" "0 " "$(grep -c 'without a profile' check.txt) $(cat check.err)"
truncate -s 2000 "$D/bak.bak"

# The screens: one line at the start.
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_wait_for "no profile for" || e2e_finish
e2e_check "the start says how many have no profile" \
  "bak.bak: no profile for 35 of the 65 bacteria in index; they show no values" "$(e2e_row 25 | sed 's/ *$//')"
# The keys after it leave the screen still: the menu bar on row 1, the
# desktop on row 24, the line on row 25.
bar="$(e2e_row 1)"
e2e_keys M-e
e2e_wait_for " Read " || e2e_finish
e2e_check "after a key: the menu bar stays on row 1" "$bar" "$(e2e_row 1)"
e2e_check "after a key: row 24 is still the desktop" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 24)"
e2e_check "after a key: the line stays on row 25" \
  "bak.bak: no profile for 35 of the 65 bacteria in index; they show no values" "$(e2e_row 25 | sed 's/ *$//')"
e2e_keys Escape
e2e_wait_gone " Read "
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
# A record number given twice in the whole file: a finding, and the start
# counts it (the later record is the one used).
cp "$VEMKO_SOURCE/data/sample/bak.bak" "$D/bak.bak"
printf ' 3 \r\n%s\r\n 3 \r\n%s\r\n' "$(printf '%61s' '')" "$(printf '%61s' '')" >>"$D/bak.bak"
"$VEMKO_BIN" check --data "$D" --strict >check.txt 2>check.err
e2e_check "repeated number: check --strict gives 1" 1 "$?"
e2e_check "repeated number: the finding and its lines" "Record numbers repeated in bak.bak (the last is used): 1
  3: lines 5, 131 and 133" "$(grep -A1 '^Record numbers repeated' check.txt)"
e2e_check "repeated number: in the summary" yes "$(tail -1 check.txt | grep -q ', 1 record number repeated in bak.bak$' && echo yes)"
"$VEMKO_BIN" check --data "$D" --format json >check.json 2>/dev/null
e2e_check "repeated number: json" "[{'record': 3, 'lines': [5, 131, 133]}] 1" "$(python3 -c '
import json; d = json.load(open("check.json"))
print(d["repeated_profiles"], d["summary"]["repeated_profiles"])')"
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_wait_for "repeated" || e2e_finish
e2e_check "the start counts the repeated number" \
  "bak.bak: 1 record number repeated; the last of each is used" "$(e2e_row 25 | sed 's/ *$//')"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
echo "table: bak.bak cut to 2000 of its bytes | 4 (check, identify, export, the screens) | named as a finding (--strict 1), warned once, told at the start"
e2e_finish
