#!/usr/bin/env bash
# A full disk in a real terminal: the data folder is a small tmpfs filled to
# the last byte. Saving a protocol and changing the threshold show " Error
# Number 61", the program goes on, and every file keeps its bytes; once
# there is room again the same save works.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="diskf$$"
D="$E2E_DATA"
PRISTINE="$E2E_WORK/pristine"
mv "$D" "$PRISTINE"
mkdir "$D"
size=$(( $(du -sk "$PRISTINE" | cut -f1) + 256 ))
if ! mount -t tmpfs -o "size=${size}k" tmpfs "$D" 2>"$E2E_WORK/mount.err"; then
  echo "skipped: cannot mount a tmpfs here ($(cat "$E2E_WORK/mount.err")); needs root"
  exit 0
fi
trap 'e2e_tmux kill-server >/dev/null 2>&1; umount -l "$D"; e2e_cleanup' EXIT
cp -r "$PRISTINE/." "$D/"
# Fill the disk: big blocks, then single bytes.
dd if=/dev/zero of="$D/filler" bs=4k 2>/dev/null
while printf x >>"$D/filler" 2>/dev/null; do :; done

step() { "$@" || { e2e_finish; }; }
esc() { e2e_keys Escape; sleep 0.2; }

unchanged() {
  local f bad=""
  for f in "$PRISTINE"/*; do cmp -s "$f" "$D/$(basename "$f")" || bad="$bad $(basename "$f")"; done
  echo "${bad:-all kept}"
}

e2e_start_vemko
step e2e_wait_for "eXit to DOS"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Suscepted grp. > 80 %"

# F2 with 65: the threshold cannot be written.
e2e_keys F2
step e2e_wait_for "limited :"
e2e_text 65
e2e_keys Enter
step e2e_wait_for " Error Number 61"
e2e_check "threshold kept on a full disk" " 80 " "$(tr -d '\r\n' <"$D/sinir")"
e2e_keys x
step e2e_wait_gone "limited :"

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
e2e_check "no protocol file on a full disk" no "$([ -e "$D/77.HST" ] && echo yes || echo no)"
e2e_check "nothing half written left" "" "$(cd "$D" && ls | grep 'vemko-new$')"
e2e_check "every file kept" "all kept" "$(unchanged)"
e2e_check "still running" yes "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"

# Room again: the same answer now saves, and the program restarts.
rm -f "$D/filler"
e2e_text 77
e2e_keys Enter
step e2e_wait_gone "Input a protocol number"
python3 -c 'import sys; sys.stdout.buffer.write(b" " * 60 + bytes([200]) + b"\r\n")' >"$E2E_WORK/hst.expected"
e2e_check "saved once there is room" same "$(cmp -s "$D/77.HST" "$E2E_WORK/hst.expected" && echo same || echo differs)"
step e2e_wait_for "eXit to DOS"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"

e2e_finish
