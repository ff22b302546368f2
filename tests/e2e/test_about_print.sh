#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The About screen on the sample database, and the manual printed on a real
# CUPS queue: a scheduler of the test's own whose queue hands each job to a
# small backend that copies it to a file. Then, on 25 rows, the queue
# refusing jobs, a retry, and a print command that fails.
source "$(dirname "$0")/lib.sh"
e2e_init

CUPS="$E2E_WORK/cups"
CUPSD_PID=""
about_cleanup() {
  if [ -n "$CUPSD_PID" ]; then
    kill "$CUPSD_PID" 2>/dev/null
    e2e_wait_pid_gone "$CUPSD_PID" 10 || kill -9 "$CUPSD_PID" 2>/dev/null
  fi
  e2e_cleanup
}
trap about_cleanup EXIT

command -v cupsd >/dev/null || PATH="$PATH:/usr/sbin"
for tool in cupsd lpadmin lpstat lp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs cups)"; exit 1; }
done

# A scheduler on a socket of its own, with its own folders; only its
# backend folder is ours, the rest of the server programs are the system's.
mkdir -p "$CUPS"/{etc,spool,cache,state,tmp,log,bin/backend}
chmod 0755 "$CUPS"
for d in filter daemon cgi-bin notifier monitor driver; do
  [ -e "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$CUPS/bin/$d"
done
cat >"$CUPS/etc/cupsd.conf" <<CONF
Listen $CUPS/cups.sock
LogLevel warn
WebInterface No
Browsing Off
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$CUPS/etc/cups-files.conf" <<CONF
ServerRoot $CUPS/etc
ServerBin $CUPS/bin
RequestRoot $CUPS/spool
CacheDir $CUPS/cache
StateDir $CUPS/state
TempDir $CUPS/tmp
ErrorLog $CUPS/log/error_log
AccessLog $CUPS/log/access_log
PageLog $CUPS/log/page_log
CONF
# The device URI names the file; the job file is the 6th argument.
cat >"$CUPS/bin/backend/vemkotest" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct vemkotest "Unknown" "Vemko test"'; exit 0; fi
out="${DEVICE_URI#vemkotest:}"
if [ -n "$6" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
mv "$out.part" "$out"
BACKEND
chmod 0700 "$CUPS/bin/backend/vemkotest"

cupsd -f -c "$CUPS/etc/cupsd.conf" -s "$CUPS/etc/cups-files.conf" >"$CUPS/log/cupsd.out" 2>&1 &
CUPSD_PID=$!
export CUPS_SERVER="$CUPS/cups.sock"
deadline=$((SECONDS + 15))
until [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1; do
  if [ $SECONDS -ge $deadline ] || ! e2e_alive "$CUPSD_PID"; then
    echo "FAIL: cupsd did not start"; cat "$CUPS/log/cupsd.out" "$CUPS/log/error_log" 2>/dev/null; exit 1
  fi
  sleep 0.1
done
PRINTED="$E2E_WORK/printed.txt"
lpadmin -p vemkotest -E -v "vemkotest:$PRINTED" || { echo "FAIL: lpadmin -p"; exit 1; }
lpadmin -d vemkotest || { echo "FAIL: lpadmin -d"; exit 1; }
e2e_check "queue is the default" "system default destination: vemkotest" "$(LC_ALL=C lpstat -d)"

E2E_ROWS=30 e2e_start_vemko "CUPS_SERVER=$CUPS_SERVER"
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys Space
e2e_keys Enter
e2e_wait_for "README.TXT file   ?(y/n):" || e2e_finish

intro="$(cat <<'TEXT'

This is DOS version of Vemko.

When phenotypic profile of an unknown bacterial sample was
input to this program, Vemko;

  1. prepares a list of bacterial population according
     to their similarity to suscepted specimen,
  2. calculates their taxometric distance between two bacteria,
  3. decides which biochemical test is more specific for absolute
     identification of suscepted bacterial sample,
  4. identifies unknown bacterial sample

  It is consist of 62 standard physiologic and biochemical test
  responses of  65  bacteria.

       Do you need to print README.TXT file   ?(y/n):
TEXT
)"
e2e_check_text "introduction and the count" "$intro" "$(e2e_screen | sed -n 1,17p | sed 's/ *$//')"
grey="170,170,170"; yellow="255,255,85"; black="0,0,0"; white="255,255,255"
e2e_check "Vemko; in yellow on black" "V fg=$yellow bg=$black blink=0" "$(e2e_cell 5 24)"
e2e_check "count in yellow" "6 fg=$yellow bg=$black blink=0" "$(e2e_cell 15 17)"
e2e_check "text light grey on black" "T fg=$grey bg=$black blink=0" "$(e2e_cell 2 1)"

e2e_text y
deadline=$((SECONDS + 30))
until [ -f "$PRINTED" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
e2e_wait_for "Do you need a list of bacteria present ?(y/n):" || e2e_finish
e2e_text n
e2e_wait_for "Please read the README.TXT file" || e2e_finish

directory="$(python3 -c 'import sys; print((sys.argv[1] + " " * 20)[:20].rstrip() + ":")' "$E2E_DATA")"
expected="$(printf '%s\n' "${intro%$'\n'*}" \
  "       Do you need to print README.TXT file   ?(y/n):Yes" "" \
  "       Do you need a list of bacteria present ?(y/n):No" \
  "       Checking the SORT.EXE in $directory" "" "" \
  "        Please read the README.TXT file for further information.")"
expected="$(python3 - "$expected" "$directory" <<'PY'
import sys
rows = sys.argv[1].split("\n")
d = sys.argv[2]
# The directory text stands in a 20-character field, then ":" and "Yes".
for i, r in enumerate(rows):
    if r.startswith("       Checking the SORT.EXE in "):
        rows[i] = "       Checking the SORT.EXE in " + (d[:-1] + " " * 20)[:20] + ":Yes"
rows += [""] * (30 - len(rows))
print("\n".join(rows))
PY
)"
e2e_wait_for "Checking the SORT.EXE in" || e2e_finish
e2e_check_text "the whole About screen after yes and no" "$expected" "$(e2e_screen | sed 's/ *$//')"
e2e_check "answer in white" "Y fg=$white bg=$black blink=0" "$(e2e_cell 17 54)"

if [ -f "$PRINTED" ]; then
  python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read().decode("cp857").encode())' \
    "$E2E_DATA/kilavuz.dat" >"$E2E_WORK/manual.utf8"
  if cmp -s "$E2E_WORK/manual.utf8" "$PRINTED"; then
    echo "ok: the printed job is the manual in UTF-8"
  else
    echo "FAIL: the printed job differs from the manual"
    diff "$E2E_WORK/manual.utf8" "$PRINTED" | head -10
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
else
  echo "FAIL: nothing was printed"; tail -5 "$CUPS/log/error_log" 2>/dev/null
  E2E_FAILURES=$((E2E_FAILURES + 1))
fi

# One key closes the screen; the desktop comes back.
e2e_text x
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_wait_gone "Please read" || e2e_finish
e2e_check "desktop row 2 after the restart" "$(printf '░%.0s' $(seq 80))" "$(e2e_row 2)"
e2e_keys M-x
e2e_check "exit status" "0" "$(e2e_wait_exit)"
e2e_tmux kill-server

# A queue that refuses jobs is a closed printer.
cupsreject vemkotest || { echo "FAIL: cupsreject"; exit 1; }
e2e_start_vemko "CUPS_SERVER=$CUPS_SERVER"
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys Space
e2e_keys Enter
e2e_wait_for "README.TXT file   ?(y/n):" || e2e_finish
e2e_text y
e2e_wait_for "Printer closed ?" || e2e_finish
e2e_keys Escape
e2e_wait_for "bacteria present ?(y/n):" || e2e_finish
e2e_text n
e2e_wait_for "Please read the README.TXT file" || e2e_finish
e2e_text x
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys M-x
e2e_check "exit status after the closed queue" "0" "$(e2e_wait_exit)"
e2e_tmux kill-server

# A print command of the user's own needs no CUPS at all: with no
# scheduler to ask, the manual is printed by VEMKO_PRINT.
OWN="$E2E_WORK/own-printed.txt"
printf '#!/bin/sh\ncat "$1" >"%s"\n' "$OWN" >"$E2E_WORK/own-print"
chmod +x "$E2E_WORK/own-print"
e2e_start_vemko "CUPS_SERVER=$E2E_WORK/no-such-scheduler.sock" "VEMKO_PRINT=$E2E_WORK/own-print"
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys Space
e2e_keys Enter
e2e_wait_for "README.TXT file   ?(y/n):" || e2e_finish
e2e_text y
e2e_wait_for "bacteria present ?(y/n):" || e2e_finish
e2e_check "no CUPS, VEMKO_PRINT: printed, never closed" "0" "$(e2e_screen | grep -c 'Printer closed')"
e2e_check "no CUPS, VEMKO_PRINT: the job is the manual in UTF-8" yes \
  "$(cmp -s "$E2E_WORK/manual.utf8" "$OWN" && echo yes || echo no)"
echo "table: printing with VEMKO_PRINT and no CUPS scheduler | 1 | printed; never \"Printer closed\""
e2e_text n
e2e_wait_for "Please read the README.TXT file" || e2e_finish
e2e_text x
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys M-x
e2e_check "exit status after printing without CUPS" "0" "$(e2e_wait_exit)"
e2e_tmux kill-server

# On 25 rows: a print command of the user's own that is not there yet is a
# closed printer until it can be run; one that fails says so in its own
# words, and the view follows the cursor down to the last line.
cat >"$E2E_WORK/failing-print.new" <<'SH'
#!/bin/sh
echo "failing-print: out of paper ($#)" >&2
exit 1
SH
chmod +x "$E2E_WORK/failing-print.new"
e2e_start_vemko "CUPS_SERVER=$CUPS_SERVER" "VEMKO_PRINT=$E2E_WORK/failing-print -x"
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys Space
e2e_keys Enter
e2e_wait_for "README.TXT file   ?(y/n):" || e2e_finish
e2e_text y
e2e_wait_for "Printer closed ?" || e2e_finish
mv "$E2E_WORK/failing-print.new" "$E2E_WORK/failing-print"
# The screen shows "Printer closed ?" just before the keyboard is emptied:
# a key that came too soon is sent again.
for try in 1 2 3; do
  e2e_text r
  for wait in $(seq 40); do
    e2e_screen | grep -qF "Printer closed ?" || break 2
    sleep 0.05
  done
done
e2e_wait_for "bacteria present ?(y/n):" || e2e_finish
e2e_text y
e2e_wait_for "Please read the README.TXT file" || e2e_finish
message="failing-print: out of paper (2)"
expected="$(printf '%s\n' "" "When phenotypic profile of an unknown bacterial sample was" \
  "input to this program, Vemko;" "" \
  "  1. prepares a list of bacterial population according" \
  "     to their similarity to suscepted specimen," \
  "  2. calculates their taxometric distance between two bacteria," \
  "  3. decides which biochemical test is more specific for absolute" \
  "     identification of suscepted bacterial sample," \
  "  4. identifies unknown bacterial sample" "" \
  "  It is consist of 62 standard physiologic and biochemical test" \
  "  responses of  65  bacteria." "" \
  "       Do you need to print README.TXT file   ?(y/n):Yes" "" "$message" \
  "       Do you need a list of bacteria present ?(y/n):Yes" "" "$message")"
e2e_check_text "rows 3-22 after a retry and two failed prints" "$expected" \
  "$(e2e_screen | sed -n 1,20p | sed 's/ *$//')"
e2e_check "the last line in view" \
  "        Please read the README.TXT file for further information." "$(e2e_row 24)"
e2e_text x
e2e_wait_for "eXit to DOS" || e2e_finish
e2e_keys M-x
e2e_check "exit status after the failed prints" "0" "$(e2e_wait_exit)"
e2e_finish
