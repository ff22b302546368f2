#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tools' output paths: `export --output` into pipes, devices, links and
# files that exist (their mode and owner kept, a read-only one refused), a
# kill before each of its write steps; `import` and `init` into an empty
# folder (kept, filled; killed at each step, never "index" without the
# files it needs) and past the leftovers of killed runs.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK"
cd "$W" || exit 1
export_to() { "$VEMKO_BIN" export --data "$D" --output "$@"; }
"$VEMKO_BIN" export --data "$D" >want.csv
size="$(wc -c <want.csv)"
same() { cmp -s "$1" want.csv && echo same || echo differs; }
leftovers() { find "$W" -name '*.vemko-new' -o -name '*.vemko-new.[0-9]*' -o -name '.*.vemko-import-*' -o -name '.*.vemko-init-*' | sort; }

# --- export --output: what is there is written into, never replaced ---
export_to /dev/stdout >piped.csv
e2e_check "/dev/stdout into a file" same "$(same piped.csv)"
export_to /dev/stdout >>piped.csv
e2e_check "/dev/stdout appended to (>>)" "$((2 * size))" "$(wc -c <piped.csv)"
export_to /dev/fd/5 5>fd5.csv
e2e_check "/dev/fd/5" same "$(same fd5.csv)"
e2e_check "/dev/stdout into a pipe" "$size" "$(export_to /dev/stdout | wc -c)"
mkfifo fifo
(wc -c <fifo >fifo.count) &
export_to fifo
wait
e2e_check "a FIFO is written into and stays one" "$size fifo" "$(cat fifo.count) $([ -p fifo ] && echo fifo)"
if mknod null c 1 3 2>/dev/null; then
  export_to null
  e2e_check "a device (made as /dev/null is) stays a device" "character special file" "$(stat -c %F null)"
else
  echo "skip: cannot make a device here (needs root)"
fi
# A terminal is a character device whose bytes can be read back: the export
# must arrive in it whole (raw mode: line ends as written).
python3 - "$VEMKO_BIN" "$D" >pty.csv <<'PY'
import os, pty, select, subprocess, sys, tty
master, slave = pty.openpty()
tty.setraw(slave)
child = subprocess.Popen([sys.argv[1], "export", "--data", sys.argv[2], "--output", os.ttyname(slave)])
got = b""
while True:
    ready, _, _ = select.select([master], [], [], 0.05)
    if ready:
        got += os.read(master, 65536)
    elif child.poll() is not None:
        break
sys.stdout.buffer.write(got)
sys.exit(child.returncode)
PY
e2e_check "a terminal (a pty): status" 0 "$?"
e2e_check "a terminal (a pty): the export arrives in it" same "$(same pty.csv)"
# A file in a folder of /dev (a tmpfs) is a file like any other: replaced whole.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm="$(mktemp /dev/shm/vemko-e2e.XXXXXX)"
  head -c $((size + 500)) /dev/zero | tr '\0' x >"$shm"
  export_to "$shm"
  e2e_check "a longer file in /dev/shm: replaced whole" same "$(same "$shm")"
  rm -f "$shm"
fi
echo old >target.csv
chmod 640 target.csv
ln -s target.csv link.csv
export_to link.csv
e2e_check "a link is written through and stays a link" "link same 640" \
  "$([ -L link.csv ] && echo link) $(same target.csv) $(stat -c %a target.csv)"
touch private.csv
chmod 600 private.csv
owner="$(id -un)"
if [ "$(id -u)" = 0 ] && chown nobody private.csv 2>/dev/null; then owner=nobody; fi
export_to private.csv
e2e_check "an existing file keeps its mode and owner" "same 600 $owner" \
  "$(same private.csv) $(stat -c '%a %U' private.csv)"
echo kept >readonly.csv
chmod 444 readonly.csv
export_to readonly.csv 2>readonly.err
e2e_check "a read-only file is refused and kept" "2 kept 444" "$? $(cat readonly.csv) $(stat -c %a readonly.csv)"
e2e_check "the read-only file's message" "vemko export: cannot write the CSV: readonly.csv: permission denied" "$(cat readonly.err)"
mkdir folder.csv
export_to folder.csv 2>folder.err
e2e_check "a folder in the way is refused" "2 vemko export: cannot write the CSV: folder.csv: not a plain file (a folder, or a file in use)" \
  "$? $(cat folder.err)"
e2e_check "nothing left beside the outputs" "" "$(leftovers)"

