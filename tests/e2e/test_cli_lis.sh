#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `vemko identify` for a laboratory information system: every HL7 v2
# message read back with python-hl7 and every FHIR line validated with the
# npm package fhir, each named field checked, for species, species group,
# genus, not identified, no result and refused rows, with and without
# codes.csv; codes.csv checked, exported and imported; the hash of "sinir"
# (F2 on the bench changes it) and --threshold against the candidate
# window; source and line; the schema; CSV with semicolons; usage errors.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
E2E_SOCKET="clilis$$"
D="$E2E_DATA"
W="$E2E_WORK"
CLI="$VEMKO_SOURCE/tests/e2e/cli"
cd "$W" || exit 1
step() { "$@" || { e2e_finish; }; }
run() { "$VEMKO_BIN" identify --data "$D" "$@"; }
# The messages' time, fixed: 2026-01-03 00:26:40 UTC.
export SOURCE_DATE_EPOCH=1767400000 TZ=UTC
HL7_TIME=20260103002640+0000
FHIR_TIME=2026-01-03T00:26:40+00:00
cp "$CLI/lis_samples.csv" lis.csv
"$VEMKO_BIN" export --data "$D" >export.csv
# Debian's python3 holds python3-hl7; the FHIR validator is in its folder.
HL7_PY=/usr/bin/python3
FHIR_MODULES="${FHIR_MODULES:-/usr/local/lib/vemko-test}"
export FHIR_MODULES
have_hl7=no; "$HL7_PY" -c 'import hl7' 2>/dev/null && have_hl7=yes
have_fhir=no; node -e "require('$FHIR_MODULES/node_modules/fhir')" 2>/dev/null && have_fhir=yes
[ $have_hl7 = yes ] || echo "skip: python3-hl7 is not installed (scripts/deps.sh test installs it); HL7 not read back"
[ $have_fhir = yes ] || echo "skip: the npm package fhir is not in $FHIR_MODULES (scripts/deps.sh test installs it); FHIR not validated"

cat >codes.csv <<'CODES'
record,name,system,code,display
47,,http://snomed.info/sct,900000000000047,Streptococcus anginosus (a lab's code)
47,,urn:oid:1.2.3.4,ANG,S. anginosus
,Kluyvera,SCT,900000000000100,Genus Kluyvera
,Enterobacter cloacae,http://snomed.info/sct,900000000000200,Enterobacter cloacae complex
,not identified,http://snomed.info/sct,900000000000999,No organism identified
CODES

# --- each format, without codes.csv and with it ---
for codes in none codes.csv; do
  [ "$codes" = none ] && rm -f "$D/codes.csv" || cp codes.csv "$D/codes.csv"
  arg=(); [ "$codes" = none ] || arg=("$W/codes.csv")
  run --format json lis.csv >"lis-$codes.jsonl" 2>/dev/null
  e2e_check "$codes: the kinds of answer" "none species genus species group none" \
    "$(python3 -c 'import json, sys; print(" ".join(json.loads(l)["answer"]["level"] for l in open(sys.argv[1]) if "answer" in json.loads(l)))' "lis-$codes.jsonl")"
  run --format hl7 lis.csv >"lis-$codes.hl7" 2>hl7.err
  e2e_check "$codes: hl7: a refused row makes no message, told on standard error, exit 1" \
    "1 vemko identify: lis.csv:7: column 5 (Indole): unknown value 'x' (use +, -, * or v, or leave it empty)" "$? $(cat hl7.err)"
  run --format hl7 --mllp lis.csv >"lis-$codes.mllp" 2>/dev/null
  run --format fhir lis.csv >"lis-$codes.ndjson" 2>fhir.err
  e2e_check "$codes: fhir: a refused row makes no bundle, exit 1" "1 6 5" "$? $(grep -c . <(run --format json lis.csv 2>/dev/null)) $(wc -l <"lis-$codes.ndjson")"
  if [ $have_hl7 = yes ]; then
    e2e_check "$codes: hl7: every message read back, each field" "ok 5" \
      "$(cd "$CLI" && "$HL7_PY" read_hl7.py "$W/lis-$codes.hl7" "$W/lis-$codes.jsonl" "$W/lis.csv" "$W/export.csv" $HL7_TIME "${arg[@]}" 2>&1)"
    e2e_check "$codes: hl7 --mllp: every frame read back, each field" "ok 5" \
      "$(cd "$CLI" && "$HL7_PY" read_hl7.py "$W/lis-$codes.mllp" "$W/lis-$codes.jsonl" "$W/lis.csv" "$W/export.csv" $HL7_TIME "${arg[@]}" --mllp 2>&1)"
  fi
  e2e_check "$codes: fhir: every bundle, each field" "ok 5" \
    "$(cd "$CLI" && python3 read_fhir.py "$W/lis-$codes.ndjson" "$W/lis-$codes.jsonl" "$W/lis.csv" "$W/export.csv" $FHIR_TIME "${arg[@]}" 2>&1)"
  if [ $have_fhir = yes ]; then
    e2e_check "$codes: fhir: every line valid FHIR R4 (no error)" "ok 5" "$(node "$CLI/validate_fhir.js" "lis-$codes.ndjson" 2>&1)"
  fi
