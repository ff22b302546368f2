#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole identification in a real terminal, on a copy of the sample
# database: ten responses of Escherichia coli, Enter, the candidate window,
# Tab, Del, the report in okuma (compared byte by byte with one computed
# here from the data files), a candidate's encyclopedia text, F2 and the
# "sinir" bytes, Esc with a protocol number and the .HST bytes, and after
# the restart F1 in a new grid loading the protocol back.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="ident$$"
D="$E2E_DATA"

# The viewer: keeps a copy of every file it is given, then shows it in okuma.
SEEN="$E2E_WORK/seen"
mkdir -p "$SEEN"
cat >"$E2E_WORK/viewer.sh" <<EOF
#!/bin/sh
for f; do last="\$f"; done
n=\$(ls "$SEEN" | wc -l)
cp "\$last" "$SEEN/\$n-\$(basename "\$last")"
exec "$OKUMA_BIN" "\$@"
EOF
chmod +x "$E2E_WORK/viewer.sh"

step() { "$@" || { e2e_finish; }; }
# A lone Esc: the key decoder takes ESC as Esc after a short silence, so
# the next key goes only after the screen shows what Esc did.
esc() { e2e_keys Escape; }
resp() { e2e_tmux send-keys -t 0 -l -- "$1"; }
wait_file() {  # NAME EXPECTED-BYTES-FILE
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until cmp -s "$D/$1" "$2"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: $1 bytes: $(od -An -c "$D/$1" 2>&1 | head -3)"
      E2E_FAILURES=$((E2E_FAILURES + 1)); return 1
    fi
    sleep 0.05
  done
  echo "ok: $1 bytes"
}

# Tests 1..16 of the catalogue as Escherichia coli reacts: + on 1, 12, 14;
# - on 2, 3, 5, 6, 9, 15, 16.
RESPONSES="1:+ 2:- 3:- 5:- 6:- 9:- 12:+ 14:+ 15:- 16:-"
enter_responses() {
  local at=1 r t
  for r in $RESPONSES; do
    t=${r%%:*}
    while [ "$at" -lt "$t" ]; do e2e_keys Down; at=$((at + 1)); done
    resp "${r#*:}"
  done
}

# The oracle: candidates and report computed from the data files.
ORACLE="$E2E_WORK/oracle.py"
cat >"$ORACLE" <<'EOF'
import sys
data, what = sys.argv[1], sys.argv[2]
threshold = float(sys.argv[3])
def lines(name):
    raw = open(f"{data}/{name}", "rb").read().split(b"\r\n")
    return raw[:-1] if raw and raw[-1] == b"" else raw
idx = lines("index")
names = [idx[i + 1] for i in range(0, len(idx) - 1, 2)]
numbers = [int(idx[i]) for i in range(0, len(idx) - 1, 2)]
bak = lines("bak.bak")
profiles = {int(bak[i]): bak[i + 1] for i in range(0, len(bak) - 1, 2)}
tests = [t.ljust(20)[:19] for t in lines("ident")]  # bytes
sample = bytearray(b" " * 61)
for r in sys.argv[4].split():
    t, key = r.split(":")
    sample[61 - int(t)] = {"+": 200, "-": 100, "*": 150}[key]
