#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A lab's shared folder (2775, group lab) and a hostile co-user, through the
# real tools: a link to the victim's ~/.netrc put at lab.txt gives no
# record; an export --output to a co-user's link in a sticky folder, or
# onto the database's own files, is refused and changes nothing; a failed
# stat of the output is an error, not "no file". Two real user IDs: needs
# root, else it is skipped.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "skip: needs root and setpriv to act as two users"
  exit 77
fi
e2e_init
VICTIM=2711 COUSER=2712 LAB=2799
W="$E2E_WORK"
chmod 755 "$W"
as() { local who="$1"; shift; setpriv --reuid "$who" --regid "$who" --groups "$who,$LAB" -- "$@"; }
H="$W/victim"
mkdir "$H"
printf 'machine example.org login v password S3cr3t-pw\n' >"$H/.netrc"
printf "alias ll='ls -l'\n" >"$H/.bashrc"
chmod 600 "$H/.netrc"
chown -R "$VICTIM:$VICTIM" "$H"
chmod 711 "$H"
before="$(cd "$H" && stat -c '%a %s %Y' .netrc .bashrc; cat .netrc .bashrc)"
untouched() { [ "$(cd "$H" && stat -c '%a %s %Y' .netrc .bashrc; cat .netrc .bashrc)" = "$before" ] && echo untouched || echo changed; }
D="$E2E_DATA"
chown -R "0:$LAB" "$D"
chmod 2775 "$D"
chmod 664 "$D"/*
cp "$VEMKO_BIN" "$W/vemko"
chmod 755 "$W/vemko"
V="$W/vemko"
db="$(cd "$D" && cat index bak.bak ident sinir | cksum)"
database_kept() { [ "$(cd "$D" && cat index bak.bak ident sinir | cksum)" = "$db" ] && echo kept || echo changed; }

# lab.txt as a co-user's link to the victim's ~/.netrc: no record is made,
# in one line naming it, and the secret is nowhere in the output.
as "$COUSER" ln -s "$H/.netrc" "$D/lab.txt"
printf 'id,Indole\ns1,+\n' >"$W/s.csv"
chmod 644 "$W/s.csv"
out="$(cd "$W" && as "$VICTIM" "$V" identify --data "$D" --format record s.csv 2>"$W/err")"
e2e_check "lab.txt linked by a co-user: refused in one line, status 2" \
  "2|vemko identify: lab.txt: a link of another user, not followed: no record made" "$?|$(cat "$W/err")"
e2e_check "lab.txt linked by a co-user: no secret in the output" "00" "$(printf '%s' "$out" | grep -c S3cr3t)$(grep -c S3cr3t "$W/err")"
rm -f "$D/lab.txt"
echo "table: lab.txt a co-user's link to the victim's ~/.netrc, identify --format record | 1 | refused in one line; the secret is not read"

# okuma on an encyclopedia text that is a co-user's link to ~/.netrc: not
# shown, in one line.
if [ -n "${OKUMA_BIN:-}" ] && [ -x "$OKUMA_BIN" ]; then
  cp "$OKUMA_BIN" "$W/okuma"
  chmod 755 "$W/okuma"
  as "$COUSER" ln -s "$H/.netrc" "$D/99.bak"
  out="$(cd "$D" && as "$VICTIM" "$W/okuma" 99.bak 2>&1 </dev/null)"
  e2e_check "okuma on a co-user's link: refused in one line" \
    "okuma: cannot open 99.bak: a link of another user, not followed" "$out"
  rm -f "$D/99.bak"
  echo "table: okuma on an encyclopedia text that is a co-user's link to ~/.netrc | 1 | refused in one line; not shown"
fi

# export --output to a co-user's link in a sticky folder (/tmp-like) that
# leads to the victim's .bashrc: not followed, whatever the system's own
# setting says.
P="$W/pub"
mkdir "$P"
chmod 1777 "$P"
as "$COUSER" ln -s "$H/.bashrc" "$P/out.csv"
(cd "$W" && as "$VICTIM" "$V" export --data "$D" --output "$P/out.csv" 2>"$W/err")
e2e_check "export onto a co-user's link in a sticky folder: refused" \
  "2|vemko export: cannot write the CSV: $P/out.csv: a link of another user, not followed" "$?|$(cat "$W/err")"
e2e_check "export onto a co-user's link: the victim's files" untouched "$(untouched)"
echo "table: export --output a co-user's link in a sticky folder to ~/.bashrc | 1 | refused; .bashrc untouched"

# export --output onto the database's own files, while a holder may be
# there: refused by identity, every file kept.
touch "$D/journal.txt" "$D/.vemko.lock"
chmod 664 "$D/journal.txt" "$D/.vemko.lock"
ln -s "$D/index" "$H/mine.csv"
chown -h "$VICTIM" "$H/mine.csv"
files=0
for f in "$D/index" "$D/bak.bak" "$D/ident" "$D/sinir" "$D/journal.txt" "$D/.vemko.lock" "$D/32.bak" "$H/mine.csv"; do
  sum="$(cksum <"$f")"
  (cd "$W" && as "$VICTIM" "$V" export --data "$D" --output "$f" 2>"$W/err")
  status=$?
  e2e_check "export --output ${f##*/}: refused, kept" \
    "2|vemko export: cannot write the CSV: $f: one of the database's own files|$sum" "$status|$(cat "$W/err")|$(cksum <"$f")"
  files=$((files + 1))
done
e2e_check "export onto the database: the database" kept "$(database_kept)"
echo "table: export --output onto index, bak.bak, ident, sinir, journal.txt, .vemko.lock, N.bak, a link to index | $files | refused; kept"

# A failed stat of an existing output (EIO, injected) is an error: the file
# keeps its bytes and mode.
if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
  printf 'old\n' >"$W/old.csv"
  chmod 640 "$W/old.csv"
  (cd "$W" && strace -f -qq -o /dev/null -P "$W/old.csv" -e trace=%stat,%fstat -e inject=%stat,%fstat:error=EIO \
    "$V" export --data "$D" --output "$W/old.csv" 2>"$W/err")
  status=$?
  e2e_check "a failed stat of the output: an error, the file kept" "2 640 old" \
    "$status $(stat -c %a "$W/old.csv") $(cat "$W/old.csv")"
  echo "table: export --output with every stat of the output failing (EIO) | 1 | status 2; the file keeps its bytes and mode"
else
  echo "skip: no strace (or no tracing allowed here) to make a stat fail"
fi
e2e_finish
