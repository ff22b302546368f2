#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `vemko identify` without a terminal, on a copy of the sample database:
# protocol files and CSV (also on standard input) in all three formats,
# every figure checked against an oracle computed from the data files, the
# similarity list also against the candidate window of the real screen,
# bad rows and files refused with their place, and the exit statuses.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="cliid$$"
D="$E2E_DATA"
IN="$E2E_WORK/in"
ORACLE="$VEMKO_SOURCE/tests/e2e/cli/oracle.py"
mkdir -p "$IN"
python3 "$ORACLE" samples "$D" "$IN"
cd "$IN" || exit 1
step() { "$@" || { e2e_finish; }; }
run() { "$VEMKO_BIN" identify --data "$D" "$@"; }

# --- JSON Lines: every figure as the oracle has it (the whole lists) ---
run --format json --top all samples.csv ./*.HST >out.jsonl 2>err.txt
e2e_check "json: exit status" 0 "$?"
e2e_check "json: nothing on standard error" "" "$(cat err.txt)"
e2e_check "json: one line per sample" "$(python3 -c 'import json; print(len(json.load(open("samples.json"))))')" "$(wc -l <out.jsonl)"
e2e_check "json: the oracle agrees" 0 "$(python3 "$ORACLE" check "$D" out.jsonl samples.json >oracle.txt; echo $?)"
sed 's/^/  /' oracle.txt
HASH="$(python3 - "$D" <<'PY'
import hashlib, sys
h = hashlib.sha256()
for name in ("index", "bak.bak", "ident", "sinir"):
    data = open(f"{sys.argv[1]}/{name}", "rb").read()
    h.update(name.encode() + b"\0" + str(len(data)).encode() + b"\0" + data)
print("sha256:" + h.hexdigest()[:16])
PY
)"
e2e_check "json: every line names the database" "1 $(realpath "$D") $HASH" \
  "$(python3 -c '
import json, sys
dbs = {(r["database"]["dir"], r["database"]["hash"]) for r in map(json.loads, open("out.jsonl"))}
print(len(dbs), *dbs.pop())')"
e2e_check "json: input order kept" "$(python3 -c '
import csv
print(" ".join([r[0] for r in list(csv.reader(open("samples.csv")))[1:]] + ["1.HST", "17.HST", "33.HST", "49.HST", "65.HST"]))')" \
  "$(python3 -c 'import json; print(" ".join(json.loads(l)["id"] for l in open("out.jsonl")))')"
run --format json --top all --jobs 1 samples.csv ./*.HST >one.jsonl
run --format json --top all --jobs 4 samples.csv ./*.HST >four.jsonl
e2e_check "json: one job gives the bytes of four" same "$(cmp -s one.jsonl four.jsonl && cmp -s one.jsonl out.jsonl && echo same || echo differs)"
e2e_check "json: --top 2 bounds both lists" "2 2" "$(run --format json --top 2 1.HST | python3 -c 'import json,sys; r = json.load(sys.stdin); print(len(r["willcox"]), len(r["similarity"]))')"
run --format json samples.csv >five.jsonl
e2e_check "json: by default the first 5 of each list" ok "$(python3 - <<'PY'
import json
five = [json.loads(l) for l in open("five.jsonl")]
whole = {r["id"]: r for r in map(json.loads, open("out.jsonl"))}
bad = [r["id"] for r in five if r["similarity"] != whole[r["id"]]["similarity"][:5] or r["willcox"] != whole[r["id"]]["willcox"][:5]
       or r["candidates"] != len(whole[r["id"]]["similarity"])]
print("ok" if five and not bad else f"differ: {bad[:5]}")
PY
)"
# Several threads, asked for, whatever the machine has: the samples many
# times over, so that each thread gets runs of them.
python3 - <<'PY'
import csv
rows = list(csv.reader(open("samples.csv", encoding="utf-8")))
with open("many.csv", "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f)
    w.writerow(rows[0])
    for k in range(20):
        for r in rows[1:]:
            w.writerow([f"{r[0]}-{k}"] + r[1:])
PY
run --format json --jobs 1 many.csv >many1.jsonl
run --format json --jobs 4 many.csv >many4.jsonl
e2e_check "json: four jobs give the bytes of one, in the input order" "same $(($(wc -l <many.csv) - 1))" \
  "$(cmp -s many1.jsonl many4.jsonl && echo same || echo differs) $(wc -l <many4.jsonl)"
run --format json samples.csv >file.jsonl
run --format json - <samples.csv >stdin.jsonl
status=$?
e2e_check "json: CSV on standard input: status, samples, the bytes of the file" \
  "0 $(($(wc -l <samples.csv) - 1)) same" \
  "$status $(wc -l <stdin.jsonl) $(cmp -s <(sed 's/,"source":"-",/,/' stdin.jsonl) <(sed 's/,"source":"samples.csv",/,/' file.jsonl) && echo same || echo differs)"
run --format json --top 0 1.HST >top0.json
status=$?
e2e_check "json: --top 0: status, neither list, the verdict kept" "0 0 0 $(run --format json 1.HST | python3 -c 'import json,sys; print(json.load(sys.stdin)["verdict"])')" \
  "$status $(python3 -c 'import json; r = json.load(open("top0.json")); print(len(r["willcox"]), len(r["similarity"]), r["verdict"])')"

# --- the record: the same whatever --top says; its header counts the whole
# similarity list, not the five it shows ---
for top in default 0 1 all; do
  if [ "$top" = default ]; then run --format record samples.csv; else run --format record --top "$top" samples.csv; fi |
    sed '/^Date: /d' >"record.$top"
done
e2e_check "record: --top 0, 1 and all change nothing" "same same same" \
  "$(for t in 0 1 all; do cmp -s record.default "record.$t" && echo same || echo differs; done | xargs)"
run --format json --top all samples.csv >whole.jsonl
e2e_check "record: the header's count of candidates is the whole list's" same "$(python3 - <<'PY'
import json, re
counts = [len(json.loads(line)["similarity"]) for line in open("whole.jsonl")]
said = []
for record in open("record.default", encoding="utf-8").read().split("\f"):
    m = re.search(r"^Similarity list \(threshold \d+ %\)(?:, (\d+) candidates?|: no candidate)", record, re.M)
    said.append(int(m.group(1) or 0) if m else None)
print("same" if said == counts and max(counts) > 5 else f"said {said}, lists {counts}")
PY
)"

# Ids are any text: JSON strings escape quotes, backslashes and control
# characters, and read back as the same text.
python3 - <<'PY'
ids = ['quote"d', 'back\\slash', 'tab\there', 'esc\x1b]0;title\x07', 'nul\x01del\x7f', 'line\nbreak', 'ünï ş']
with open("ids.csv", "w", encoding="utf-8", newline="") as f:
    f.write("id,Indole\n")
    for i in ids:
        f.write('"' + i.replace('"', '""') + '",+\n')
with open("ids.want", "w", encoding="utf-8") as f:
    f.write(repr(ids))
PY
run --format json ids.csv >ids.jsonl
e2e_check "json: ids escaped and read back" "$(cat ids.want)" \
  "$(python3 -c 'import json; print(repr([json.loads(l)["id"] for l in open("ids.jsonl", encoding="utf-8")]))' 2>&1)"

# --- CSV: a row a sample, the first of each list as in JSON ---
run --format csv samples.csv ./*.HST >out.csv
e2e_check "csv: exit status" 0 "$?"
e2e_check "csv: same figures as json" ok "$(python3 - <<'PY'
import csv, json
rows = list(csv.DictReader(open("out.csv", encoding="utf-8")))
js = [json.loads(l) for l in open("out.jsonl")]
bad = []
assert list(rows[0].keys())[:3] == ["id", "willcox_record", "willcox_name"], rows[0].keys()
for r, j in zip(rows, js):
    if r["id"] != j["id"]: bad.append(r["id"])
    if j["willcox"]:
        w = j["willcox"][0]
        if float(r["W"]) != w["W"] or int(r["willcox_record"]) != w["record"] or r["willcox_name"] != w["name"]: bad.append(r["id"])
    if j["similarity"]:
        s = j["similarity"][0]
        if (int(r["similarity_first_record"]), r["similarity_first_name"], int(r["similarity_first_percent"]), int(r["similarity_first_tests"])) != (s["record"], s["name"], s["similarity"], s["tests"]): bad.append(r["id"])
    if r["next_tests"].split("; ") != [t["test"] for t in j["next_tests"]][:3] and j["next_tests"]: bad.append(r["id"])
    if r["results"] != "; ".join(f"{t} {v}" for t, v in j["results"].items()): bad.append(r["id"])
    if int(r["candidates"]) != len(j["similarity"]) or r["verdict"] != j["verdict"]: bad.append(r["id"])
    if r["hash"] != j["database"]["hash"] or r["format"] != j["format"] or r["version"] != j["version"]: bad.append(r["id"])
    # Test names hold commas ("Dulcitol, acid"): the lists are parted by "; ".
    if r["next_tests"] != "; ".join(t["test"] for t in j["next_tests"]): bad.append(r["id"])
    if r["rests_on"] != "; ".join(j["rests_on"]): bad.append(r["id"])
print("ok" if len(rows) == len(js) and not bad else f"differ: {bad[:5]} rows {len(rows)}")
PY
)"

# --- text: a block a sample ---
run --top all samples.csv 1.HST >out.txt
e2e_check "text: exit status" 0 "$?"
e2e_check "text: names the database" "Database $(realpath "$D") ($HASH), 65 bacteria, 61 tests; vemko-identify/1, vemko $("$VEMKO_BIN" --version | head -n 1 | cut -d' ' -f2)" "$(head -1 out.txt)"
e2e_check "text: a verdict per sample" "$(($(wc -l <samples.csv) - 1 + 1))" "$(grep -c '^  Verdict: ' out.txt)"
e2e_check "text: the first sample's best candidate" \
  "$(python3 -c 'import json; r = json.loads(open("out.jsonl").readline()); s = r["similarity"][0]; print("%3d%%  %6d  %s" % (s["similarity"], s["record"], s["name"]))')" \
  "$(sed -n '5p' out.txt | sed 's/^    //; s/ ([0-9]* tests* compared)$//')"

# --- refusals: bad rows are told and skipped, a bad header refuses its file ---
printf 'id,Indole,Citrate\r\ngood1,+,-\r\nbad1,x,-\r\nbad2,+\r\ngood2,-,v\r\n' >rows.csv
printf 'id,Indole,Nosuchtest\r\nr1,+,-\r\n' >header.csv
printf garbage >9.HST
run --format json rows.csv header.csv 9.HST 1.HST >refused.jsonl 2>refused.err
e2e_check "refusals: exit status" 1 "$?"
e2e_check_text "refusals: the messages" "vemko identify: rows.csv:3: column 2 (Indole): unknown value 'x' (use +, -, * or v, or leave it empty)
vemko identify: rows.csv:4: 2 fields where the header has 3
vemko identify: header.csv:1: column 3: unknown test 'Nosuchtest' (not a test of $D/ident)
vemko identify: 9.HST:1: column 1 (Adipate utiliz.): byte 103 is not a response code of the grid: blank (32), 100 (-), 150 (*) or 200 (+)" "$(cat refused.err)"
e2e_check "refusals: the rows around are identified" "good1 bad1 bad2 good2 header.csv 9.HST 1.HST" \
  "$(python3 -c 'import json; print(" ".join(json.loads(l)["id"] for l in open("refused.jsonl")))')"
e2e_check "refusals: refused rows and files carry the error" "- error error - error error -" \
  "$(python3 -c 'import json; print(" ".join("error" if "error" in json.loads(l) else "-" for l in open("refused.jsonl")))')"
e2e_check "refusals: a bad protocol gives no figures" "['database', 'error', 'format', 'id', 'line', 'source', 'version']" \
  "$(python3 -c 'import json; print(sorted([json.loads(l) for l in open("refused.jsonl")][5]))')"
rm 9.HST

# --- usage errors and a database that cannot be read: status 2 ---
run --format xml 1.HST >/dev/null 2>&1
e2e_check "unknown format" 2 "$?"
run >/dev/null 2>&1
e2e_check "no input" 2 "$?"
run --jobs 0 1.HST >/dev/null 2>&1
e2e_check "--jobs 0" 2 "$?"
"$VEMKO_BIN" identify --data "$E2E_WORK/nowhere" 1.HST >/dev/null 2>missing.err
e2e_check "missing database" "2 vemko identify: cannot read the directory $E2E_WORK/nowhere: No such file or directory" "$? $(cat missing.err)"
"$VEMKO_BIN" identify 1.HST >/dev/null 2>nodb.err
status=$?
e2e_check_text "no database here" "2 vemko identify: there is no database in $(realpath .) (no \"index\", \"bak.bak\" or \"ident\" there).
Point --data at the directory that holds one:   vemko identify --data DIR
or make a new one from the sample database:     vemko init DIR" "$status $(cat nodb.err)"
run --format json missing.HST >nofile.jsonl 2>nofile.err
e2e_check "missing input" "1 vemko identify: cannot read missing.HST: file not found" "$? $(cat nofile.err)"
e2e_check "missing input: its record" "missing.HST cannot read missing.HST: file not found" \
  "$(python3 -c 'import json; r = json.load(open("nofile.jsonl")); print(r["id"], r["error"])')"
e2e_check "help" 0 "$(run --help >/dev/null; echo $?)"

# --- 200,000 bacteria: loaded and identified within three times the files' size ---
BIG="$E2E_WORK/big"
e2e_check "big: loaded and identified within three times its files' size (and the program's own 16 MB)" "0 s1 ok" \
  "$(python3 - "$VEMKO_BIN" "$D" "$BIG" <<'PY'
import json, os, resource, shutil, subprocess, sys
vemko, sample, big = sys.argv[1:]
os.makedirs(big, exist_ok=True)
for name in ("ident", "sinir"):
    shutil.copy(os.path.join(sample, name), big)
kinds = [bytes(32 if (k + j) % 3 == 0 else 100 + (k * 7 + j * 13) % 101 for j in range(61)) for k in range(997)]
n = 200_000
with open(os.path.join(big, "index"), "wb") as f:
    f.write(b"\r\n".join(b" %d \r\n Bacterium number %d" % (k, k) for k in range(1, n + 1)))
with open(os.path.join(big, "bak.bak"), "wb") as f:
    f.write(b"".join(b" %d \r\n%s\r\n" % (k, kinds[k % 997]) for k in range(1, n + 1)))
size = sum(os.path.getsize(os.path.join(big, name)) for name in ("index", "bak.bak"))
tests = [l.strip() for l in open(os.path.join(sample, "ident"), encoding="cp857")][:20]
with open("big.csv", "w") as f:
    f.write("id\t" + "\t".join(tests) + "\n" + "s1\t" + "\t".join("+-"[t % 2] for t in range(20)) + "\n")
run = subprocess.run([vemko, "identify", "--data", big, "--format", "json", "--top", "5", "big.csv"],
                     capture_output=True, text=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
out = json.loads(run.stdout) if run.returncode == 0 else {}
print(run.returncode, out.get("id"), "ok" if peak <= 3 * size + (16 << 20) else f"peak {peak >> 20} MB for {size >> 20} MB of files")
PY
)"
rm -rf "$BIG"

# --- every JSON line of this script against the installed format's schema ---
SCHEMA="$VEMKO_SOURCE/data/schema/identify-output.schema.json"
e2e_check "json: every line fits the schema" "ok $(cat ./*.jsonl | wc -l)" \
  "$(python3 "$VEMKO_SOURCE/tests/e2e/cli/validate.py" "$SCHEMA" ./*.jsonl)"

# --- the screen: the protocol loaded with F1 gives the same candidate list ---
cp 17.HST "$D/517.HST"
e2e_start_vemko
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable("
e2e_keys F1
step e2e_wait_for "Input a protocol number"
e2e_text 517
e2e_keys Enter
step e2e_wait_gone "Input a protocol number"
e2e_keys Enter
WANT="$(python3 -c '
import json
r = [json.loads(l) for l in open("out.jsonl") if json.loads(l)["id"] == "17.HST"][0]
# A line on fewer than half of the tests entered has the mark.
mark = lambda s: "~" if 2 * s["tests"] < len(r["results"]) else " "
for s in r["similarity"][:18]: print(("%d%%%s%s" % (s["similarity"], mark(s), s["name"][:33])).rstrip())')"
step e2e_wait_for "$(printf '%s\n' "$WANT" | head -1)"
e2e_settle
e2e_check_text "screen: the candidate window" "$WANT" "$(e2e_screen | python3 -c '
import sys
rows = sys.stdin.read().split("\n")[3:21]
for r in rows:
    c = r[16:53].rstrip()
    if not c: break
    print(c)')"
e2e_keys M-x
e2e_finish