done
e2e_check "codes.csv is in the hash" differs \
  "$(python3 -c 'import json, sys; a, b = (json.loads(open(f).readline())["database"]["hash"] for f in sys.argv[1:]); print("same" if a == b else "differs")' lis-none.jsonl lis-codes.csv.jsonl)"

# --- the same input, the same messages; other samples, other ids ---
run --format hl7 --jobs 1 lis.csv >again.hl7 2>/dev/null
e2e_check "hl7: the same input gives the same bytes" same "$(cmp -s again.hl7 lis-codes.csv.hl7 && echo same || echo differs)"
run --format fhir --jobs 4 lis.csv >again.ndjson 2>/dev/null
e2e_check "fhir: the same input gives the same bytes" same "$(cmp -s again.ndjson lis-codes.csv.ndjson && echo same || echo differs)"
parallel --pipe --keep-order --header 1 -N 2 -j 2 "$VEMKO_BIN" identify --data "$D" --format fhir - <lis.csv >parallel.ndjson 2>/dev/null
e2e_check "fhir: GNU parallel gives the bytes of one run" same "$(cmp -s parallel.ndjson lis-codes.csv.ndjson && echo same || echo differs)"

# --- error inputs: no message at all ---
run --format hl7 nowhere/missing.csv >missing.hl7 2>missing.err
e2e_check "hl7: an input that cannot be read: exit 1, told, no message" "1 vemko identify: cannot read nowhere/missing.csv: file not found 0" \
  "$? $(cat missing.err) $(grep -c MSH missing.hl7)"
run --format fhir --mllp lis.csv >/dev/null 2>mllp.err
e2e_check "--mllp without hl7: a usage error" "2 vemko identify: --mllp is for --format hl7|Try 'vemko identify --help'." "$? $(paste -sd'|' mllp.err)"

# --- protocol files: the lab's numbers from the command line; the id is the file's name ---
mkdir -p sub
python3 - <<'PY'
import csv
rows = list(csv.reader(open("lis.csv")))
export = list(csv.reader(open("export.csv")))
tests = export[0][2:]
row = dict(zip(rows[0], rows[2]))  # the species
line = bytearray(b" " * len(tests))
for k, t in enumerate(tests):
    v = row.get(t, "")
    if v:
        line[len(tests) - 1 - k] = {"+": 200, "-": 100}[v]
open("sub/7.HST", "wb").write(bytes(line) + b"\r\n")
PY
run --format json --accession S-1001 --isolate 3 --patient P-77 sub/7.HST sub/8.HST >protocol.jsonl 2>/dev/null
e2e_check "a protocol's id with and without the file; source and line" "7.HST sub/7.HST 1 species|8.HST sub/8.HST None -" \
  "$(python3 -c '
import json
rows = [json.loads(l) for l in open("protocol.jsonl")]
print("|".join("%s %s %s %s" % (r["id"], r["source"], r["line"], r["answer"]["level"] if "answer" in r else "-") for r in rows))')"
run --format hl7 --accession S-1001 --isolate 3 --patient P-77 sub/7.HST >protocol.hl7 2>/dev/null
e2e_check "hl7: a protocol's numbers from the command line" "PID|1||P-77 S-1001 3" \
  "$(tr '\r' '\n' <protocol.hl7 | awk -F'|' '/^PID/ {p = $0} /^OBR/ {a = $4} /^OBX\|1\|/ {i = $5} END {print p, a, i}')"