# --- a kill before each write step of export --output: old file or new ---
echo old >killed.csv
kills=0
for step in $(seq 1 20); do
  { VEMKO_FAULT_KILL_AT=$step "$VEMKO_BIN" export --data "$D" --output killed.csv; status=$?; } 2>/dev/null
  content="$(cmp -s killed.csv want.csv && echo new || { [ "$(cat killed.csv)" = old ] && echo old || echo broken; })"
  if [ "$status" = 0 ]; then
    e2e_check "export run through after $kills kills: the new file" new "$content"
    break
  fi
  kills=$((kills + 1))
  e2e_check "export killed before step $step: the old file or the new" yes \
    "$([ "$status" = 137 ] && [ "$content" != broken ] && echo yes || echo "status $status, $content")"
done
rm -f killed.csv.vemko-new killed.csv.vemko-new.*
# --- import and init into an empty folder: the folder kept, filled ---
"$VEMKO_BIN" export --data "$D" >sample.csv
mkdir empty
chmod 750 empty
touch -d '2001-02-03' empty
inode="$(stat -c %i empty)"
"$VEMKO_BIN" import --data empty sample.csv 2>/dev/null
e2e_check "import into an empty folder: the same folder, its mode, filled" "0 $inode 750 same" \
  "$? $(stat -c '%i %a' empty) $(cmp -s "$D/index" empty/index && echo same)"
mkdir empty2
chmod 700 empty2
inode="$(stat -c %i empty2)"
"$VEMKO_BIN" init empty2 >/dev/null 2>&1
e2e_check "init into an empty folder: the same folder, its mode, filled" "0 $inode 700 same" \
  "$? $(stat -c '%i %a' empty2) $(cmp -s "$D/index" empty2/index && echo same)"
if [ "$(id -u)" = 0 ] && mkdir mnt && mount -t tmpfs -o size=4m tmpfs mnt 2>/dev/null; then
  "$VEMKO_BIN" import --data mnt sample.csv 2>mnt.err
  e2e_check "import into an empty mount point: filled, still mounted" "0 yes same" \
    "$? $(mountpoint -q mnt && echo yes) $(cmp -s "$D/index" mnt/index && echo same)"
  umount -l mnt
  # A full disk at any file: nothing left, as it says.
  mkdir small
  mount -t tmpfs -o size=64k tmpfs small
  "$VEMKO_BIN" import --data small/new sample.csv 2>small.err
  e2e_check "import on a full disk: refused, nothing left" "1 ." \
    "$? $(cd small && ls -A | tr '\n' ' ')."
  e2e_check "import on a full disk: says so" yes "$(grep -q 'nothing was written' small.err && echo yes)"
  umount -l small
else
  echo "skip: cannot mount a tmpfs here (needs root); the mount point and the full disk are not tried"
fi

# --- killed imports and inits: leftovers removed by the next one ---
# A small database keeps the kill points few.
printf 'name,Indole,Citrate\nAlpha,5,95\nBeta,95,5\nGamma,50,50\n' >small.csv
"$VEMKO_BIN" import --data small.want small.csv 2>/dev/null
whole() { cmp -s small.want/index "$1/index" && cmp -s small.want/3.bak "$1/3.bak" && [ -e "$1/journal.txt" ]; }
# A reader of the folder finds a list of bacteria only with what it needs,
# and the tools read no database or the whole one ($2: its export).
together() { [ ! -e "$1/index" ] || { [ -e "$1/bak.bak" ] && [ -e "$1/ident" ]; } && echo yes || echo no; }
reader() {
  "$VEMKO_BIN" export --data "$1" >read.csv 2>/dev/null
  case $? in
    0 | 1) cmp -s read.csv "$2" && echo "none or whole" || echo part ;;
    2) echo "none or whole" ;;
    *) echo "status $?" ;;
  esac
}
"$VEMKO_BIN" export --data small.want >small.want.csv
import_kills=0
finishes=0
for step in $(seq 1 200); do
  rm -rf killed
  { VEMKO_FAULT_KILL_AT=$step "$VEMKO_BIN" import --data killed small.csv; status=$?; } 2>/dev/null
  [ "$status" = 0 ] && break
  import_kills=$((import_kills + 1))
  state="$([ -e killed ] && { whole killed && echo whole || echo part; } || echo none)"
  [ "$state" = part ] && e2e_check "import killed before step $step: no folder or the whole one" "none or whole" "$state"
  # Into a folder that is there: the next import finds it empty again, or
  # finishes the fill that was cut short.
  rm -rf fill && mkdir fill
  { VEMKO_FAULT_KILL_AT=$step "$VEMKO_BIN" import --data fill small.csv; } 2>/dev/null
  e2e_check "a fill killed before step $step: no \"index\" without \"bak.bak\" and \"ident\"" yes "$(together fill)"
  e2e_check "a fill killed before step $step: a reader sees no database or the whole one" "none or whole" "$(reader fill small.want.csv)"
  # A file put in the folder since is never overwritten by the finish.
  if staged="$(ls -d fill/.vemko-new-*.whole 2>/dev/null)" && first="$(ls "$staged" | head -1)" && [ -n "$first" ]; then
    rm -rf since && cp -a fill since
    echo mine >"since/$first"
    "$VEMKO_BIN" import --data since small.csv >/dev/null 2>&1
    e2e_check "a fill killed before step $step, $first put there since: kept" mine "$(cat "since/$first")"
    finishes=$((finishes + 1))
  fi
  "$VEMKO_BIN" import --data fill small.csv 2>/dev/null
  state="$(whole fill && echo whole || echo part) $(ls -A fill | grep -c vemko-new)"
  e2e_check "a fill killed before step $step, then the next import: the whole database" "whole 0" "$state"
