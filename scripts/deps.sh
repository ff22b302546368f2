#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vemko need.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          libasound2-dev libasound2-plugins alsa-utils tmux cups cups-client cups-bsd python3 sox locales
          pkg-config libncurses-dev ncurses-term)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests also run under a Turkish locale (decimal comma, dotless i).
if ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i tr_TR -f UTF-8 tr_TR.UTF-8 || echo "deps: could not make the tr_TR.UTF-8 locale" >&2
fi
