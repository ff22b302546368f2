#!/usr/bin/env bash
# Saving a protocol in a real terminal while the program is killed: first
# before each write step in turn (VEMKO_FAULT_KILL_AT), then with kill -9 at
# random moments. After every kill the protocol file is missing or whole,
# every database file is as it was, and the next start loads without an
# error and clears what the killed write left.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="killw$$"
D="$E2E_DATA"
PRISTINE="$E2E_WORK/pristine"
cp -r "$D" "$PRISTINE"

step() { "$@" || { e2e_finish; }; }
esc() { e2e_keys Escape; sleep 0.2; }

# Profile of a + on test 1: 61 blanks but the last, CR LF.
python3 -c 'import sys; sys.stdout.buffer.write(b" " * 60 + bytes([200]) + b"\r\n")' >"$E2E_WORK/hst.expected"

fresh_data() { rm -rf "$D"; cp -r "$PRISTINE" "$D"; }

# Starts vemko (with any VAR=value given) and saves the profile "+ on test
# 1" as protocol 77; the last key goes out without waiting.
save_protocol() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko "$@"
  step e2e_wait_for "eXit to DOS"
  e2e_keys M-i
  step e2e_wait_for "Bacteria"
  e2e_keys Enter
  step e2e_wait_for "Suscepted grp. > 80 %"
  e2e_tmux send-keys -t 0 -l -- "+"
  esc
  step e2e_wait_for "Do you want to save ? y/n"
  e2e_keys y
  step e2e_wait_for "Input a protocol number"
  e2e_text 77
}

# The data folder after a kill: 77.HST missing or whole, all else as before
# (work files and unfinished writes aside).
check_files() {
  local what="$1" f name bad=""
  if [ -e "$D/77.HST" ] && ! cmp -s "$D/77.HST" "$E2E_WORK/hst.expected"; then bad="77.HST partly written"; fi
  for f in "$PRISTINE"/*; do
    name="$(basename "$f")"
    cmp -s "$f" "$D/$name" || bad="$bad $name changed"
  done
  for f in "$D"/*; do
    name="$(basename "$f")"
    case "$name" in 77.HST|scr.scr|sil|sil1|sil.sil|temp|temp1|file.tmp|*.vemko-new) ;;
      *) [ -e "$PRISTINE/$name" ] || bad="$bad $name appeared" ;;
    esac
  done
  e2e_check "$what: files before or after" "" "$bad"
}

# The next start: the identification screen opens without an error and
# nothing half written is left.
check_next_start() {
  local what="$1"
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_start_vemko
  step e2e_wait_for "eXit to DOS"
  e2e_keys M-i
  step e2e_wait_for "Bacteria"
  e2e_keys Enter
  step e2e_wait_for "Variable("
  e2e_settle
  e2e_check "$what: next start without error" "0" "$(e2e_screen | grep -c 'Error Number')"
  e2e_check "$what: nothing half written left" "" "$(cd "$D" && ls | grep 'vemko-new$')"
}

# Before each write step in turn, until the save runs through.
kills=0
for n in $(seq 1 40); do
  fresh_data
  save_protocol VEMKO_FAULT_KILL_AT="$n"
  e2e_keys Enter
  # Killed (the wrapper records the status), or saved and restarted.
  status="" deadline=$((SECONDS + E2E_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    [ -f "$E2E_WORK/status" ] && { status="$(cat "$E2E_WORK/status")"; break; }
    if cmp -s "$D/77.HST" "$E2E_WORK/hst.expected" && ! e2e_screen | grep -q "Input a protocol number"; then
      status=saved; break
    fi
    sleep 0.05
  done
  if [ "$status" = saved ]; then
    e2e_check "save runs through without a kill at step $n" saved "$status"
    break
  fi
  e2e_check "killed before step $n" 137 "$status"
  kills=$((kills + 1))
  check_files "killed before step $n"
  check_next_start "after the kill before step $n"
done
e2e_check "some kills fell inside the write" yes "$([ "$kills" -ge 4 ] && echo yes || echo no)"

# kill -9 at random moments around the Enter that saves.
for i in $(seq 1 8); do
  fresh_data
  save_protocol
  pid="$(e2e_program_pid)"
  e2e_keys Enter
  sleep "0.00$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null
  e2e_wait_pid_gone "$pid" 5
  check_files "kill -9 number $i"
  check_next_start "after kill -9 number $i"
done

e2e_finish
