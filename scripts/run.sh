#!/usr/bin/env bash
# Installs, builds and starts Vemko on a copy of the bundled sample database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
work="${VEMKO_WORK:-$HOME/vemko-data}"
if [ ! -d "$work" ]; then
  mkdir -p "$work"
  cp -r data/sample/. "$work/"
  rm -f "$work/README.md"
fi
exec ./build/vemko --data "$work"
