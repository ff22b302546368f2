#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 20) on a copy of its seed corpus. Fails on any
# finding; the input that found it is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVEMKO_FUZZ=ON >/dev/null
cmake --build build-fuzz
mkdir -p build-fuzz/findings build-fuzz/work
pids=(); names=()
jobs_max="$(nproc)"
status=0
run_one() {
  # Absolute paths: the targets change into a data directory of their own.
  local target="$1" bin="$PWD/build-fuzz/tests/fuzz/$1"
  local corpus="$PWD/build-fuzz/work/$target"
  rm -rf "$corpus"; mkdir -p "$corpus"
  [ -d "tests/fuzz/corpus/$target" ] && cp -r "tests/fuzz/corpus/$target/." "$corpus/"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$PWD/build-fuzz/findings/$target-" "$corpus" >"build-fuzz/work/$target.log" 2>&1; then
    echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/work/$target.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz $target: FINDING"; tail -n 40 "build-fuzz/work/$target.log"; return 1
  fi
}
for bin in build-fuzz/tests/fuzz/*_fuzz; do
  target="$(basename "$bin")"
  run_one "$target" & pids+=($!)
  if [ "${#pids[@]}" -ge "$jobs_max" ]; then
    wait "${pids[0]}" || status=1; pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
if [ "$status" -eq 0 ]; then echo "fuzz: all targets ran without a finding"; fi
exit "$status"
