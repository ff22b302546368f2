#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Input that cannot exhaust the machine: a 100 MB line is refused the same
# way from a file, a pipe and a slow writer, in bounded memory, the rows
# before it identified; "index" or "bak.bak" of more than 1,000,000 records
# (duplicates counted) is refused whole, in one line; --top all holds about
# as much on 4 threads as on 1.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init
D="$E2E_DATA"
W="$E2E_WORK"
cd "$W" || exit 1
PEAK="$VEMKO_SOURCE/tests/e2e/cli/peak.py"

# --- a 100 MB quoted id between short rows ---
python3 -c '
import sys
with open("long.csv", "wb") as f:
    f.write(b"id,Indole\na,+\nb,-\n\"" + b"x" * 100_000_000 + b"\",+\nc,+\n")'
refusal="vemko identify: standard input:4: a record longer than 1 MiB (is a quote left open?); the rest is not read"
for feed in file pipe slow; do
  read -r status kb < <(python3 "$PEAK" $feed long.csv -- "$VEMKO_BIN" identify --data "$D" --format csv -)
  e2e_check "long line ($feed): refused, the rows before it given" "1 a b -" \
    "$status $(cut -d, -f1 out.txt | cut -c1-12 | tail -n +2 | tr '\n' ' ' | sed 's/ $//')"
  e2e_check "long line ($feed): one line says why" "$refusal" "$(cat err.txt)"
  e2e_check "long line ($feed): under 150 MB" yes "$([ "$kb" -lt 153600 ] && echo yes || echo "no: $kb KB")"
done

# --- more records than a database holds ---
for file in index bak.bak; do
  for n in 1000000 1000001; do
    rm -rf big && cp -r "$D" big
    python3 -c "import sys; open(sys.argv[1], 'wb').write(b' 1 \r\nx\r\n' * int(sys.argv[2]))" "big/$file" $n
    printf 'id,Indole\nx,+\n' | "$VEMKO_BIN" identify --data big - >/dev/null 2>big.err
    status=$?
    if [ $n = 1000000 ]; then
      e2e_check "$file of $n records: read" 0 $status
    else
      e2e_check "$file of $n records: refused in one line" "2 vemko identify: cannot read big/$file: more than 1000000 records (duplicates counted); the file is refused" "$status $(cat big.err)"
      "$VEMKO_BIN" check --data big >/dev/null 2>big.err
      e2e_check "$file of $n records: check refuses it too" "2 1" "$? $(wc -l <big.err)"
    fi
  done
done

# --- --top all: memory does not grow with the threads ---
python3 - "$D" <<'PY'
import os, random, sys
rng = random.Random(5)
os.makedirs("wide")
for f in ("ident", "sinir"):
    open(f"wide/{f}", "wb").write(open(f"{sys.argv[1]}/{f}", "rb").read())
codes = [b" "] * 3 + [bytes([c]) for c in (100, 105, 150, 190, 200)]
n = 20000
open("wide/index", "wb").write(b"".join(b" %d \r\n Bacterium %d\r\n" % (k, k) for k in range(1, n + 1)))
open("wide/bak.bak", "wb").write(b"".join(b" %d \r\n" % k + b"".join(rng.choice(codes) for _ in range(61)) + b"\r\n"
                                          for k in range(1, n + 1)))
with open("wide.csv", "w") as f:
    f.write("id,Indole,Citrate,Motility,Urease\n")
    for i in range(48):
        f.write("s%d,%s\n" % (i, ",".join(rng.choice("+-") for _ in range(4))))
PY
for jobs in 1 4; do
  read -r status kb < <(PEAK_OUT=/dev/null python3 "$PEAK" file wide.csv -- "$VEMKO_BIN" identify --data wide --top all --jobs $jobs -)
  e2e_check "--top all on $jobs jobs: identified" 0 "$status"
  eval "kb_$jobs=$kb"
done
e2e_check "--top all: 4 jobs hold at most 1.5 times what 1 does" yes \
  "$([ $((kb_4 * 2)) -le $((kb_1 * 3)) ] && echo yes || echo "no: $kb_1 KB on 1, $kb_4 KB on 4")"

e2e_finish
