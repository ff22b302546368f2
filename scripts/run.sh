#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need, builds a Release Vemko in
# build-release, and starts it on a copy of the bundled sample database
# (VEMKO_WORK, default ~/vemko-data, made with vemko init on the first start).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMKO_TESTS=OFF -DVEMKO_BENCH=OFF
cmake --build build-release --target vemko okuma
work="${VEMKO_WORK:-$HOME/vemko-data}"
[ -d "$work" ] || ./build-release/vemko init "$work"
exec ./build-release/vemko --data "$work"
