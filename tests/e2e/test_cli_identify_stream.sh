#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `vemko identify` as a lab information system drives it: rows streamed
# through a pipe that stays open, named pipes and <(…) as INPUT, semicolon
# and tab separated headers, CSV read back by Python's csv module, error
# records for inputs, --top 0, warnings for empty and repeated ids, options
# before the command, `vemko help`, and a batch spread by GNU parallel
# giving the records of one run. Every JSON line against the schema.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK/w"
mkdir -p "$W" && cd "$W" || exit 1
SCHEMA="$VEMKO_SOURCE/data/schema/identify-output.schema.json"
run() { "$VEMKO_BIN" identify --data "$D" "$@"; }
ids() { python3 -c 'import json, sys; print(" ".join(json.loads(l)["id"] for l in open(sys.argv[1])))' "$1"; }

# 400 samples over three tests, one name with a comma.
python3 - <<'PY'
import random
random.seed(22)
v = ["+", "-", "v", ""]
with open("batch.csv", "w") as f:
    f.write('id,Indole,"Dulcitol, acid",Citrate\n')
    for i in range(400):
        f.write(f"s{i},{random.choice(v)},{random.choice(v)},{random.choice(v)}\n")
PY

# --- a pipe that stays open: its rows' results come before it ends ---
mkfifo rows.fifo
run --format json - <rows.fifo >stream.jsonl 2>stream.err &
pid=$!
exec 3>rows.fifo
head -n 11 batch.csv >&3
lines() { [ "$(wc -l <stream.jsonl)" -ge 10 ]; }
e2e_wait_true "10 results while the pipe is open" lines
e2e_check "stream: 10 results, the pipe still open" "10 yes" "$(wc -l <stream.jsonl) $(e2e_alive $pid && echo yes)"
tail -n +12 batch.csv >&3
exec 3>&-
wait $pid
e2e_check "stream: exit status when the pipe ends" 0 "$?"
run --format json batch.csv >batch.jsonl
# Each record names its input: "-" or the file.
unsourced() { sed -E 's/,"source":"[^"]*",/,/' "$1"; }
e2e_check "stream: the same records as the file" same "$(cmp -s <(unsourced stream.jsonl) <(unsourced batch.jsonl) && echo same || echo differs)"

# --- a named pipe and <(…) as INPUT ---
mkfifo named.fifo
(cat batch.csv >named.fifo &)
run --format json named.fifo >named.jsonl
e2e_check "named pipe as INPUT" "0 same" "$? $(python3 -c '
import json, sys
a = [dict(json.loads(l), id=None, source=None) for l in open("named.jsonl")]
b = [dict(json.loads(l), id=None, source=None) for l in open("batch.jsonl")]
print("same" if a == b else "differs")')"
run --format json <(cat batch.csv) >subst.jsonl
e2e_check "<(…) as INPUT" same "$(cmp -s <(unsourced subst.jsonl) <(unsourced batch.jsonl) && echo same || echo differs)"

# --- semicolons and tabs: the same samples ---
sed '1s/.*/id;Indole;"Dulcitol, acid";Citrate/; 2,$s/,/;/g' batch.csv >semi.csv
sed '1s/.*/id\tIndole\tDulcitol, acid\tCitrate/; 2,$s/,/\t/g' batch.csv >tab.csv
run --format json semi.csv >semi.jsonl
run --format json tab.csv >tab.jsonl
e2e_check "separators: ; and tab read as ," "same same" "$(cmp -s <(unsourced semi.jsonl) <(unsourced batch.jsonl) && echo same || echo differs) $(cmp -s <(unsourced tab.jsonl) <(unsourced batch.jsonl) && echo same || echo differs)"
e2e_check "separators: the results echoed, in catalogue order" '{"Indole": "+", "Citrate": "v", "Dulcitol, acid": "-"}' \
  "$(printf 'id;Indole;Dulcitol, acid;Citrate\nx;+;-;v\n' | run --format json - | python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin)["results"]))')"

