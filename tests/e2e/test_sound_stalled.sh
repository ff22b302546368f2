#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A sound card that stops taking samples must not hold the program: the
# default device writes into a pipe that is held open but never read, so
# once its small buffer is full every write waits. The cues give up a
# little after their length, keys typed meanwhile are kept, and Alt+X ends
# the program as usual.
source "$(dirname "$0")/lib.sh"
e2e_init

FIFO="$E2E_WORK/card.fifo"
mkfifo "$FIFO"
e2e_sound_card_to "$FIFO"

# Holds the pipe open for reading, with a buffer of one page, and never
# reads; it gives up by itself should the script not stop it.
HOLDER=""
hold_pipe() {
  rm -f "$E2E_WORK/held"
  python3 - "$FIFO" "$E2E_WORK/held" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
open(sys.argv[2], "w").close()
time.sleep(120)
PY
  HOLDER=$!
  local n=0
  until [ -f "$E2E_WORK/held" ]; do
    n=$((n + 1)); [ $n -gt 200 ] && { echo "FAIL: the pipe was not opened"; exit 1; }
    sleep 0.05
  done
}
release_pipe() { [ -n "$HOLDER" ] && kill "$HOLDER" 2>/dev/null; wait "$HOLDER" 2>/dev/null; HOLDER=""; }
trap 'release_pipe; e2e_cleanup' EXIT

start() {
  hold_pipe
  e2e_start_vemko "HOME=$E2E_WORK/home" "CUPS_SERVER=$E2E_WORK/no-cups.sock" "VEMKO_SOUND="
  e2e_wait_for "eXit to DOS" || e2e_finish
}

stop() {
  e2e_check "$1: exit status" "0" "$(e2e_wait_exit 10)"
  e2e_tmux kill-server
  release_pipe
}

# The first tone of ErrorSignal fills the pipe; Alt+X, typed with Alt+H,
# is read once the program has given up on the device.
start
e2e_keys M-h M-x
stop "Alt+H and Alt+X at once"

# The About screen's tick stalls the device, its tune is dropped, and the
# screen still answers every key; back on the desktop, Alt+H and Alt+X.
start
e2e_keys Space
e2e_keys Enter
e2e_wait_for "README.TXT file   ?(y/n):" || e2e_finish
e2e_text n
e2e_wait_for "bacteria present ?(y/n):" || e2e_finish
e2e_text n
e2e_wait_for "Please read the README.TXT file" || e2e_finish
e2e_text x
e2e_wait_gone "Please read" || e2e_finish
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys M-h M-x
stop "About screen, then Alt+H and Alt+X"
e2e_finish
