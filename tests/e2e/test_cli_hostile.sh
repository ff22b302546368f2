#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tools against hostile text: escape sequences, bells, NULs and C1
# controls in CSV ids, test names, cells, import names, file and folder
# names. No control byte reaches standard output or error in the text and
# CSV formats and the messages; JSON escapes them; messages quote at most
# 60 characters and say how long the text was. And `import -` under the
# size rule of a file: 400 MB refused at once, in bounded memory.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK"
cd "$W" || exit 1

# Bytes that act on a terminal: C0 controls but the line feed (and the
# form feed between two records), DEL, and the C1 controls as UTF-8;
# prints how many.
controls() {
  python3 -c '
import re, sys
data = open(sys.argv[1], "rb").read()
print(len(re.findall(rb"[\x00-\x09\x0b\x0d-\x1f\x7f]|\xc2[\x80-\x9f]", data)))' "$1"
}
EVIL=$'\e]0;PWNED\a\e[2J'
C1=$'\xc2\x9b2J'

# --- identify: a row id, a header's test name, a cell value ---
printf 'id,Indole\n"%s",+\n"nul\0id%s",-\n' "$EVIL" "$C1" >ids.csv
printf 'id,In%sdole\nx,+\n' "$EVIL" >header.csv
printf 'id,Indole\nx,"%s"\n' "$EVIL" >cell.csv
cases=0
for input in ids.csv header.csv cell.csv; do
  for format in text csv record; do
    "$VEMKO_BIN" identify --data "$D" --format "$format" "$input" >out.txt 2>err.txt
    "$VEMKO_BIN" identify --data "$D" --format "$format" - <"$input" >stdin.txt 2>stdin.err
    for f in out.txt err.txt stdin.txt stdin.err; do
      e2e_check "identify $format $input: no control byte in $f" 0 "$(controls $f)"
      cases=$((cases + 1))
    done
  done
done
"$VEMKO_BIN" identify --data "$D" --format text ids.csv >ids.txt
e2e_check "text: the id shown with its glyphs" "←]0;PWNED•←[2J" "$(sed -n 3p ids.txt)"
e2e_check "text: a NUL and a C1 control in an id" "nul␀id�2J" "$(grep '^nul' ids.txt)"
"$VEMKO_BIN" identify --data "$D" --format json ids.csv >ids.jsonl
e2e_check "json: the ids escaped, whole" ok "$(python3 -c '
import json
ids = [json.loads(l)["id"] for l in open("ids.jsonl", encoding="utf-8")]
print("ok" if ids == ["\x1b]0;PWNED\x07\x1b[2J", "nul\x00id\x9b2J"] else ids)')"
e2e_check "json: raw controls escaped" 0 "$(controls ids.jsonl)"
printf 'id,%s\nx,+\n' "$(printf 'T%.0s' {1..300})" >longtest.csv
"$VEMKO_BIN" identify --data "$D" longtest.csv >/dev/null 2>longtest.err
e2e_check "a long test name: quoted to 60 characters, its length told" \
  "vemko identify: longtest.csv:1: column 2: unknown test '$(printf 'T%.0s' {1..60})…' (300 characters) (not a test of $D/ident)" \
  "$(cat longtest.err)"

# --- import: a name, a test name and the file's own name ---
printf 'name,Indole\n"%s",5\n' "$EVIL" >"evil$EVIL.csv"
printf 'name,"I%s"\nA,5\n' "$EVIL" >evtest.csv
for input in "evil$EVIL.csv" evtest.csv; do
  "$VEMKO_BIN" import --data new "$input" >out.txt 2>err.txt
  e2e_check "import: refused" 1 "$?"
  e2e_check "import: no control byte in its messages" 0 "$(controls err.txt)"
  cases=$((cases + 1))
done
printf 'name,Indole\nA,5\n' >"evil$EVIL.csv"
"$VEMKO_BIN" import --data "new$EVIL" "evil$EVIL.csv" >out.txt 2>err.txt
e2e_check "import into a hostile folder name: done" 0 "$?"
e2e_check "import: no control byte in its message" 0 "$(controls err.txt)"
# Tabs separate the journal's fields: the line has its five, no others.
e2e_check "import: the journal stays plain text" "0 7" \
  "$(tr -d '\t' <"new$EVIL/journal.txt" >journal.plain; controls journal.plain) $(awk -F'\t' '{ print NF }' "new$EVIL/journal.txt")"

# --- the folder's name in every tool's output and messages ---
for format in text csv record; do
  "$VEMKO_BIN" identify --data "new$EVIL" --format "$format" - >out.txt 2>err.txt <<<$'id,Indole\nx,+'
  e2e_check "identify $format on a hostile folder name: no control byte" "0 0" "$(controls out.txt) $(controls err.txt)"
done
"$VEMKO_BIN" check --data "new$EVIL" >out.txt 2>err.txt
e2e_check "check on a hostile folder name: no control byte" "0 0" "$(controls out.txt) $(controls err.txt)"
"$VEMKO_BIN" identify --data "none$EVIL" x.csv >out.txt 2>err.txt
e2e_check "a missing hostile folder: no control byte" "0 0" "$(controls out.txt) $(controls err.txt)"
"$VEMKO_BIN" "export$EVIL" >out.txt 2>err.txt
e2e_check "an unknown command: no control byte" "0 0" "$(controls out.txt) $(controls err.txt)"
"$VEMKO_BIN" export "--x$EVIL" >out.txt 2>err.txt
e2e_check "an unknown option: no control byte" "0 0" "$(controls out.txt) $(controls err.txt)"
"$VEMKO_BIN" init "init$EVIL" >out.txt 2>err.txt
e2e_check "init into a hostile name: no control byte" "0 0 0" "$? $(controls out.txt) $(controls err.txt)"
cases=$((cases + 9))
# --- standard input costs no more than a file: the same size rule, the same answer ---
truncate -s 70M big.csv
"$VEMKO_BIN" import --data new big.csv 2>big.err
e2e_check "import of a 70 MB file: refused" "1 vemko import: cannot read big.csv: file too large" "$? $(cat big.err)"
e2e_check "import - of 400 MB: refused at once, in bounded memory" "1 vemko import: cannot read standard input: file too large; peak below 200 MB" \
  "$(python3 - "$VEMKO_BIN" <<'PY'
import resource, subprocess, sys
feed = subprocess.Popen(["head", "-c", "400M", "/dev/zero"], stdout=subprocess.PIPE)
run = subprocess.run([sys.argv[1], "import", "--data", "new", "-"], stdin=feed.stdout, capture_output=True, text=True)
feed.stdout.close()
feed.wait()
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print(run.returncode, run.stderr.strip() + ("; peak below 200 MB" if peak < 200 else f"; peak {peak} MB"))
PY
)"
e2e_check "import - of 400 MB: no folder made" "" "$(ls -d new .new.vemko-import-* 2>/dev/null)"
echo "table: hostile text (escape sequences, BEL, NUL, C1) in ids, test names, cells, names, file and folder names | $cases | no control byte on the terminal; JSON escaped; 60 characters quoted"
e2e_finish
