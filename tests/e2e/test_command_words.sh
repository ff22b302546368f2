#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the programs say outside the screens, where a script or a shell reads
# it: the start command that init names (the built binary's path when that
# is not what "vemko" runs), okuma into a pipe (LF line ends, nothing past
# the DOS end mark), and --help and the man page on NO_COLOR.
source "$VEMKO_SOURCE/tests/e2e/lib.sh"
e2e_init
W="$E2E_WORK"

# --- init: the command that starts Vemko on the new database ---
out="$(cd / && env PATH=/usr/bin:/bin "$VEMKO_BIN" init "$W/built" 2>&1)"
e2e_check "init from a build tree: the binary's own path" "  $VEMKO_BIN --data $W/built" "$(tail -n 1 <<<"$out")"
mkdir "$W/bin" && ln -s "$VEMKO_BIN" "$W/bin/vemko"
out="$(cd / && env PATH="$W/bin:/usr/bin:/bin" vemko init "$W/onpath" 2>&1)"
e2e_check "init where vemko is on PATH: the name" "  vemko --data $W/onpath" "$(tail -n 1 <<<"$out")"
# Another vemko on PATH is not the one that made the database.
printf '#!/bin/sh\n' >"$W/bin/other" && chmod +x "$W/bin/other" && rm "$W/bin/vemko" && mv "$W/bin/other" "$W/bin/vemko"
out="$(cd / && env PATH="$W/bin:/usr/bin:/bin" "$VEMKO_BIN" init "$W/elsewhere" 2>&1)"
e2e_check "init with another vemko on PATH: the binary's own path" "  $VEMKO_BIN --data $W/elsewhere" "$(tail -n 1 <<<"$out")"

# --- okuma into a pipe ---
printf 'Ba\x9fl\x8dk\r\nsecond\r\n\r\nlast\x1aafter the mark\r\n' >"$W/text.txt"
e2e_check "okuma | od: UTF-8, LF line ends, up to the end mark" \
  "$(printf 'Başlık\nsecond\n\nlast' | od -An -c)" "$("$OKUMA_BIN" "$W/text.txt" | od -An -c)"
e2e_check "okuma </dev/null: the same" "$(printf 'Başlık\nsecond\n\nlast' | od -An -c)" \
  "$("$OKUMA_BIN" "$W/text.txt" </dev/null | od -An -c)"
e2e_check "okuma --help says so" yes \
  "$(grep -q 'UTF-8 with LF line ends' <<<"$("$OKUMA_BIN" --help)" && echo yes || echo no)"

# --- NO_COLOR: the one rule, in both places ---
help="$("$VEMKO_BIN" --help)"
e2e_check "--help: NO_COLOR set and not empty" yes \
  "$(grep -q '^  NO_COLOR *set and not empty:' <<<"$help" && echo yes || echo no)"
e2e_check "vemko.1: NO_COLOR set and not empty" yes \
  "$(grep -A1 '^\.B NO_COLOR$' "$VEMKO_SOURCE/man/vemko.1" | grep -q '^Set and not empty:' && echo yes || echo no)"
# And the program keeps to it: an empty NO_COLOR leaves the colours on.
for value in "" 1; do
  e2e_start_vemko NO_COLOR="$value"
  e2e_wait_for "eXit to DOS"
  case "$value" in
    "") e2e_check "NO_COLOR empty: colours" "bg=170,170,170" "$(e2e_cell 1 5 | grep -o 'bg=[0-9,]*')" ;;
    *) e2e_check "NO_COLOR=1: no colours" "" "$(e2e_cell 1 5 | grep -o 'bg=170,170,170')" ;;
  esac
  e2e_keys M-x
  e2e_wait_exit >/dev/null
done
e2e_finish
