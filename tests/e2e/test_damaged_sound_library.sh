#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound on, and a libasound.so.2 cut short (a failed copy, a full disk)
# first on the library path: mapped, it would fault past its end. Vemko
# takes it for missing: it starts, says so on the bottom row, and ends well.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
W="$E2E_WORK"

grep -qa 'libasound\.so\.2' "$VEMKO_BIN" || e2e_skip "vemko was built without ALSA"
lib="$(/sbin/ldconfig -p 2>/dev/null | awk '$1 == "libasound.so.2" {print $NF; exit}')"
[ -n "$lib" ] || e2e_skip "no libasound.so.2 here to cut short"
mkdir "$W/libs"
head -c "$(($(stat -L -c %s "$lib") / 2))" "$lib" >"$W/libs/libasound.so.2"

e2e_start TERM=xterm-256color VEMKO_SOUND= LD_LIBRARY_PATH="$W/libs" -- "$VEMKO_BIN"
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_check "the notice on the bottom row" \
  "No sound: the ALSA library libasound.so.2 is not installed" "$(e2e_row 25 | sed 's/ *$//')"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
