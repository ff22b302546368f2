#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# P in the viewer okuma: the file shown goes to the printer as UTF-8
# (through VEMKO_PRINT here), the status line says so and the page stays;
# with no printer ready the status line says so in the bench's words, whole.
source "$(dirname "$0")/lib.sh"
e2e_init

printf 'Ba\x9fl\x8dk: \x80ay \x9fi\x9fe \xa6\x98\x99\x9a\r\n\xc4\xc4\xc4\r\n' >"$E2E_DATA/view.txt"
for i in $(seq 3 60); do printf 'line %d\r\n' "$i"; done >>"$E2E_DATA/view.txt"
cat >"$E2E_WORK/print" <<SH
#!/bin/sh
cp "\$1" "$E2E_WORK/printed.txt"
SH
chmod +x "$E2E_WORK/print"

e2e_start "VEMKO_PRINT=$E2E_WORK/print" -- "$OKUMA_BIN" view.txt
e2e_wait_for "P: print  Esc: quit" || e2e_finish
e2e_keys NPage
e2e_wait_for "Lines 25-" || e2e_finish
e2e_text p
e2e_wait_for "Printed   P: print  Esc: quit" || e2e_finish
e2e_check "the job is the file in UTF-8" "Başlık: Çay şişe ĞİÖÜ|───|line 60" \
  "$(sed -n '1p;2p;$p' "$E2E_WORK/printed.txt" | tr -d '\r' | paste -sd '|')"
e2e_check "the job's lines" 60 "$(wc -l <"$E2E_WORK/printed.txt")"
e2e_check "the job's line ends are LF" 0 "$(grep -c $'\r' "$E2E_WORK/printed.txt")"
e2e_check "the page stays" "line 25" "$(e2e_line 1)"
e2e_keys Down
e2e_wait_for "Lines 26-" || e2e_finish
e2e_check "the message goes with the next key" 0 "$(e2e_screen | grep -c Printed)"
e2e_keys q
e2e_check "exit status" 0 "$(e2e_wait_exit)"

# A UTF-8 file (a record with the lab's name): shown with its letters,
# printed as it is, once; the report's CR CR LF lines reach the printer as LF.
printf 'Central Microbiology Laboratory \xc3\x87ukurova\n\nIdentification record\n\f\n' >"$E2E_DATA/9.REC"
printf '\r\r\n\r\r\n              Report for absolute identification of 90%% E. coli\r\r\n' >"$E2E_DATA/sil.sil"
for file in 9.REC sil.sil; do
  e2e_tmux kill-server
  rm -f "$E2E_WORK/printed.txt"
  e2e_start "VEMKO_PRINT=$E2E_WORK/print" -- "$OKUMA_BIN" "$file"
  e2e_wait_for "P: print  Esc: quit" || e2e_finish
  e2e_text p
  e2e_wait_for "Printed   P: print  Esc: quit" || e2e_finish
  e2e_keys q
  e2e_wait_exit >/dev/null
  e2e_check "$file: the job is the text in UTF-8, once, with LF" \
    "$(python3 -c 'import sys; b = open(sys.argv[1], "rb").read(); t = b.decode("utf-8") if sys.argv[2] == "9.REC" else b.decode("cp857"); sys.stdout.write(t.replace("\r", ""))' "$E2E_DATA/$file" "$file" | od -c)" \
    "$(od -c <"$E2E_WORK/printed.txt")"
done
e2e_tmux kill-server
e2e_start -- "$OKUMA_BIN" 9.REC
e2e_wait_for "P: print  Esc: quit" || e2e_finish
e2e_check "9.REC: shown as UTF-8" "Central Microbiology Laboratory Çukurova" "$(e2e_line 1 | sed 's/ *$//')"
e2e_keys q
e2e_wait_exit >/dev/null

# No print command and no CUPS scheduler to ask.
e2e_tmux kill-server
e2e_start "CUPS_SERVER=$E2E_WORK/no-such-scheduler.sock" -- "$OKUMA_BIN" view.txt
e2e_wait_for "P: print  Esc: quit" || e2e_finish
e2e_text P
e2e_wait_for "No printer is set up: ask whoever looks after this computer" || e2e_finish
e2e_check "the file name whole beside it, or none" " view.txt No printer is set up: ask whoever looks after this computer" \
  "$(e2e_line 25 | tr -s ' ' | sed 's/ *$//')"
e2e_keys q
e2e_check "exit status without a printer" 0 "$(e2e_wait_exit)"
e2e_finish
