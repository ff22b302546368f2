#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Faults of the disk in a real terminal, each under a write or a read of the
# program: a full disk (a small tmpfs filled to the last byte), a read-only
# data folder, a file replaced by a directory, and a file without read
# permission (the program run as the user nobody, since root reads any
# file). Each shows its " Error Number", the program goes on, and every file
# keeps its bytes. Where this machine cannot mount or drop privileges, that
# part is skipped with a message.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="diskf$$"
D="$E2E_DATA"
PRISTINE="$E2E_WORK/pristine"
mv "$D" "$PRISTINE"
mkdir "$D"
mounted=no
trap 'e2e_tmux kill-server >/dev/null 2>&1; [ "$mounted" = yes ] && umount -l "$D"; e2e_cleanup' EXIT

step() { "$@" || { e2e_finish; }; }
# Each Esc is followed by a wait for what it shows.
esc() { e2e_keys Escape; }

# Every file of the pristine copy is in the data folder with its bytes.
unchanged() {
  local f bad=""
  for f in "$PRISTINE"/*; do
    [ "$(basename "$f")" = "${1:-}" ] && continue
    cmp -s "$f" "$D/$(basename "$f")" || bad="$bad $(basename "$f")"
  done
  echo "${bad:-all kept}"
}
still_running() { e2e_alive "$(e2e_program_pid)" && echo yes || echo no; }

# The identification screen with the threshold title.
open_identification() {
  step e2e_wait_for "eXit to DOS"
  e2e_keys M-i
  step e2e_wait_for "Bacteria"
  e2e_keys Enter
}

# Esc, and n at the save question: back at the menu bar.
leave_identification() {
  e2e_keys Escape
  step e2e_wait_for "Do you want to save ? y/n"
  e2e_keys n
  step e2e_wait_gone "Suscepted grp."
}

# F2 with 65, the error $1 shown, then a key: the program goes on.
threshold_fails() {
  local code="$1" what="$2"
  e2e_keys F2
  step e2e_wait_for "limited :"
  e2e_text 65
  e2e_keys Enter
  step e2e_wait_for " Error Number $code "
  e2e_check "$what: threshold kept" " 80 " "$(tr -d '\r\n' <"$D/sinir" 2>/dev/null || echo none)"
  e2e_keys x
  step e2e_wait_gone "limited :"
  e2e_check "$what: still running" yes "$(still_running)"
  echo "table: $what, the threshold (F2) | 1 | Error Number $code; goes on; nothing lost"
}

# --- A full disk ---
size=$(( $(du -sk "$PRISTINE" | cut -f1) + 256 ))
if mount -t tmpfs -o "size=${size}k" tmpfs "$D" 2>"$E2E_WORK/mount.err"; then
  mounted=yes
  cp -r "$PRISTINE/." "$D/"
  # Fill the disk: big blocks, then single bytes.
  dd if=/dev/zero of="$D/filler" bs=4k 2>/dev/null
  while printf x >>"$D/filler" 2>/dev/null; do :; done

  e2e_start_vemko
  open_identification
  step e2e_wait_for "Suscepted grp. > 80 %"
  threshold_fails 61 "full disk"

  # Esc, y, 77: the protocol cannot be written; after a key the prompt asks
  # again, the profile still in hand.
  e2e_tmux send-keys -t 0 -l -- "+"
  esc
  step e2e_wait_for "Do you want to save ? y/n"
  e2e_keys y
  step e2e_wait_for "Input a protocol number"
  e2e_text 77
  e2e_keys Enter
  step e2e_wait_for " Error Number 61"
  e2e_keys x
  step e2e_wait_gone " Error Number 61"
  step e2e_wait_for "Input a protocol number"
  e2e_check "full disk: no protocol file" no "$([ -e "$D/77.HST" ] && echo yes || echo no)"
  e2e_check "full disk: nothing half written left" "" "$(cd "$D" && ls | grep -E 'vemko-new(\.[0-9]+)?$')"
  e2e_check "full disk: every file kept" "all kept" "$(unchanged)"
  e2e_check "full disk: still running" yes "$(still_running)"
  echo "table: full disk, saving a protocol | 1 | Error Number 61; asks again; nothing lost"

  # Room again: the same answer now saves, and the program restarts.
  rm -f "$D/filler"
  e2e_text 77
  e2e_keys Enter
  step e2e_wait_gone "Input a protocol number"
  python3 -c 'import sys; sys.stdout.buffer.write(b" " * 60 + bytes([200]) + b"\r\n")' >"$E2E_WORK/hst.expected"
  e2e_check "full disk: saved once there is room" same \
    "$(cmp -s "$D/77.HST" "$E2E_WORK/hst.expected" && echo same || echo differs)"
  rm -f "$D/77.HST"

  # --- A read-only data folder ---
  e2e_keys M-x
  e2e_check "full disk: exit status" 0 "$(e2e_wait_exit)"
  e2e_tmux kill-server >/dev/null 2>&1
  if mount -o remount,ro "$D" 2>"$E2E_WORK/mount.err"; then
    e2e_start_vemko
    open_identification
    step e2e_wait_for "Suscepted grp. > 80 %"
    threshold_fails 70 "read-only data folder"
    leave_identification
    # Adding a bacterium: " Error Number 70", and back in the menu.
    e2e_keys M-u
    step e2e_wait_for "Add new one"
    e2e_keys Enter
    step e2e_wait_for "Name      :"
    e2e_text "Zymobacter testii"
    e2e_keys Enter
    step e2e_wait_for " Error Number 70"
    e2e_keys x
    step e2e_wait_gone " Error Number 70"
    e2e_check "read-only data folder: every file kept" "all kept" "$(unchanged)"
    e2e_check "read-only data folder: still running" yes "$(still_running)"
    echo "table: read-only data folder, adding a bacterium | 1 | Error Number 70; goes on; nothing lost"
    e2e_tmux kill-server >/dev/null 2>&1
  else
    echo "skipped: read-only data folder (cannot remount: $(cat "$E2E_WORK/mount.err"))"
  fi
  umount -l "$D"; mounted=no
else
  echo "skipped: full disk and read-only data folder (cannot mount a tmpfs: $(cat "$E2E_WORK/mount.err"))"
fi

# --- A file replaced by a directory ---
rm -rf "$D"; cp -r "$PRISTINE" "$D"
rm "$D/sinir"; mkdir "$D/sinir"; echo k >"$D/sinir/keep"
e2e_start_vemko
open_identification
# The threshold file cannot be read (in silence) nor made with 80.
step e2e_wait_for " Error Number 75 "
e2e_keys x
step e2e_wait_for "Variable("
e2e_check "directory: still running" yes "$(still_running)"
echo "table: \"sinir\" replaced by a directory, opening identification | 1 | Error Number 75; goes on"
e2e_keys F2
step e2e_wait_for "limited :"
e2e_text 65
e2e_keys Enter
step e2e_wait_for " Error Number 75 "
e2e_keys x
step e2e_wait_gone "limited :"
e2e_check "directory: its file kept" k "$(cat "$D/sinir/keep")"
e2e_check "directory: every other file kept" "all kept" "$(unchanged sinir)"
e2e_check "directory: still running" yes "$(still_running)"
echo "table: \"sinir\" replaced by a directory, the threshold (F2) | 1 | Error Number 75; goes on; nothing lost"
e2e_tmux kill-server >/dev/null 2>&1

# --- A file without read permission, as the user nobody ---
rm -rf "$D"; cp -r "$PRISTINE" "$D"
chmod 755 "$E2E_WORK" "$D"
chmod 000 "$D/ident"
if setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>"$E2E_WORK/priv.err"; then
  e2e_start -- setpriv --reuid=nobody --regid=nogroup --clear-groups "$VEMKO_BIN"
  open_identification
  # "ident" cannot be read: the loader shows 70 (and the read that
  # follows its failed open 52), and after a key for each the screen opens.
  step e2e_wait_for " Error Number 70 "
  for i in 1 2 3 4 5; do
    e2e_screen | grep -qF "Suscepted grp." && break
    before="$(e2e_screen)"
    e2e_keys x
    e2e_wait_true "the screen after the key" eval '[ "$(e2e_screen)" != "$before" ]'
  done
  step e2e_wait_for "Suscepted grp. > 80 %"
  e2e_check "unreadable file: still running" yes "$(still_running)"
  chmod 644 "$D/ident"
  e2e_check "unreadable file: every file kept" "all kept" "$(unchanged)"
  echo "table: \"ident\" without read permission, opening identification | 1 | Error Number 70; goes on; nothing lost"
  leave_identification
  e2e_keys M-x
  e2e_check "unreadable file: exit status" 0 "$(e2e_wait_exit)"
else
  echo "skipped: file without read permission (cannot run as nobody: $(cat "$E2E_WORK/priv.err"))"
fi

e2e_finish
