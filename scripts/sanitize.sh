#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the unit tests and the replays of the fuzz corpora with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them; any report
# fails. SANITIZE_BUILD names the build folder (default build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SANITIZE_BUILD:-build-asan}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEMKO_SANITIZE=ON >/dev/null
cmake --build "$build" --target unit_tests fuzz_replays
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"./$build/tests/unit_tests" --gtest_brief=1
ctest --test-dir "$build" -L fuzz_replay --output-on-failure
