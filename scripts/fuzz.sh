#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 20; FUZZ_JOBS at once, default the number of
# cores) on a copy of its seed corpus. Fails on any finding; the input that
# found it is left in the build folder's findings/. Copied into
# tests/fuzz/corpus/<target>/, it is replayed by ctest from then on.
# FUZZ_BUILD names the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
build="${FUZZ_BUILD:-build-fuzz}"
jobs_max="${FUZZ_JOBS:-$(nproc)}"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVEMKO_FUZZ=ON >/dev/null
cmake --build "$build" -- -j "$jobs_max"
mkdir -p "$build/findings" "$build/work"
pids=(); names=()
status=0
run_one() {
  # Absolute paths: the targets change into a data directory of their own.
  local target="$1" bin="$PWD/$build/tests/fuzz/$1"
  local corpus="$PWD/$build/work/$target" log="$PWD/$build/work/$target.log"
  local seeds=0
  rm -rf "$corpus"; mkdir -p "$corpus"
  if [ -d "tests/fuzz/corpus/$target" ]; then
    cp -r "tests/fuzz/corpus/$target/." "$corpus/"
    seeds="$(find "tests/fuzz/corpus/$target" -type f | wc -l)"
  fi
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$PWD/$build/findings/$target-" "$corpus" >"$log" 2>&1; then
    local runs
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')"
    echo "fuzz $target: $runs runs, no finding"
    echo "table: fuzzing $target, ${seconds} s | $seeds seeds, $runs inputs | no finding"
  else
    echo "fuzz $target: FINDING"; tail -n 40 "$log"
    echo "table: fuzzing $target, ${seconds} s | $seeds seeds | FINDING"
    return 1
  fi
}
for bin in "$build"/tests/fuzz/*_fuzz; do
  target="$(basename "$bin")"
  run_one "$target" & pids+=($!)
  if [ "${#pids[@]}" -ge "$jobs_max" ]; then
    wait "${pids[0]}" || status=1; pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
if [ "$status" -eq 0 ]; then echo "fuzz: all targets ran without a finding"; fi
exit "$status"