# --- source and line in every result ---
run --format json lis.csv - <lis.csv >sources.jsonl 2>/dev/null
e2e_check "json: source and line of every result" \
  "lis.csv:2 lis.csv:3 lis.csv:4 lis.csv:5 lis.csv:6 lis.csv:7 -:2 -:3 -:4 -:5 -:6 -:7" \
  "$(python3 -c 'import json; print(" ".join("%s:%s" % (r["source"], r["line"]) for r in map(json.loads, open("sources.jsonl"))))')"
run --format csv lis.csv >sources.csv 2>/dev/null
e2e_check "csv: source and line of every row" "lis.csv:2 lis.csv:3 lis.csv:4 lis.csv:5 lis.csv:6 lis.csv:7" \
  "$(python3 -c 'import csv; print(" ".join(r["source"] + ":" + r["line"] for r in csv.DictReader(open("sources.csv"))))')"

# --- CSV with semicolons and decimal commas: the figures of JSON ---
run --format csv --separator ';' lis.csv >semi.csv 2>/dev/null
e2e_check "csv --separator ';': the figures of JSON, with decimal commas" ok "$(python3 - <<'PY'
import csv, json
rows = list(csv.DictReader(open("semi.csv", encoding="utf-8"), delimiter=";"))
js = [json.loads(l) for l in open("lis-codes.csv.jsonl")]
bad = []
for r, j in zip(rows, js):
    if "error" in j:
        continue
    if j["willcox"] and (float(r["W"].replace(",", ".")) != j["willcox"][0]["W"] or "." in r["W"]):
        bad.append(r["id"])
    if r["threshold"] != "80" or r["results"] != "; ".join(f"{t} {v}" for t, v in j["results"].items()):
        bad.append(r["id"])
    if j["answer"]["score"] is not None and float(r["answer_score"].replace(",", ".")) != j["answer"]["score"]:
        bad.append(r["id"])
print("ok" if len(rows) == len(js) and not bad else f"differ: {bad} rows {len(rows)}")
PY
)"

# --- the schema: a field added is accepted, a line without answer is not ---
e2e_check "schema: every line of this script fits" "ok $(cat ./*.jsonl | wc -l)" \
  "$(python3 "$CLI/validate.py" "$VEMKO_SOURCE/data/schema/identify-output.schema.json" ./*.jsonl)"
e2e_check "schema: the line as written, with fields added, without answer" "valid valid invalid" "$(python3 - "$VEMKO_SOURCE/data/schema/identify-output.schema.json" <<'PY'
import json, sys
import jsonschema
v = jsonschema.Draft202012Validator(json.load(open(sys.argv[1])))
line = json.loads(open("lis-none.jsonl").readlines()[1])
added = dict(line, tomorrow={"a": 1}, database=dict(line["database"], also=2), answer=dict(line["answer"], also=3),
             willcox=[dict(w, more=4) for w in line["willcox"]])
missing = {k: x for k, x in line.items() if k != "answer"}
print(" ".join("valid" if v.is_valid(x) else "invalid" for x in (line, added, missing)))
PY
)"

# --- codes.csv: check tells the rows that code nothing; export and import carry it ---
cat codes.csv - >"$D/codes.csv" <<'CODES'
999,,http://snomed.info/sct,1,no such record
,Nosuchgenus,http://snomed.info/sct,2,no such genus
,Kluyvera,http://snomed.info/sct,3,a second SNOMED code
CODES
"$VEMKO_BIN" check --data "$D" --strict >check.txt 2>&1
e2e_check_text "check: the rows of codes.csv that code nothing" "1 Organism codes (codes.csv): 3 problems
  codes.csv:7: record '999' is not a bacterium of the database
  codes.csv:8: the name 'Nosuchgenus' is no genus or species of the database, nor 'not identified'
  codes.csv:9: a second code in 'http://snomed.info/sct' for 'Kluyvera' (also line 4)" \
  "1 $(grep -A3 '^Organism codes' check.txt)"
cp codes.csv "$D/codes.csv"
"$VEMKO_BIN" export --data "$D" --output db.csv --codes out-codes.csv
e2e_check "export --codes: codes.csv as it stands" "0 same" "$? $(cmp -s out-codes.csv codes.csv && echo same || echo differs)"
"$VEMKO_BIN" import --data new --codes out-codes.csv db.csv 2>/dev/null
e2e_check "import --codes: the new database's codes.csv, the same hash" "0 same same" \
  "$? $(cmp -s new/codes.csv codes.csv && echo same || echo differs) $(
    [ "$("$VEMKO_BIN" identify --data new --format json lis.csv 2>/dev/null | head -1 | grep -o 'sha256:[0-9a-f]*')" = \
      "$(head -1 lis-codes.csv.jsonl | grep -o 'sha256:[0-9a-f]*')" ] && echo same || echo differs)"