def code(p, j): return p[j - 1] if j <= len(p) else 32
cands, few = [], set()
entered = sum(1 for c in sample if c != 32)
for slot, name in enumerate(names, 1):
    p = profiles.get(slot, b"")
    s = n = 0
    for j in range(1, 62):
        a, b = code(sample, j), code(p, j)
        if a > 32 and b > 32:
            n += 1; s += 100 - abs(a - b)
    sim = min(s // max(n, 1), 99)
    if sim >= threshold:
        cands.append(str(sim).encode() + b"%" + name.ljust(37)[:34])
        # The window marks a line resting on fewer than half of the tests entered.
        if 2 * n < entered: few.add(cands[-1])
cands.sort(key=lambda l: l.upper(), reverse=True)
drop = int(sys.argv[5]) if len(sys.argv) > 5 else 0
if drop: del cands[drop - 1]
if what == "list":
    for c in cands:
        shown = c.replace(b"% ", b"%~", 1) if c in few else c
        print(shown.decode("cp857").rstrip())
    sys.exit()
def record(line):
    name = line.split(b"%", 1)[1].strip()
    return numbers[[x.strip() for x in names].index(name)]
def num(v):
    s = ("%.1f" % v).rstrip("0").rstrip(".")
    return " " + (s[1:] if s.startswith("0.") else s) + " "
K, B = 1, len(cands) + 1
cr, rule = b"\r\r\n", b"\xcd" * 80
out = cr * 3 + b" " * 14 + b"Report for absolute identification of " + cands[K - 1].rstrip() + b"\r\r\n"
sel = profiles[record(cands[K - 1])]
freq, sums = [0] * 63, [0] * 63
for m, line in enumerate(cands, 1):
    if m == K: continue
    out += cr * 2 + b"The advanced tests for selection from " + line.split(b"%", 1)[1].rstrip() + b" only\r\n"
    other = profiles[record(line)]
    for j in range(61, 0, -1):
        a, b = code(sel, j), code(other, j)
        if b > 99 and a > 99 and a != b and sample[j - 1] == 32:
            out += b" " * 9 + tests[62 - j - 1] + b"parameter =" + num(abs(a - b)).encode() + b"\r\n"
            freq[j] += 1; sums[j] += abs(a - b)
out += b" " * 29 + b" End of selection...\r\n" + rule + b"\r\r\r\n"
out += b"    Total analysis of needed tests for further identification\r\n" + cr
out += b"Frequency:  Test   :       identification parameter: {choose a highest one or more}\r\n"
analysis = []
for t in range(1, 62):
    j = 62 - t
    if freq[j]:
        p = (10 * sums[j] // (B - 2)) / 10
        analysis.append(b" " + str(freq[j]).encode() + b" " + b" " * 6 + tests[t - 1] + b" " * 7 + num(p).encode())
analysis.sort(key=lambda l: l.upper(), reverse=True)
out += b"".join(l + b"\r\n" for l in analysis)
out += b"\r\r\r\n" + rule + b"\r\n" + b" " * 29 + b"End of identification report\r\n" + rule + b"\r" * 6 + b"\n"
sys.stdout.buffer.write(out)
EOF
oracle() { python3 "$ORACLE" "$D" "$@"; }
# What a viewer other than okuma gets: the text up to the DOS end mark, in
# UTF-8 (code page 437, the Turkish letters of 857), every CR dropped. The
# texts here hold no other control characters.
readable() {
  python3 -c '
import sys
data = open(sys.argv[1], "rb").read().split(b"\x1a")[0].replace(b"\r", b"")
turkish = {0x80, 0x81, 0x87, 0x8D, 0x94, 0x98, 0x99, 0x9A, 0x9E, 0x9F, 0xA6, 0xA7}
text = "".join(bytes([b]).decode("cp857" if b in turkish else "cp437") for b in data)
sys.stdout.buffer.write(text.encode())' "$1"
}
# Columns FROM..TO (characters, 1-based) of rows R1..R2, trailing blanks cut.
# Rows R1-R2 of the screen (see e2e_offset), columns C1-C2.
cols() {
  e2e_screen | python3 -c '
import sys
r1, r2, c1, c2, off = map(int, sys.argv[1:])
rows = sys.stdin.read().split("\n")
for r in range(r1 - off, r2 - off + 1):
    print(rows[r - 1][c1 - 1:c2].rstrip() if 1 <= r <= len(rows) else "")' "$@" "$(e2e_offset)"
}
# The candidate window's rows, up to the first blank one.
candidate_rows() { cols 4 21 17 53 | sed '/^$/,$d'; }

e2e_start_vemko VEMKO_VIEWER="$E2E_WORK/viewer.sh"
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Suscepted grp. > 80 %"
e2e_check "sinir created with 80" " 80 " "$(tr -d '\r\n' <"$D/sinir")"
e2e_check "title light cyan on red" "S fg=85,255,255 bg=170,0,0 blink=0" "$(e2e_cell 3 23)"
step e2e_wait_for "Variable(±)"

enter_responses
step e2e_wait_for "Arginine dihydrol. -"
e2e_keys Enter
EXPECTED80="$(oracle list 80 "$RESPONSES")"
step e2e_wait_for "$(printf '%s\n' "$EXPECTED80" | head -1)"
step e2e_wait_for "$(printf '%s\n' "$EXPECTED80" | tail -1)"
e2e_check "best candidate first" "97% Escherichia coli" "$(candidate_rows | head -1)"
e2e_check_text "candidate window" "$EXPECTED80" "$(candidate_rows)"
# The new window has no title; the ranking's progress box stays beside it.
e2e_check "title gone after the ranking" "╔═════════════════════════════════════╗" "$(cols 3 3 16 54)"
e2e_check "progress box stays" "╔═ > 80 % ══╗|║Scanning:  ║" "$(cols 10 11 2 14 | paste -sd'|')"

# Tab into the list: the highlight (black on green) on the first candidate.
e2e_keys Tab
e2e_wait_cell 4 17 "9 fg=0,0,0 bg=0,170,0"
e2e_check "highlight on the first candidate" "9 fg=0,0,0 bg=0,170,0 blink=0" "$(e2e_cell 4 17)"
e2e_check "the candidate keys on the status line, and the mark" "  F1 report, Del remove, Enter encyclopedia, F3 analysis, Tab grid, ~ few tests" "$(e2e_row 25 | sed 's/ *$//')"
e2e_check "key names red on grey" "F fg=170,0,0 bg=170,170,170 blink=0" "$(e2e_cell 25 3)"
# Del on the second candidate; the list starts again from the top.
SECOND="$(printf '%s\n' "$EXPECTED80" | sed -n 2p)"
e2e_keys Down DC
step e2e_wait_gone "$SECOND"
EXPECTED_DEL="$(oracle list 80 "$RESPONSES" 2)"
e2e_check_text "list after Del" "$EXPECTED_DEL" "$(candidate_rows)"

# F1: the report for Escherichia coli, shown in okuma.
e2e_keys F1
step e2e_wait_for "Report for absolute identification of 97% Escherichia coli"
oracle report 80 "$RESPONSES" 2 >"$E2E_WORK/report.expected"
e2e_check "report bytes" same "$(cmp -s "$D/sil.sil" "$E2E_WORK/report.expected" && echo same || cmp "$D/sil.sil" "$E2E_WORK/report.expected" 2>&1)"
e2e_check "the viewer got the report in UTF-8 with LF lines" same "$(cmp -s "$SEEN/0-sil.sil" <(readable "$E2E_WORK/report.expected") && echo same || echo differs)"
e2e_keys q
step e2e_wait_gone "Report for absolute"
step e2e_wait_for "97% Escherichia coli"
step e2e_wait_for "$(printf '%s\n' "$EXPECTED_DEL" | tail -1)"
e2e_check_text "list restored after the report" "$EXPECTED_DEL" "$(candidate_rows)"

# Enter on the first candidate: its encyclopedia file in the viewer.
e2e_keys Enter
step e2e_wait_for "32.bak"
e2e_check "encyclopedia file of Escherichia coli" same "$(cmp -s "$SEEN/1-32.bak" <(readable "$D/32.bak") && echo same || echo differs)"
e2e_keys q
step e2e_wait_gone "32.bak"
step e2e_wait_for "97% Escherichia coli"
e2e_check "scr.scr deleted after the encyclopedia" no "$([ -e "$D/scr.scr" ] && echo yes || echo no)"
esc  # back to the grid: the candidate is left black on grey
e2e_wait_cell 4 17 "9 fg=0,0,0 bg=170,170,170"

# F2: a threshold of 90 in "sinir" and the new title.
e2e_keys F2
step e2e_wait_for "limited :"
resp 90
e2e_keys Enter
printf ' 90 \r\n' >"$E2E_WORK/sinir.expected"
wait_file sinir "$E2E_WORK/sinir.expected"
step e2e_wait_for "Şüpheli gurup  > 90 %"

# Esc: save under protocol 123.
esc
step e2e_wait_for "Do you want to save ? y/n"
e2e_keys y
step e2e_wait_for "Input a protocol number"
resp 123
e2e_keys Enter
python3 - "$RESPONSES" >"$E2E_WORK/hst.expected" <<'EOF'
import sys
p = bytearray(b" " * 61)
for r in sys.argv[1].split():
    t, key = r.split(":")
    p[61 - int(t)] = {"+": 200, "-": 100}[key]
sys.stdout.buffer.write(bytes(p) + b"\r\n")
EOF
wait_file 123.HST "$E2E_WORK/hst.expected"
step e2e_wait_gone "Escherichia coli"  # the restart paints the desktop

# A new identification: F1 loads protocol 123, Enter ranks it at 90.
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Suscepted grp. > 90 %"
step e2e_wait_for "Variable(±)"
e2e_check "new grid starts blank" "Indole" "$(cols 4 4 58 77)"
e2e_keys F1
step e2e_wait_for "Input a protocol number"
resp 123
e2e_keys Enter
step e2e_wait_for "Arginine dihydrol. -"
e2e_check "protocol loaded: Indole +" "Indole             +" "$(cols 4 4 58 77)"
# A terminal of 24 rows leaves out row 25, and shows the menu bar, only
# while row 25 holds nothing.
if [ "$E2E_ROWS" -lt 25 ]; then
  e2e_check "legend gone after the load: the menu bar shown" 0 "$(e2e_offset)"
else
  e2e_check "legend gone after the load" "" "$(e2e_row 25 | sed 's/ *$//')"
fi
e2e_keys Enter
EXPECTED90="$(oracle list 90 "$RESPONSES")"
step e2e_wait_for "97% Escherichia coli"
step e2e_wait_for "$(printf '%s\n' "$EXPECTED90" | tail -1)"
e2e_check_text "candidates of the loaded protocol at 90" "$EXPECTED90" "$(candidate_rows)"

# Leave without saving, then end the program.
esc
step e2e_wait_for "Do you want to save ? y/n"
e2e_keys n
step e2e_wait_gone "Escherichia coli"
e2e_keys M-x
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
