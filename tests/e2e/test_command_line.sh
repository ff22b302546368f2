#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# vemko without its screens: --version and --help (every command and
# variable it names is in the man page, and the man pages format without a
# warning), the start where there is no database, and vemko init.
source "$(dirname "$0")/lib.sh"
e2e_init
W="$E2E_WORK"
MAN="$VEMKO_SOURCE/man"

version="$(sed -n 's/^project(vemko VERSION \([0-9.]*\).*/\1/p' "$VEMKO_SOURCE/CMakeLists.txt")"
e2e_check "--version" "vemko $version" "$("$VEMKO_BIN" --version | head -n 1)"
e2e_check "--version names the licence" "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>." "$("$VEMKO_BIN" --version | sed -n 2p)"

help="$("$VEMKO_BIN" --help)"
e2e_check "--help: status" 0 "$?"
# Lines "  NAME ..." of one section of the help, up to the next blank line.
section() { printf '%s\n' "$help" | sed -n "/^$1/,/^\$/p" | sed -n "s/^  \\($2\\)\\( .*\\)\\?\$/\\1/p"; }
commands="$(section 'Commands' '[a-z]*')"
variables="$(section 'Environment' '[A-Z_]*')"
e2e_check "--help names the commands" "identify check export import init" "$(echo $commands)"
e2e_check "--help names VEMKO_VIEWER among the variables" yes "$(grep -qx VEMKO_VIEWER <<<"$variables" && echo yes)"
for word in $commands $variables; do
  e2e_check "vemko.1 has $word" yes "$(grep -q "^\.[BT].*\\b$word\\b\\|^\\.B $word" "$MAN/vemko.1" && echo yes || echo no)"
done
# Every help text fits an 80-column terminal.
for command in "" identify check export import init; do
  e2e_check "vemko $command --help: no line past 80 columns" "" \
    "$("$VEMKO_BIN" $command --help | awk 'length($0) > 80')"
done
e2e_check "okuma --help: no line past 80 columns" "" "$("$OKUMA_BIN" --help | awk 'length($0) > 80')"
for section_name in KEYS ENVIRONMENT FILES "\"EXIT STATUS\""; do
  e2e_check "vemko.1 has the section $section_name" yes "$(grep -q "^\.SH $section_name" "$MAN/vemko.1" && echo yes || echo no)"
done
if command -v groff >/dev/null; then
  for page in vemko.1 okuma.1; do
    out="$(groff -man -Tutf8 -ww -z "$MAN/$page" 2>&1)"
    e2e_check "$page formats without a warning" "0:" "$?:$out"
  done
else
  echo "FAIL: groff is missing (bash scripts/deps.sh test installs it)"; E2E_FAILURES=$((E2E_FAILURES + 1))
fi

# --- no database here ---
mkdir "$W/empty" "$W/other" "$W/upper" "$W/texts"
touch "$W/other/notes.txt" "$W/other/sinir" "$W/other/12.HST"
touch "$W/upper/INDEX" "$W/texts/13.BAK"
for dir in empty other; do
  err="$(cd "$W/$dir" && "$VEMKO_BIN" 2>&1 </dev/null)"
  e2e_check "no database in $dir: status" 2 "$?"
  e2e_check "no database in $dir: says so" "vemko: there is no database in $W/$dir (no \"index\", \"bak.bak\" or \"ident\" there)." "$(head -n 1 <<<"$err")"
  e2e_check "no database in $dir: the ways on" "yes yes" \
    "$(grep -q 'vemko --data DIR' <<<"$err" && echo yes) $(grep -q 'vemko init DIR' <<<"$err" && echo yes)"
done
for dir in upper texts; do
  e2e_check "a database file in $dir (any case): goes on to the terminal" \
    "vemko: standard input and output must be a terminal" "$("$VEMKO_BIN" --data "$W/$dir" 2>&1 </dev/null)"
done
# In a terminal: the message, and no screen opened.
E2E_DATA="$W/empty"
cat >"$W/show.sh" <<'SH'
#!/bin/sh
"$@"; s=$?; printf '[status %s]\n' "$s"; exec sleep 3600
SH
chmod +x "$W/show.sh"
e2e_start -- sh -c 'cd "$0" && exec "$1" "$2"' "$W/empty" "$W/show.sh" "$VEMKO_BIN"
e2e_wait_for "[status 2]"
e2e_check "in a terminal: the message shows" yes "$(e2e_screen | grep -q 'there is no database' && echo yes)"
e2e_check "in a terminal: no screen opened" 0 "$(e2e_pane '#{alternate_on}')"

# --- vemko init ---
out="$("$VEMKO_BIN" init "$W/new" 2>&1)"
e2e_check "init: status" 0 "$?"
e2e_check "init: the copy is the sample without its README" same \
  "$(diff -r -x README.md "$VEMKO_SOURCE/data/sample" "$W/new" >/dev/null && echo same || diff -r "$VEMKO_SOURCE/data/sample" "$W/new")"
e2e_check "init: no README" no "$([ -e "$W/new/README.md" ] && echo yes || echo no)"
e2e_check "init: says how to start" yes "$(grep -qF "vemko --data $W/new" <<<"$out" && echo yes)"
e2e_check "init: the new database is one" "vemko: standard input and output must be a terminal" \
  "$("$VEMKO_BIN" --data "$W/new" 2>&1 </dev/null)"
echo "mine" >"$W/new/notes.txt"
out="$("$VEMKO_BIN" init "$W/new" 2>&1)"
e2e_check "init on a directory in use: refused" 1 "$?"
e2e_check "init on a directory in use: why" "vemko init: $W/new is not empty; give a new directory" "$out"
e2e_check "init on a directory in use: left alone" "mine" "$(cat "$W/new/notes.txt")"
mkdir "$W/ready"
"$VEMKO_BIN" init "$W/ready" 2>/dev/null
e2e_check "init into an empty directory" "0 yes" "$? $([ -f "$W/ready/index" ] && echo yes)"
"$VEMKO_BIN" init "$W/no/such/x" 2>/dev/null
e2e_check "init where the parent is missing: refused" "1 no" "$? $([ -e "$W/no" ] && echo yes || echo no)"
while IFS='|' read -r args first; do
  # shellcheck disable=SC2086
  out="$("$VEMKO_BIN" init $args 2>&1)"
  e2e_check "init $args: status" 2 "$?"
  e2e_check "init $args: reason" "$first" "$(head -n 1 <<<"$out")"
done <<CASES
|vemko init: which directory?
$W/a $W/b|vemko init: one directory only
--bogus|vemko init: unknown option '--bogus'
CASES
e2e_check "init --help" "usage: vemko init DIR" "$("$VEMKO_BIN" init --help | head -n 1)"
e2e_check "no half-made directory left" "" "$(ls -A "$W" | grep vemko-init)"
e2e_finish