printf '999,,SCT,1,x\n' | cat codes.csv - >bad-codes.csv
"$VEMKO_BIN" import --data refused --codes bad-codes.csv db.csv 2>import.err
e2e_check "import --codes: a row that codes nothing refuses the import" "1 no" "$? $([ -e refused ] && echo yes || echo no)"

# --- usage errors: one line, then where the help is; exit 2 ---
usage() { "$VEMKO_BIN" "$@" >/dev/null 2>usage.err; echo "$? $(wc -l <usage.err) $(tail -1 usage.err)"; }
for c in "identify --format xml x.csv|identify" "identify --threshold 101 x.csv|identify" "identify --separator : x.csv|identify" \
         "check --bogus|check" "export extra|export" "import x.csv|import" "init|init" "nosuchcommand|" "--bogus|"; do
  cmd="${c%|*}" name="${c#*|}"
  # shellcheck disable=SC2086
  e2e_check "usage error: $cmd" "2 2 Try 'vemko ${name:+$name }--help'." "$(usage $cmd)"
done

# --- --threshold: the screens' list for that threshold; F2 changes the hash ---
# The median strain of Escherichia coli (record 32): 8 candidates at 80.
rm -f "$D/codes.csv"
python3 - <<'PY'
import csv
export = list(csv.reader(open("export.csv")))
tests = export[0][2:]
row = [r for r in export[1:] if r[0] == "32"][0]
line = bytearray(b" " * len(tests))
for k, p in enumerate(row[2:]):
    if p != "":
        line[len(tests) - 1 - k] = 200 if int(p) >= 50 else 100
open("32.HST", "wb").write(bytes(line) + b"\r\n")
PY
cp 32.HST "$D/517.HST"
run --format json --top all --threshold 95 32.HST >at95.jsonl 2>/dev/null
run --format json --top all 32.HST >at80.jsonl 2>/dev/null
e2e_check "--threshold 95: 4 candidates of 8, the threshold said, the hash of the files" "95 4 8 same" "$(python3 -c '
import json
a, b = json.load(open("at95.jsonl")), json.load(open("at80.jsonl"))
print(a["threshold"], a["candidates"], b["candidates"], "same" if a["database"] == b["database"] else "differs")')"
e2e_start_vemko
step e2e_wait_for "Identification"
e2e_keys M-i
step e2e_wait_for "Bacteria"
e2e_keys Enter
step e2e_wait_for "Variable("
e2e_keys F2
step e2e_wait_for "limited :"
e2e_text 95
e2e_keys Enter
step e2e_wait_for "> 95 %"
e2e_keys F1
step e2e_wait_for "Input a protocol number"
e2e_text 517
e2e_keys Enter
step e2e_wait_gone "Input a protocol number"
e2e_keys Enter
# The percentage and the name of each line (the column between them may
# hold a mark).
WANT="$(python3 -c '
import json
for s in json.load(open("at95.jsonl"))["similarity"][:18]: print(("%d%% %s" % (s["similarity"], s["name"][:33])).rstrip())')"
step e2e_wait_for "$(printf '%s\n' "$WANT" | head -1 | cut -d' ' -f2-)"
e2e_settle
e2e_check_text "--threshold 95: the candidate window at 95" "$WANT" "$(e2e_screen | python3 -c '
import sys
for r in sys.stdin.read().split("\n")[3:21]:
    c = r[16:53].rstrip()
    if not c: break
    print(c[:3] + " " + c[4:])')"
e2e_keys M-x
sinir_95() { grep -q '^ *95 *' "$D/sinir"; }
e2e_wait_true "sinir to hold 95" sinir_95
run --format json --top all 32.HST >after.jsonl 2>/dev/null
e2e_check "F2 on the bench: another hash, the list of --threshold 95" "differs same" "$(python3 -c '
import json
a, b, c = (json.load(open(f)) for f in ("at95.jsonl", "after.jsonl", "at80.jsonl"))
print("same" if b["database"]["hash"] == c["database"]["hash"] else "differs",
      "same" if (a["similarity"], a["threshold"]) == (b["similarity"], b["threshold"]) else "differs")')"
e2e_finish
