#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An output that cannot be written (a full disk: /dev/full) is a failure:
# every command that writes ends with status 2 and one line on standard
# error that says so, never status 0 with the text lost.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK"
cd "$W" || exit 1
printf 'id,Indole\nx,+\n' >sample.csv

# The command line, after "vemko"; its output goes to /dev/full.
while IFS= read -r line; do
  [ -z "$line" ] && continue
  read -ra args <<<"$line"
  "$VEMKO_BIN" "${args[@]}" >/dev/full 2>err.txt </dev/null
  status=$?
  e2e_check "$line > /dev/full: status" 2 "$status"
  e2e_check "$line > /dev/full: one line on standard error" "1 yes" \
    "$(wc -l <err.txt) $(grep -q 'cannot write the .*: No space left on device' err.txt && echo yes || echo no)"
done <<CASES
--help
-h
--version
help
help identify
identify --help
check --help
export --help
import --help
init --help
identify --data $D sample.csv
identify --data $D --format csv sample.csv
identify --data $D --format json sample.csv
identify --data $D --format record sample.csv
check --data $D
check --data $D --format json
export --data $D
CASES
"$VEMKO_BIN" export --data "$D" --output /dev/full 2>err.txt
e2e_check "export --output /dev/full: status" 2 "$?"
e2e_check "export --output /dev/full: one line" 1 "$(wc -l <err.txt)"
e2e_finish
