#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A database copied from two DOS machines: "Index" and "INDEX", "bak.bak"
# and "BAK.BAK" side by side, with different contents. Every subcommand
# and every screen reads the same files: the exact spelling, else the
# first spelling in byte order (INDEX before Index), so the tools and the
# screens agree about the bacteria the database holds.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK"
cd "$W" || exit 1
step() { "$@" || e2e_finish; }

# The folder as it should read: the sample's files in small letters.
cp -r "$D" plain
# The other spelling of each, a small database of its own.
BLANKS="$(printf '%61s' '')"
mv "$D/index" "$D/INDEX"
printf ' 1 \r\n Zzdecoy alpha\r\n 2 \r\n Zzdecoy beta' >"$D/Index"
printf ' 1 \r\n%s\r\n 2 \r\n%s\r\n' "$BLANKS" "$BLANKS" >"$D/BAK.BAK"

# --- the subcommands: the same output as on the plain folder ---
printf 'id,Indole,Citrate\ns1,+,-\n' >sample.csv
for cmd in "export" "check" "identify sample.csv" "identify --format json sample.csv"; do
  # shellcheck disable=SC2086
  "$VEMKO_BIN" $cmd --data "$D" 2>&1 | sed "s#$D#DIR#g" >mixed.out
  # shellcheck disable=SC2086
  "$VEMKO_BIN" $cmd --data "$W/plain" 2>&1 | sed "s#$W/plain#DIR#g" >plain.out
  e2e_check "$cmd: as on the plain folder" same "$(cmp -s mixed.out plain.out && echo same || diff mixed.out plain.out | head -5)"
  e2e_check "$cmd: no name of the other spelling" 0 "$(grep -c Zzdecoy mixed.out)"
done
e2e_check "identify: the hash of INDEX, bak.bak, ident and sinir" \
  "sha256:$(python3 - "$D" <<'EOF'
import hashlib, sys
h = hashlib.sha256()
for name, path in (("index", "INDEX"), ("bak.bak", "bak.bak"), ("ident", "ident"), ("sinir", "sinir")):
    data = open(f"{sys.argv[1]}/{path}", "rb").read()
    h.update(name.encode() + b"\0" + str(len(data)).encode() + b"\0" + data)
print(h.hexdigest()[:16])
EOF
)" "$("$VEMKO_BIN" identify --data "$D" --format json sample.csv | grep -o 'sha256:[0-9a-f]*' | head -1)"

# --- the screens, each in a Vemko of its own ---
fresh() {
  e2e_tmux kill-server >/dev/null 2>&1
  e2e_start_vemko
  step e2e_wait_for "eXit to DOS"
}
fresh

# About: the count of INDEX.
e2e_keys Space
e2e_keys Enter
step e2e_wait_for "README.TXT file   ?(y/n):"
e2e_check "About: the bacteria of INDEX" 1 "$(e2e_screen | grep -c 'responses of  65  bacteria')"
# Each question drops the keys typed before it: answer until it is taken.
answer() {
  local i
  for i in $(seq 50); do
    e2e_screen | grep -qF "$1(y/n):No" && return 0
    e2e_text n
    sleep 0.1
  done
  return 1
}
step answer "README.TXT file   ?"
step e2e_wait_for "Do you need a list of bacteria present ?(y/n):"
step answer "list of bacteria present ?"
step e2e_wait_for "Please read the README.TXT file"

# The encyclopedia list.
fresh
e2e_keys M-e
step e2e_wait_for " Read "
e2e_keys Enter
step e2e_wait_for "Acinetobacter"
e2e_check "Encyclopedia: no name of Index" 0 "$(e2e_screen | grep -c Zzdecoy)"

# The change list.
fresh
e2e_keys M-u
step e2e_wait_for "Change old one"
e2e_keys Down Enter
step e2e_wait_for "Acinetobacter"
e2e_check "Change: no name of Index" 0 "$(e2e_screen | grep -c Zzdecoy)"

fresh
# Identification: a ranking of INDEX's bacteria with bak.bak's profiles.
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Positive"
e2e_text "+"
e2e_keys Enter
step e2e_wait_for "Escherichia"
e2e_check "Identification: no name of Index" 0 "$(e2e_screen | grep -c Zzdecoy)"

e2e_finish
