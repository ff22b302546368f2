#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound on, but no ALSA library (a server without libasound2): Vemko starts
# all the same, says so once on the bottom row, plays nothing, and a refused
# key flashes the screen. The library is hidden in a mount namespace of the
# test's own (unshare), so the system keeps it.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
W="$E2E_WORK"
step() { "$@" || { e2e_finish; }; }

lib="$(/sbin/ldconfig -p 2>/dev/null | awk '$1 == "libasound.so.2" {print $NF; exit}')"
[ -n "$lib" ] || e2e_skip "no libasound.so.2 here, nothing to hide"
lib="$(realpath "$lib")"
if ! unshare -r -m sh -c 'mount --bind /dev/null "$1"' sh "$lib" 2>/dev/null; then
  e2e_skip "no mount namespace for this user (unshare -r -m)"
fi
cat >"$W/hidden.sh" <<'EOF'
#!/bin/sh
# Runs a command where the ALSA library reads as an empty file.
lib="$1"; shift
exec unshare -r -m sh -c 'mount --bind /dev/null "$0" && exec "$@"' "$lib" "$@"
EOF
chmod +x "$W/hidden.sh"

OUT="$W/out.bytes"
: >"$OUT"
# VEMKO_SOUND empty: the sound card, as when it is not set.
e2e_start TERM=xterm-256color VEMKO_SOUND= -- "$W/hidden.sh" "$lib" "$VEMKO_BIN"
step e2e_wait_for "eXit to DOS"
e2e_check "the notice, once, on the bottom row" \
  "No sound: the ALSA library libasound.so.2 is not installed" "$(e2e_row 25 | sed 's/ *$//')"
e2e_tmux pipe-pane -t 0 -o "cat >>'$OUT'"
# The menu bar refuses Alt+H with its error signal: a flash, as with sound off.
e2e_keys M-h
e2e_wait_true "a flash for the refused key" grep -aq $'\e\\[?5h' "$OUT"
e2e_check "the refused key flashes" 1 "$(grep -ao $'\e\\[?5h' "$OUT" | wc -l)"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"

# vemko identify, which
# plays nothing, needs no library and says nothing of it.
out="$(printf 'id,Indole\nx,+\n' | "$W/hidden.sh" "$lib" "$VEMKO_BIN" identify --data "$E2E_DATA" - 2>&1)"
e2e_check "identify without the library: status" 0 "$?"
e2e_check "identify without the library: no word of sound" no "$(grep -qi 'sound\|alsa' <<<"$out" && echo yes || echo no)"
e2e_finish
