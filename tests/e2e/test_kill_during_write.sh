#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every database write of the real program, killed: the threshold (F2),
# saving a protocol, adding a bacterium, Write in Change old one, and an
# encyclopedia text written back after the editor. Each
# is killed first before each write step in turn (VEMKO_FAULT_KILL_AT) until
# it runs through, then with kill -9 at random moments. After every kill
# each database file is as before the write or as after it; the next start
# loads without an error, clears what the killed write left, and leaves the
# whole database as before or as after.
# KILL_WRITE names one write (ctest runs one test per write, side by side);
# unset, all of them run. KILL_SEED replays the random kills of a run (each
# run prints its seed and its delays).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="killw$$"
D="$E2E_DATA"
PRISTINE="$E2E_WORK/pristine"
AFTER="$E2E_WORK/after"
cp -r "$D" "$PRISTINE"
RANDOM_KILLS="${RANDOM_KILLS:-3}"
WRITES="${KILL_WRITE:-threshold protocol add change edit}"
KILL_SEED="${KILL_SEED:-$(( $$ ^ $(date +%s) ))}"
RANDOM="$KILL_SEED"
echo "random kills: seed $KILL_SEED (KILL_SEED=$KILL_SEED replays them)"

step() { "$@" || { e2e_finish; }; }

# Waits for TEXT on the screen; false when the program ended first (a kill
# during the lead-up, which is a kill point too).
lw() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until e2e_screen | grep -qF -- "$1"; do
    [ -f "$E2E_WORK/status" ] && return 1
    if [ $SECONDS -ge $deadline ]; then
      step e2e_wait_for "$1" 0
    fi
    sleep 0.05
  done
}
fresh_data() { rm -rf "$D"; cp -r "$PRISTINE" "$D"; }

# The database files of folder $1 (work files aside, which may hold
# anything after a kill, and the journal, written after each change and
# checked on its own), one "checksum size name" a line.
database() {
  (cd "$1" && ls | grep -vxE 'scr\.scr|sil|sil1|sil\.sil|temp|temp1|file\.tmp|.*\.vemko-new(\.[0-9]+)?|add\.vemko-intent|journal\.txt' |
    xargs -r -d '\n' cksum)
}

# Each database file of the data folder is as in $PRISTINE or as in $AFTER
# (or missing in the one where it is missing).
files_before_or_after() {
  local bad
  bad="$(awk 'FNR == 1 { f++ } { sum[f, $3] = $1 " " $2; names[$3] = 1 }
    END { for (n in names) if (sum[3, n] != sum[1, n] && sum[3, n] != sum[2, n]) printf " %s", n }' \
    <(database "$PRISTINE") <(database "$AFTER") <(database "$D"))"
  echo "${bad:-each before or after}"
}

# The keys that lead up to each write; the last key, which makes the write,
# is sent by the caller: WRITE_KEY[...] (tmux key names).
lead_threshold() {
  e2e_keys M-i; lw "Bacteria" || return 1
  e2e_keys Enter; lw "Suscepted grp. > 80 %" || return 1
  e2e_keys F2; lw "limited :" || return 1
  e2e_text 65
}
lead_protocol() {
  e2e_keys M-i; lw "Bacteria" || return 1
  e2e_keys Enter; lw "Suscepted grp. > 80 %" || return 1
  e2e_text "+"; e2e_keys Escape
  lw "Do you want to save ? y/n" || return 1
  e2e_keys y; lw "Input a protocol number" || return 1
  e2e_text 77
}
lead_add() {
  e2e_keys M-u; lw "Add new one" || return 1
  e2e_keys Enter; lw "Name      :" || return 1
  e2e_text "Zymobacter testii"
}
lead_change() {
  e2e_keys M-u; lw "Change old one" || return 1
  e2e_keys Down Enter; lw "Acinetobacter junii" || return 1
  e2e_keys Enter; lw "Variable(" || return 1
  e2e_text "+"; e2e_keys Down; e2e_text "-"; e2e_keys Down; e2e_text "*"
  e2e_keys Escape; lw " Continue" || return 1
}
lead_edit() {
  e2e_keys M-e; lw " Edit" || return 1
  e2e_keys Down Enter; lw "Acinetobacter junii" || return 1
}
declare -A WRITE_KEY=([threshold]=Enter [protocol]=Enter [add]=Enter [change]=W [edit]=Enter)

# The screen once write $1 has run through: the new threshold in the title,
# "Saved Ok!", or the desktop drawn again by the restart (row 10 all shade:
# neither a window nor the blank screen of an outside program).
SHADE="$(printf '░%.0s' $(seq 80))"
write_done() {
  case "$1" in
    threshold) e2e_screen | grep -qF "gurup  > 65" ;;
    add) e2e_screen | grep -qF "Saved Ok!" ;;
    *) [ "$(e2e_row 10)" = "$SHADE" ] ;;
  esac
}

