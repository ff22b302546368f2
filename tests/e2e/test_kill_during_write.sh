#!/usr/bin/env bash
# Every database write of the real program, killed: the threshold (F2),
# saving a protocol, adding a bacterium, and Write in Change old one. Each
# is killed first before each write step in turn (VEMKO_FAULT_KILL_AT) until
# it runs through, then with kill -9 at random moments. After every kill
# each database file is as before the write or as after it; the next start
# loads without an error, clears what the killed write left, and leaves the
# whole database as before or as after.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="killw$$"
D="$E2E_DATA"
PRISTINE="$E2E_WORK/pristine"
AFTER="$E2E_WORK/after"
cp -r "$D" "$PRISTINE"
RANDOM_KILLS="${RANDOM_KILLS:-4}"

step() { "$@" || { e2e_finish; }; }
fresh_data() { rm -rf "$D"; cp -r "$PRISTINE" "$D"; }

# Work files, which may hold anything after a kill.
work_file() {
  case "$1" in scr.scr|sil|sil1|sil.sil|temp|temp1|file.tmp|*.vemko-new) return 0 ;; esac
  return 1
}

# The database files of folder $1, one "name checksum" a line.
database() {
  local f
  for f in "$1"/*; do
    [ -e "$f" ] || continue
    work_file "$(basename "$f")" && continue
    echo "$(basename "$f") $(cksum <"$f")"
  done
}

# Each database file of the data folder is as in $PRISTINE or as in $AFTER
# (or missing in the one where it is missing).
files_before_or_after() {
  local name bad=""
  for name in $( (ls "$PRISTINE"; ls "$AFTER"; ls "$D") | sort -u); do
    work_file "$name" && continue
    cmp -s "$D/$name" "$PRISTINE/$name" 2>/dev/null && continue
    cmp -s "$D/$name" "$AFTER/$name" 2>/dev/null && continue
    [ ! -e "$D/$name" ] && { [ ! -e "$PRISTINE/$name" ] || [ ! -e "$AFTER/$name" ]; } && continue
    bad="$bad $name"
  done
  echo "${bad:-each before or after}"
}

# The keys that lead up to each write; the last key, which makes the write,
# is sent by the caller: WRITE_KEY[...] (tmux key names).
lead_threshold() {
  e2e_keys M-i; step e2e_wait_for "Bacteria"
  e2e_keys Enter; step e2e_wait_for "Suscepted grp. > 80 %"
  e2e_keys F2; step e2e_wait_for "limited :"
  e2e_text 65
}
lead_protocol() {
  e2e_keys M-i; step e2e_wait_for "Bacteria"
  e2e_keys Enter; step e2e_wait_for "Suscepted grp. > 80 %"
  e2e_text "+"; e2e_keys Escape
  step e2e_wait_for "Do you want to save ? y/n"
  e2e_keys y; step e2e_wait_for "Input a protocol number"
  e2e_text 77
}
lead_add() {
  e2e_keys M-u; step e2e_wait_for "Add new one"
  e2e_keys Enter; step e2e_wait_for "Name      :"
  e2e_text "Zymobacter testii"
}
lead_change() {
  e2e_keys M-u; step e2e_wait_for "Change old one"
  e2e_keys Down Enter; step e2e_wait_for "Acinetobacter junii"
  e2e_keys Enter; step e2e_wait_for "Variable("
  e2e_text "+"; e2e_keys Down; e2e_text "-"; e2e_keys Down; e2e_text "*"
  e2e_keys Escape; step e2e_wait_for " Continue"
}
declare -A WRITE_KEY=([threshold]=Enter [protocol]=Enter [add]=Enter [change]=W)

# Starts vemko (with any VAR=value given) and leads up to write $1.
lead_up() {
  local write="$1"; shift
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko "$@"
  step e2e_wait_for "eXit to DOS"
  "lead_$write"
}

# After the last key: "killed" when the program died, "done" when the
# database is as after the write and the screen has settled.
outcome() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    [ -f "$E2E_WORK/status" ] && { echo killed; return; }
    if [ "$(database "$D")" = "$(database "$AFTER")" ]; then
      e2e_settle
      [ -f "$E2E_WORK/status" ] && echo killed || echo done
      return
    fi
    sleep 0.05
  done
  echo timeout
}

# The next start: the identification screen opens without an error, nothing
# half written is left, and the database is whole: as before or as after.
check_next_start() {
  local what="$1" db
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko
  step e2e_wait_for "eXit to DOS"
  e2e_keys M-i; step e2e_wait_for "Bacteria"
  e2e_keys Enter; step e2e_wait_for "Variable("
  e2e_settle
  e2e_check "$what: next start without error" "0" "$(e2e_screen | grep -c 'Error Number')"
  e2e_check "$what: nothing half written left" "" "$(cd "$D" && ls | grep 'vemko-new$')"
  db="$(database "$D")"
  e2e_check "$what: next start sees before or after" yes \
    "$([ "$db" = "$(database "$PRISTINE")" ] || [ "$db" = "$(database "$AFTER")" ] && echo yes || echo no)"
}

for write in threshold protocol add change; do
  # The write once without a kill gives the database after it.
  fresh_data
  lead_up "$write"
  e2e_keys "${WRITE_KEY[$write]}"
  e2e_settle
  step e2e_wait_for "eXit to DOS"
  rm -rf "$AFTER"; cp -r "$D" "$AFTER"
  e2e_check "$write: the write changes the database" yes \
    "$([ "$(database "$D")" != "$(database "$PRISTINE")" ] && echo yes || echo no)"

  # Before each write step in turn, until the write runs through.
  kills=0 through=no
  for n in $(seq 1 80); do
    fresh_data
    lead_up "$write" VEMKO_FAULT_KILL_AT="$n"
    e2e_keys "${WRITE_KEY[$write]}"
    result="$(outcome)"
    if [ "$result" = done ]; then through=yes; break; fi
    e2e_check "$write: killed before step $n" killed "$result"
    [ "$result" = killed ] || break
    kills=$((kills + 1))
    e2e_check "$write: killed before step $n: files" "each before or after" "$(files_before_or_after)"
    check_next_start "$write: after the kill before step $n"
  done
  e2e_check "$write: runs through once the kills are past it" yes "$through"
  e2e_check "$write: some kills fell inside the write" yes "$([ "$kills" -ge 4 ] && echo yes || echo no)"
  echo "table: killed before each write step: $write | $kills kill points | each file before or after; next start loads"

  # kill -9 at random moments around the last key.
  for i in $(seq 1 "$RANDOM_KILLS"); do
    fresh_data
    lead_up "$write"
    pid="$(e2e_program_pid)"
    e2e_keys "${WRITE_KEY[$write]}"
    sleep "0.00$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null
    e2e_wait_pid_gone "$pid" 5
    e2e_check "$write: kill -9 number $i: files" "each before or after" "$(files_before_or_after)"
    check_next_start "$write: after kill -9 number $i"
  done
  echo "table: kill -9 at a random moment: $write | $RANDOM_KILLS | each file before or after; next start loads"
done

e2e_finish