# --- CSV read back with Python's csv module ---
run --format csv --top all batch.csv missing.csv >batch.csv.out 2>/dev/null
e2e_check "csv: read back as JSON gives it" ok "$(python3 - <<'PY'
import csv, json
rows = list(csv.DictReader(open("batch.csv.out", encoding="utf-8", newline="")))
js = [json.loads(l) for l in open("batch.jsonl")]
bad = []
for r, j in zip(rows, js):
    results = "; ".join(f"{t} {v}" for t, v in j["results"].items())
    if (r["id"], r["results"], r["candidates"], r["verdict"]) != (j["id"], results, str(j["candidates"]), j["verdict"]):
        bad.append(r["id"])
    if r["rests_on"] != "; ".join(j["rests_on"]) or r["next_tests"] != "; ".join(t["test"] for t in j["next_tests"]):
        bad.append(r["id"])
    if j["willcox"] and (float(r["W"]), float(r["Wb"])) != (j["willcox"][0]["W"], j["willcox"][0]["Wb"]):
        bad.append(r["id"])
last = rows[-1]
ok = len(rows) == len(js) + 1 and not bad and last["id"] == "missing.csv" and last["error"] == "cannot read missing.csv: file not found"
ok = ok and any("Dulcitol, acid" in r["results"] for r in rows) and all(None not in r for r in rows)
print("ok" if ok else f"differ: {bad[:5]} {len(rows)} {last}")
PY
)"

# --- error records: a missing input and a refused header ---
printf 'id,Indole,Nosuchtest\nr1,+,-\n' >header.csv
run --format json header.csv missing.csv batch.csv >errors.jsonl 2>errors.err
e2e_check "error records: exit status" 1 "$?"
e2e_check "error records: one for each input" "header.csv|header.csv:1: column 3: unknown test 'Nosuchtest' (not a test of $D/ident) missing.csv|cannot read missing.csv: file not found" \
  "$(python3 -c 'import json; print(*[r["id"] + "|" + r["error"] for r in map(json.loads, open("errors.jsonl")) if "error" in r])')"
e2e_check "error records: then the next input" 402 "$(wc -l <errors.jsonl)"

# --- --top 0: no lists, the verdict stays ---
e2e_check "--top 0" "0 0 True" "$(run --format json --top 0 batch.csv | head -1 | python3 -c '
import json, sys; r = json.load(sys.stdin); print(len(r["similarity"]), len(r["willcox"]), bool(r["verdict"]))')"

# --- empty and repeated ids: told once each, identified ---
printf 'id,Indole\n,+\nsame,-\n,-\nsame,+\nsame,+\n' >ids.csv
run --format json ids.csv >ids.jsonl 2>ids.err
e2e_check "ids: exit status and results" "0 5" "$? $(wc -l <ids.jsonl)"
e2e_check_text "ids: told once each" "vemko identify: warning: ids.csv:2: the id is empty (further ones are not told)
vemko identify: warning: ids.csv:5: the id 'same' was given before (further repeats are not told)" "$(cat ids.err)"

# --- options before the command, and vemko help ---
"$VEMKO_BIN" --data "$D" identify --format json batch.csv >before.jsonl
e2e_check "vemko --data DIR identify" same "$(cmp -s before.jsonl batch.jsonl && echo same || echo differs)"
e2e_check "vemko help identify" same "$(cmp -s <("$VEMKO_BIN" help identify) <("$VEMKO_BIN" identify --help) && echo same || echo differs)"

# --- --jobs 1 and --jobs 4: the same bytes ---
run --format json --jobs 1 batch.csv >one.jsonl
run --format json --jobs 4 batch.csv >four.jsonl
e2e_check "jobs: 1 and 4 give the same bytes" same "$(cmp -s one.jsonl four.jsonl && echo same || echo differs)"

# --- GNU parallel: pieces on two local job slots, the records of one run ---
parallel --pipe --keep-order --header 1 --block 2k -j 2 "$VEMKO_BIN" identify --data "$D" --format json - \
  <batch.csv >parallel.jsonl
e2e_check "GNU parallel: exit status" 0 "$?"
# Each piece is standard input, its lines counted from its own header.
unplaced() { sed -E 's/,"source":"[^"]*","line":[0-9]+,/,/' "$1"; }
e2e_check "GNU parallel: the records of one run" same "$(cmp -s <(unplaced parallel.jsonl) <(unplaced batch.jsonl) && echo same || echo differs)"

e2e_check "json: every line fits the schema" "ok $(cat ./*.jsonl | wc -l)" \
  "$(python3 "$VEMKO_SOURCE/tests/e2e/cli/validate.py" "$SCHEMA" ./*.jsonl)"
e2e_finish
