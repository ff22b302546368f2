#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One Vemko at a time per data folder: a second one on the same folder
# says which process holds it and does not start (status 2); the lock goes
# with the first one however it ends, kill -9 too; a lock file that is a
# link is not followed; a read-only folder, which cannot hold a lock, is
# still usable.
source "$(dirname "$0")/lib.sh"
e2e_init
mounted=no
RO="$E2E_WORK/readonly"
trap 'e2e_tmux kill-server >/dev/null 2>&1; [ "$mounted" = yes ] && umount -l "$RO"; e2e_cleanup' EXIT

# Runs a second vemko on folder $1 in a window of its own; prints what it
# wrote and its status once it ended.
second() {
  local out="$E2E_WORK/second.out"
  rm -f "$out" "$out.status"
  e2e_tmux new-window -d -n second \
    "cd '$1' && '$VEMKO_BIN' 2>'$out'; echo \$? >'$out.status'; sleep 3600"
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -s "$out.status" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  printf '%s|%s' "$(cat "$out" 2>/dev/null)" "$(cat "$out.status" 2>/dev/null || echo none)"
  e2e_tmux kill-window -t second >/dev/null 2>&1
}

e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish
first="$(e2e_program_pid)"
e2e_check "a second Vemko on the folder is refused" \
  "vemko: the data directory is in use by another Vemko (process $first)|2" "$(second "$E2E_DATA")"
e2e_check "the first one goes on" yes "$(e2e_alive "$first" && echo yes || echo no)"
e2e_check "the lock file holds its PID" "$first" "$(cat "$E2E_DATA/.vemko.lock")"
echo "table: a second Vemko on the same data folder | 1 | refused with the holder's PID, status 2"

# kill -9: the system lets the lock go, and the next start takes it.
kill -9 "$first"
e2e_wait_pid_gone "$first"
e2e_tmux kill-server >/dev/null 2>&1
e2e_start_vemko
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_check "after kill -9 of the holder, a new start takes the folder" yes \
  "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_tmux kill-server >/dev/null 2>&1

# A ".vemko.lock" that is a symbolic link is not followed: the file it
# points at, outside the folder, keeps its bytes, and the start says in
# one line that no lock keeps a second Vemko out.
printf 'precious\n' >"$E2E_WORK/outside"
rm -f "$E2E_DATA/.vemko.lock"
ln -s ../outside "$E2E_DATA/.vemko.lock"
e2e_start_vemko
started_or_ended() { e2e_screen | grep -qF "eXit to DOS" || [ -s "$E2E_WORK/status" ]; }
e2e_wait_true "the start on a linked lock file" started_or_ended
e2e_check "a linked lock file: the start says so on the bottom row" \
  ".vemko.lock: a link, not followed; a second Vemko would not be kept out" "$(e2e_row 25 | sed 's/ *$//')"
if [ ! -s "$E2E_WORK/status" ]; then
  e2e_keys M-x
  e2e_wait_exit >/dev/null
fi
e2e_check "a linked lock file: the file it points at is untouched" "precious" "$(cat "$E2E_WORK/outside")"
e2e_check "a linked lock file stays a link" yes "$([ -L "$E2E_DATA/.vemko.lock" ] && echo yes || echo no)"
echo "table: a .vemko.lock linked to a file outside the folder | 1 | not followed; that file keeps its bytes; one line says a second Vemko would not be kept out"
e2e_tmux kill-server >/dev/null 2>&1
rm -f "$E2E_DATA/.vemko.lock"

# A file system that takes no locks (flock gives ENOLCK, as on some
# network file systems): the start says so in one line and goes on.
cat >"$E2E_WORK/nolock.c" <<'C'
#include <errno.h>
int flock(int fd, int op) { (void)fd; (void)op; errno = ENOLCK; return -1; }
C
if cc -shared -fPIC -o "$E2E_WORK/nolock.so" "$E2E_WORK/nolock.c" 2>/dev/null; then
  e2e_start_vemko LD_PRELOAD="$E2E_WORK/nolock.so"
  e2e_wait_for "eXit to DOS" || e2e_finish
  e2e_wait_for "a second Vemko would not be kept out" || e2e_finish
  e2e_check "no locks: the start says so on the bottom row" \
    "This folder takes no locks: a second Vemko would not be kept out" "$(e2e_row 25 | sed 's/ *$//')"
  e2e_keys M-e
  e2e_wait_for " Read " || e2e_finish
  e2e_check "no locks: the program goes on" yes "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"
  e2e_keys Escape M-x
  e2e_check "no locks: exit status" 0 "$(e2e_wait_exit)"
  e2e_tmux kill-server >/dev/null 2>&1
  echo "table: a folder whose file system takes no locks (ENOLCK) | 1 | one line says a second Vemko would not be stopped; goes on"
else
  echo "skip: no C compiler to make a flock that fails; the folder without locks is not tried"
fi

# A read-only folder holds no lock: the program starts all the same.
mkdir -p "$RO"
if mount -t tmpfs -o size=4m tmpfs "$RO" 2>/dev/null; then
  mounted=yes
  cp -r "$E2E_DATA/." "$RO/"
  rm -f "$RO/.vemko.lock"
  mount -o remount,ro "$RO"
  e2e_start -- sh -c 'cd "$1" && exec "$0"' "$VEMKO_BIN" "$RO"
  e2e_wait_for "eXit to DOS" || e2e_finish
  e2e_check "a read-only folder is still usable" yes "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"
  e2e_keys M-e
  e2e_wait_for " Read " || e2e_finish
  e2e_keys M-x
  e2e_check "read-only folder: exit status" 0 "$(e2e_wait_exit)"
else
  echo "skip: cannot mount a tmpfs here (needs root); the read-only folder is not tried"
fi
e2e_finish
