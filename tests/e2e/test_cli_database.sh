#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `vemko check`, `export` and `import` without a terminal: the self-check
# of the sample database and of a small matrix with every finding, export
# then import giving the sample's files byte for byte, and refused imports
# that leave no folder behind.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK"
cd "$W" || exit 1
json() { python3 -c "import json, sys; d = json.load(sys.stdin); print($1)"; }

# --- check on the sample database ---
"$VEMKO_BIN" check --data "$D" >check.txt 2>check.err
e2e_check "check: exit status" 0 "$?"
e2e_check "check: nothing on standard error" "" "$(cat check.err)"
e2e_check "check: summary" "Summary: 65 bacteria, 61 tests; 57 not identifying as themselves at 0.999, 1 group of identical profiles, 366 pairs not separated by 50 points, 1552 pairs sharing fewer than 5 known tests, 0 tests that no bacterium knows, 0 tests known for only one" \
  "$(tail -1 check.txt)"
e2e_check "check: the identical Salmonella profiles" "  38 Salmonella choleraesuis = 40 Salmonella I = 41 Salmonella II = 43 Salmonella IV = 44 Salmonella paratyphi A" \
  "$(grep -A1 '^Identical profiles' check.txt | tail -1)"
"$VEMKO_BIN" check --data "$D" --strict >/dev/null
e2e_check "check --strict: findings give 1" 1 "$?"
"$VEMKO_BIN" check --data "$D" --format json >check.json
e2e_check "check json: the same counts" "65 57 1 366 1552" \
  "$(json 'len(d["bacteria"]), d["summary"]["not_identifying"], len(d["identical"]), d["not_separated_count"], d["few_shared_count"]' <check.json)"
e2e_check "check json: every median strain ranked, W in 0..1, identified by the verdict's rule" True \
  "$(json 'all(b["rank"] >= 1 and 0 < b["Wb"] <= b["W"] <= 1 and b["identifies"] == (b["rank"] == 1 and b["Wb"] >= 0.999) for b in d["bacteria"])' <check.json)"

# --- a small matrix with every finding, imported first ---
cat >small.csv <<'CSV'
record,name,T1,T2,T3,T4,T5,T6,T7
1,Alpha,95,5,95,5,95,,
2,Beta,5,95,5,95,5,,
3,Gamma,50,50,50,,,,
4,Delta,50,50,50,,,,
5,Epsilon,95,5,80,20,60,,
6,Zeta,,,,,,95,
CSV
"$VEMKO_BIN" import --data small small.csv 2>/dev/null
e2e_check "small matrix imported" 0 "$?"
"$VEMKO_BIN" check --data small --format json --strict >small.json
e2e_check "small: --strict gives 1" 1 "$?"
e2e_check "small: identical" "[['Gamma', 'Delta']]" "$(json '[[b["name"] for b in g] for g in d["identical"]]' <small.json)"
e2e_check "small: not separated" "['Alpha/Gamma', 'Alpha/Delta', 'Alpha/Epsilon', 'Beta/Gamma', 'Beta/Delta', 'Gamma/Epsilon', 'Delta/Epsilon']" \
  "$(json '[p["a"]["name"] + "/" + p["b"]["name"] for p in d["not_separated"]]' <small.json)"
e2e_check "small: few shared tests" 11 "$(json 'd["few_shared_count"]' <small.json)"
e2e_check "small: tests" "['T7'] [('T6', 'Zeta')]" \
  "$(json 'd["unknown_tests"], [(s["test"], s["bacterium"]["name"]) for s in d["single_tests"]]' <small.json)"
e2e_check "small: Delta ranks after Gamma" "1 2" "$(json 'd["bacteria"][2]["rank"], d["bacteria"][3]["rank"]' <small.json)"
# Twelve tests: against an average bacterium at 50% each, 95% on five
# tests would reach Wb .96 only.
printf 'name,T1,T2,T3,T4,T5,T6,T7,T8,T9,T10,T11,T12\nHigh%s\nLow%s\n' "$(printf ',95%.0s' {1..12})" "$(printf ',5%.0s' {1..12})" >clean.csv
"$VEMKO_BIN" import --data clean clean.csv 2>/dev/null
"$VEMKO_BIN" check --data clean --strict >clean.txt
e2e_check "clean matrix: --strict passes" "0" "$?"
"$VEMKO_BIN" check --data nowhere >/dev/null 2>&1
e2e_check "check: no database gives 2" 2 "$?"

# --- export, then import: the sample's files byte for byte ---
"$VEMKO_BIN" export --data "$D" >sample.csv
e2e_check "export: exit status" 0 "$?"
e2e_check "export: header" "record,name,Indole,Malonate,Citrate" "$(head -1 sample.csv | cut -d, -f1-5)"
e2e_check "export: a row" "32,Escherichia coli" "$(grep '^32,' sample.csv | cut -d, -f1-2)"
"$VEMKO_BIN" import --data copy sample.csv 2>import.err
e2e_check "import: exit status and message" "0 vemko import: copy: 65 bacteria, 61 tests" "$? $(cat import.err)"
for f in index bak.bak ident sinir 1.bak 32.bak 65.bak; do
  e2e_check "import: $f byte for byte" same "$(cmp -s "$D/$f" "copy/$f" && echo same || echo differs)"
