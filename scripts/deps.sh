#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Vemko needs, by purpose:
#   run    building and running it (the default build, the screens, sound,
#          printing, the database hash through libcrypto)
#   test   all of that, and the test tool chain (clang with its sanitizer
#          runtime, GoogleTest, Google Benchmark, tmux, CUPS, sox, the
#          locales, groff and man-db, dpkg-dev, debhelper, lintian,
#          licensecheck and diffoscope for the package, less for a
#          benchmark, GNU parallel, python3-jsonschema and python3-hl7 for
#          the identify tests, and the npm package fhir, a FHIR R4
#          validator, with Debian's nodejs and npm where node is missing;
#          strace and util-linux's setpriv for the shared folder's tests)
# Without a purpose: test.
set -euo pipefail
purpose="${1:-test}"
RUN=(cmake ninja-build g++ pkg-config libasound2-dev libncurses-dev libssl-dev ncurses-term cups-client)
TEST=(clang libgtest-dev libgmock-dev libbenchmark-dev libasound2-plugins alsa-utils tmux cups cups-bsd
      python3 sox locales groff-base man-db dpkg-dev debhelper binutils less lintian licensecheck
      diffoscope-minimal parallel python3-jsonschema python3-hl7 strace util-linux)
case "$purpose" in
  run) PACKAGES=("${RUN[@]}") ;;
  test) PACKAGES=("${RUN[@]}" "${TEST[@]}") ;;
  *) echo "usage: bash scripts/deps.sh [run|test]" >&2; exit 2 ;;
esac

SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
updated=no
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$updated" = no ]; then $SUDO apt-get update -qq; updated=yes; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing "${PACKAGES[@]}"
[ "$purpose" = test ] || exit 0

# The sanitizer runtime of the clang that is installed, whichever it is.
major="$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
runtime=""
if [ -n "$major" ]; then
  runtime="$(apt-cache search --names-only '^libclang-rt-[0-9]+-dev$' 2>/dev/null | awk '{print $1}' |
             grep -x "libclang-rt-$major-dev" || true)"
fi
if [ -n "$runtime" ]; then
  install_missing "$runtime"
else
  echo "deps: no libclang-rt-${major:-?}-dev for clang ${major:-(none)}; the sanitizer builds may not link" >&2
fi

# The FHIR validator of the identify tests, in a folder of its own; left
# as it is when there, and a warning (the tests then skip it) when the npm
# registry cannot be reached.
FHIR_MODULES=/usr/local/lib/vemko-test
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || install_missing nodejs npm
if ! node -e "require('$FHIR_MODULES/node_modules/fhir')" >/dev/null 2>&1; then
  $SUDO mkdir -p "$FHIR_MODULES"
  $SUDO npm install --prefix "$FHIR_MODULES" --no-audit --no-fund --no-save --loglevel=error fhir@4 >/dev/null ||
    echo "deps: could not install the npm package fhir into $FHIR_MODULES; the FHIR checks are skipped" >&2
fi

# The tests also run under a Turkish locale (decimal comma, dotless i).
if ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
  $SUDO localedef -i tr_TR -f UTF-8 tr_TR.UTF-8 || echo "deps: could not make the tr_TR.UTF-8 locale" >&2
fi
