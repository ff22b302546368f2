#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The identification record on the sample database: a typical Escherichia
# coli in the grid, F3, then P through a print command of the test's own
# (VEMKO_PRINT) and S into "127.REC" (the sample saved as protocol 127 on
# the way), twice, nothing overwritten; each a journal line. Then the same
# record from `vemko identify --format record`, and records of a CSV apart
# by form feeds.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init

step() { "$@" || { e2e_finish; }; }
count() { grep -c -- "$1" "$2" 2>/dev/null || true; }

# Each job is kept as printed-N.txt, N counting from 1.
cat >"$E2E_WORK/print" <<SH
#!/bin/sh
n=\$(ls "$E2E_WORK" | grep -c '^printed-')
cp "\$1" "$E2E_WORK/printed-\$((n + 1)).txt"
SH
chmod +x "$E2E_WORK/print"
printf 'Merkez Laboratuvar\xc4\xb1\r\n\xc4\xb0zmir\r\n' >"$E2E_DATA/lab.txt"

e2e_start_vemko "VEMKO_PRINT=$E2E_WORK/print"
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable(±)"
e2e_results 1:+ 2:- 3:- 5:- 6:- 8:+ 9:- 12:+ 14:+ 15:- 16:- 41:+
step e2e_wait_for "Lactose, acid      +"
e2e_keys F3
step e2e_wait_for "any other key back"

# P: printed, the window stays, one line says so.
e2e_text p
step e2e_wait_for "Record printed (the sample is not saved)"
e2e_check "P: the window stays" 1 "$(e2e_screen | grep -c 'Probabilistic identification')"
step e2e_wait_true "the first job" test -s "$E2E_WORK/printed-1.txt"
job="$E2E_WORK/printed-1.txt"
e2e_check "P: the lab's lines on top" "Merkez Laboratuvarı|İzmir||Identification record" "$(head -4 "$job" | paste -sd '|')"
e2e_check "P: not saved" 1 "$(count '^Sample:     not saved$' "$job")"
e2e_check "P: the best by W" "   1. Escherichia coli" "$(grep -A1 '^Best by Willcox score' "$job" | tail -1 | cut -c1-22)"
e2e_check "P: the lines to sign" "Read by: ____   Date: ____||Checked by: ____" "$(tail -3 "$job" | paste -sd '|')"
e2e_check "P: no line wider than 80" 0 "$(awk 'length($0) > 80' "$job" | wc -l)"

# S: the number first, as the grid's save asks it; the protocol is saved too.
e2e_text s
step e2e_wait_for "Input a protocol number"
e2e_text 127
e2e_keys Enter
step e2e_wait_for "Protocol 127 saved; record added to 127.REC"
e2e_check "S: the protocol is the sample" 1 "$([ -s "$E2E_DATA/127.HST" ] && echo 1 || echo 0)"
cp "$E2E_DATA/127.REC" "$E2E_WORK/first.REC"
e2e_check "S: one record" 1 "$(count '^Identification record$' "$E2E_DATA/127.REC")"
e2e_check "S: its sample" 1 "$(count '^Sample:     127$' "$E2E_DATA/127.REC")"

# S again: no question, the next record after a form feed, the first kept.
e2e_text S
step e2e_wait_for "Record added to 127.REC"
e2e_check "S twice: two records" 2 "$(count '^Identification record$' "$E2E_DATA/127.REC")"
e2e_check "S twice: a form feed between" 1 "$(count $'^\f$' "$E2E_DATA/127.REC")"
size=$(stat -c %s "$E2E_WORK/first.REC")
e2e_check "S twice: the first record unchanged" yes \
  "$(cmp -s -n "$size" "$E2E_WORK/first.REC" "$E2E_DATA/127.REC" && echo yes || echo no)"

e2e_text P
step e2e_wait_for "Record of protocol 127 printed"
step e2e_wait_true "the second job" test -s "$E2E_WORK/printed-2.txt"
e2e_check "P of a saved sample" 1 "$(count '^Sample:     127$' "$E2E_WORK/printed-2.txt")"
e2e_check "journal: a line a record" "	record	127		saved to 127.REC|	record	127		saved to 127.REC|	record	127		printed|	record			printed" \
  "$(grep -o $'\trecord\t.*' "$E2E_DATA/journal.txt" | sort -r | paste -sd '|')"
e2e_keys x
step e2e_wait_gone "Probabilistic identification"
e2e_tmux kill-server

# The tool gives the same record of the protocol, but for when it was made
# and the sample's name.
without() { grep -v -e '^Date:' -e '^Sample:'; }
"$VEMKO_BIN" identify --data "$E2E_DATA" --format record "$E2E_DATA/127.HST" >"$E2E_WORK/tool.txt"
e2e_check "identify --format record: exit status" 0 "$?"
e2e_check "identify --format record: the sample is the file" 1 "$(count '^Sample:     127.HST$' "$E2E_WORK/tool.txt")"
e2e_check_text "identify --format record: the window's record" \
  "$(awk 'BEGIN { RS = "\f\n" } NR == 2' "$E2E_DATA/127.REC" | without)" "$(without <"$E2E_WORK/tool.txt")"

# Several samples: a form feed between two records; a refused row has none.
printf 'id,Indole,Citrate\none,+,-\nbad,x,\ntwo,-,+\n' >"$E2E_WORK/samples.csv"
"$VEMKO_BIN" identify --data "$E2E_DATA" --format record "$E2E_WORK/samples.csv" >"$E2E_WORK/csv.txt" 2>"$E2E_WORK/csv.err"
e2e_check "records of a CSV: exit status with a refused row" 1 "$?"
e2e_check "records of a CSV: the samples" "Sample:     one|Sample:     two" "$(grep '^Sample:' "$E2E_WORK/csv.txt" | paste -sd '|')"
e2e_check "records of a CSV: one form feed" 1 "$(count $'^\f$' "$E2E_WORK/csv.txt")"
e2e_check "records of a CSV: the refused row told" 1 "$(count 'bad\|:3:' "$E2E_WORK/csv.err")"

e2e_finish