# The editor adds a line to the text; its copies live in the test's folder.
printf '#!/bin/sh\necho added >>"$1"\n' >"$E2E_WORK/editor.sh"
chmod +x "$E2E_WORK/editor.sh"
mkdir -p "$E2E_WORK/tmp"

# Starts vemko (with any VAR=value given) and leads up to write $1.
lead_up() {
  local write="$1"; shift
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko VEMKO_EDITOR="$E2E_WORK/editor.sh" TMPDIR="$E2E_WORK/tmp" "$@"
  lw "eXit to DOS" || return 1
  "lead_$write"
}

# After the last key: "killed" when the program died, "done" when the
# database is as after the write and the screen shows it ran through.
outcome() {
  local write="$1" deadline=$((SECONDS + E2E_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    [ -f "$E2E_WORK/status" ] && { echo killed; return; }
    if [ "$(database "$D")" = "$(database "$AFTER")" ] && write_done "$write"; then
      echo done
      return
    fi
    sleep 0.05
  done
  echo timeout
}

# The identification screen opens on the data folder without an error.
loads() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko
  step e2e_wait_for "eXit to DOS"
  e2e_keys M-i; step e2e_wait_for "Bacteria"
  # An error of the load would wait for its key before the grid is drawn.
  e2e_keys Enter; step e2e_wait_for "Variable("
  e2e_check "$1: loads without error" "0" "$(e2e_screen | grep -c 'Error Number')"
}

# The next start after a kill mends what the kill left; nothing half
# written is left, and the database is whole: as before or as after, both
# of which load (checked once each).
check_next_start() {
  local what="$1" db finishing=no
  # An addition cut short, whose intent is left: the start finishes it and
  # says so on the bottom row.
  [ -f "$D/add.vemko-intent" ] && [ "$(database "$D")" != "$(database "$AFTER")" ] && finishing=yes
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko
  step e2e_wait_for "eXit to DOS"
  if [ "$finishing" = yes ]; then
    e2e_check "$what: the start tells what it finished" 1 \
      "$(e2e_row 25 | grep -c 'Finished adding Zymobacter testii (66), cut short before')"
  fi
  e2e_keys M-x
  e2e_check "$what: next start ends normally" 0 "$(e2e_wait_exit)"
  e2e_check "$what: nothing half written left" "" "$(cd "$D" && ls | grep -E 'vemko-(new|intent)$')"
  e2e_check "$what: the journal holds whole lines" yes \
    "$([ ! -s "$D/journal.txt" ] || [ "$(tail -c 1 "$D/journal.txt" | od -An -c | tr -d ' ')" = '\n' ] && echo yes || echo no)"
  db="$(database "$D")"
  e2e_check "$what: next start sees before or after" yes \
    "$([ "$db" = "$(database "$PRISTINE")" ] || [ "$db" = "$(database "$AFTER")" ] && echo yes || echo no)"
}

fresh_data
loads "the database before"
for write in $WRITES; do
  # The write once without a kill gives the database after it.
  fresh_data
  step lead_up "$write"
  e2e_keys "${WRITE_KEY[$write]}"
  deadline=$((SECONDS + E2E_TIMEOUT))
  until write_done "$write" || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  e2e_check "$write: the write runs through" yes "$(write_done "$write" && echo yes || echo no)"
  rm -rf "$AFTER"; cp -r "$D" "$AFTER"
  e2e_check "$write: the write changes the database" yes \
    "$([ "$(database "$D")" != "$(database "$PRISTINE")" ] && echo yes || echo no)"
  loads "$write: the database after"

  # Before each write step in turn, until the write runs through.
  kills=0 through=no
  for n in $(seq 1 80); do
    fresh_data
    if lead_up "$write" VEMKO_FAULT_KILL_AT="$n"; then
      e2e_keys "${WRITE_KEY[$write]}"
      result="$(outcome "$write")"
    else
      result=killed
    fi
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
    step lead_up "$write"
    pid="$(e2e_program_pid)"
    delay="0.00$((RANDOM % 10))"
    echo "$write: kill -9 number $i after ${delay} s"
    e2e_keys "${WRITE_KEY[$write]}"
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    e2e_wait_pid_gone "$pid" 5
    e2e_check "$write: kill -9 number $i: files" "each before or after" "$(files_before_or_after)"
    check_next_start "$write: after kill -9 number $i"
  done
  echo "table: kill -9 at a random moment: $write | $RANDOM_KILLS | each file before or after; next start loads"
done

e2e_finish