done
e2e_check "import runs through after its kill points" "0" "$status"
e2e_check "the next imports left nothing beside" "" "$(ls -a | grep '\.vemko-new-')"
e2e_check "some fills were killed after they were whole" yes "$([ "$finishes" -gt 0 ] && echo yes)"
# init into an empty folder, killed before each of its steps (some 350:
# on a tmpfs where one can be mounted, where a flush costs nothing).
mkdir initkills
[ "$(id -u)" = 0 ] && mount -t tmpfs -o size=16m tmpfs initkills 2>/dev/null && initmount=yes || initmount=no
"$VEMKO_BIN" init initkills/want >/dev/null 2>&1
"$VEMKO_BIN" export --data initkills/want >init.want.csv
init_kills=0
for step in $(seq 1 1000); do
  rm -rf initkills/fill && mkdir initkills/fill
  { VEMKO_FAULT_KILL_AT=$step "$VEMKO_BIN" init initkills/fill; status=$?; } >/dev/null 2>&1
  [ "$status" = 0 ] && break
  init_kills=$((init_kills + 1))
  e2e_check "init into an empty folder killed before step $step: no \"index\" without \"bak.bak\" and \"ident\"" yes "$(together initkills/fill)"
  e2e_check "init into an empty folder killed before step $step: a reader sees no database or the whole one" "none or whole" "$(reader initkills/fill init.want.csv)"
done
e2e_check "init runs through after its kill points" "0" "$status"
[ "$initmount" = yes ] && umount -l initkills
rm -rf killed
{ VEMKO_FAULT_KILL_AT=12 "$VEMKO_BIN" import --data killed small.csv; } 2>/dev/null
e2e_check "a killed import leaves its folder beside" yes "$(ls -a | grep -q '^\.killed\.vemko-' && echo yes)"
"$VEMKO_BIN" import --data killed small.csv 2>/dev/null
e2e_check "the next import into that folder removes it" "0 " "$? $(ls -a | grep '^\.killed\.vemko-')"
{ VEMKO_FAULT_KILL_AT=30 "$VEMKO_BIN" init killed2 >/dev/null 2>&1; } 2>/dev/null
"$VEMKO_BIN" init killed2 >/dev/null 2>&1
e2e_check "the next init removes a killed init's leftover" "0 " "$? $(ls -a | grep '^\.killed2\.vemko-')"
# A run still going (its PID alive) keeps its staged folders, beside the
# place or inside it, whatever a second import does.
sleep 300 &
alive=$!
mkdir -p ".live.vemko-new-$alive-AbCdEf" livefill/".vemko-new-$alive-GhIjKl" livefill/".vemko-new-$alive-MnOpQr.whole"
for f in ".live.vemko-new-$alive-AbCdEf" livefill/".vemko-new-$alive-GhIjKl" livefill/".vemko-new-$alive-MnOpQr.whole"; do echo staged >"$f/index"; done
"$VEMKO_BIN" import --data live small.csv >/dev/null 2>&1
"$VEMKO_BIN" import --data livefill small.csv >/dev/null 2>&1
e2e_check "a running import's staged folders are left alone by a second one" "staged staged staged" \
  "$(cat ".live.vemko-new-$alive-AbCdEf/index" livefill/".vemko-new-$alive-GhIjKl/index" livefill/".vemko-new-$alive-MnOpQr.whole/index" 2>&1 | xargs)"
kill "$alive"
wait "$alive" 2>/dev/null
echo "table: killed before each write step: import, into a new folder and into an empty one | $import_kills kill points each | no folder or the whole one; never \"index\" alone; the next import removes the leftover or finishes the fill, over no file put there since ($finishes)"
echo "table: killed before each write step: init into an empty folder | $init_kills kill points | never \"index\" without \"bak.bak\" and \"ident\""
echo "table: export --output into a pipe, a FIFO, a device, a link, a 0600 file of another owner, a read-only file, a folder | 9 | written into, or through; mode and owner kept; read-only and folder refused"
echo "table: killed before each write step: export --output | $kills kill points | the old file or the new"
e2e_finish