done
e2e_check "import: journal line" "import		sample.csv	65 bacteria	61 tests" "$(cut -f3- copy/journal.txt)"
"$VEMKO_BIN" export --data "$D" --output out.csv
e2e_check "export --output: the same CSV" same "$(cmp -s out.csv sample.csv && echo same || echo differs)"

# --- a database copied from DOS: its files in capitals ---
# A threshold of its own, so that "SINIR" is seen to be read too.
cp -r "$D" lower
printf ' 70 \r\n' >lower/sinir
cp -r lower upper
for f in index bak.bak ident sinir; do mv "upper/$f" "upper/$(tr a-z A-Z <<<"$f")"; done
printf 'id,Indole,Citrate,Urease\ns,+,-,+\n' >one.csv
"$VEMKO_BIN" identify --data lower --format json one.csv >lower.json 2>lower.err
"$VEMKO_BIN" identify --data upper --format json one.csv >upper.json 2>upper.err
e2e_check "INDEX, BAK.BAK, IDENT: identify gives the same, the hash too" "0 same" \
  "$? $(python3 - <<'PY'
import json
a, b = json.load(open("lower.json")), json.load(open("upper.json"))
a["database"].pop("dir"); b["database"].pop("dir")
print("same" if a == b and a["threshold"] == 70 and open("upper.err").read() == "" else "differs")
PY
)"
"$VEMKO_BIN" check --data upper >upper-check.txt 2>&1
status=$?
"$VEMKO_BIN" check --data lower >lower-check.txt 2>&1
# The first line names the folder, then the hash (of "sinir" too: 70 in both).
e2e_check "INDEX, BAK.BAK, IDENT: check gives the same, the hash too" "0 same" \
  "$status $(diff <(sed '1s|^Database [^ ]* |Database |' lower-check.txt) <(sed '1s|^Database [^ ]* |Database |' upper-check.txt) >/dev/null && echo same || echo differs)"
"$VEMKO_BIN" export --data upper >upper.csv 2>&1
e2e_check "INDEX, BAK.BAK, IDENT: export gives the same" "0 same" "$? $(cmp -s upper.csv sample.csv && echo same || echo differs)"
rm -rf upper lower

# --- refused imports leave nothing ---
before="$(ls -A | grep -v '\.err$')"
printf 'name,Indole\nA,5\nA,50\n' >dup.csv
"$VEMKO_BIN" import --data new dup.csv 2>dup.err
e2e_check "duplicate names: refused" "1" "$?"
e2e_check_text "duplicate names: the message" "vemko import: dup.csv:3: column 1: the name 'A' is already on line 2
vemko import: nothing was written" "$(cat dup.err)"
awk -F, -v OFS=, 'NR == 3 { NF = 10 } { print }' sample.csv >short.csv
"$VEMKO_BIN" import --data new short.csv 2>short.err
e2e_check_text "a short row: only it is refused" "1 vemko import: short.csv:3: 10 fields where the header has 63
vemko import: nothing was written" "$? $(cat short.err)"
sed '1s/,Malonate,/,INDOLE,/' sample.csv >twice.csv
"$VEMKO_BIN" import --data new twice.csv 2>twice.err
e2e_check_text "a test named twice: refused" "1 vemko import: twice.csv:1: column 4: test 'INDOLE' is given twice (also column 3)
vemko import: nothing was written" "$? $(cat twice.err)"
printf 'name,Indole\nA,150\n' >pct.csv
"$VEMKO_BIN" import --data new pct.csv 2>/dev/null
e2e_check "percentage 150: refused" 1 "$?"
"$VEMKO_BIN" import --data copy sample.csv 2>exists.err
e2e_check "a folder with a database: refused" "1 vemko import: copy already holds a database" "$? $(cat exists.err)"
"$VEMKO_BIN" import sample.csv >/dev/null 2>&1
e2e_check "no --data: usage" 2 "$?"
e2e_check "refused imports leave no folder" "$(printf '%s\n' "$before" dup.csv short.csv twice.csv pct.csv | sort)" "$(ls -A | grep -v -e '\.err$' | sort)"
chmod 555 "$W"
if [ "$(id -u)" != 0 ]; then
  "$VEMKO_BIN" import --data new2 sample.csv 2>/dev/null
  e2e_check "unwritable parent: refused" 1 "$?"
fi
chmod 755 "$W"
e2e_check "no work folder left beside" "" "$(ls -A | grep vemko-import)"
e2e_finish
