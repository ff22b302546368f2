#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests that try bad input and faults (the fault unit tests, the
# end-to-end fault scripts, the fuzzers) and writes what they report into
# the table of docs/RELIABILITY.md. Each test prints its rows itself as
# "table: WHAT | CASES | RESULT"; a failing test fails this script and
# leaves the table as it was.
# RELIABILITY_BUILD names the build folder with vemko and unit_tests
# (default build); FUZZ=0 skips the fuzzers (their old rows are kept);
# FUZZ_BUILD and FUZZ_SECONDS are passed on to fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${RELIABILITY_BUILD:-build}"
doc=docs/RELIABILITY.md
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

"./$build/tests/unit_tests" --gtest_brief=1 \
  --gtest_filter='FilesWrite.*:KillDuringWrite.*:DiskFaults.*:HostileNames.*:AddBacteriumTest.A*:BrowseListTest.AReport*:LoadingDamagedFiles.Many*:ConsistentRead.*:SharedFolder.*' |
  tee -a "$out"
export VEMKO_BIN="$PWD/$build/vemko" OKUMA_BIN="$PWD/$build/okuma" VEMKO_SOURCE="$PWD" LANG=C.UTF-8
for t in test_kill_during_write test_disk_faults test_terminal_faults test_terminal_types test_one_at_a_time test_about_print test_cli_hostile test_cli_paths test_cli_truncated test_shared_folder; do
  # 77: skipped (not root), which fails nothing.
  (bash "tests/e2e/$t.sh" || [ $? = 77 ]) | tee -a "$out"
done
if [ "${FUZZ:-1}" != 0 ]; then
  bash scripts/fuzz.sh | tee -a "$out"
else
  grep '^| fuzzing ' "$doc" | sed 's/^| /table: /; s/ |$//' >>"$out" || true
fi

rows="$(grep '^table: ' "$out" | sed 's/^table: /| /; s/$/ |/')"
python3 - "$doc" "$rows" <<'PY'
import sys
doc, rows = sys.argv[1], sys.argv[2]
text = open(doc, encoding="utf-8").read()
begin, end = "<!-- table:begin -->\n", "<!-- table:end -->"
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
table = "| What was tried | Cases | Result |\n|---|---|---|\n" + rows + "\n"
open(doc, "w", encoding="utf-8").write(head + begin + table + end + tail)
PY
echo "reliability: table of $doc written ($(grep -c '^table: ' "$out") rows)"
