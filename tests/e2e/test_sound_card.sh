#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cues through the sound card, with no sound card: HOME points at an
# .asoundrc whose default device writes every sample to a file. The About
# screen's tick and tune and Alt+H's ErrorSignal are checked for frequency
# and length, and the same run with VEMKO_SOUND=wav:PATH gives the same
# samples.
source "$(dirname "$0")/lib.sh"
e2e_init

CARD="$E2E_WORK/card.raw"
e2e_sound_card_to "$CARD"

# About (its tick, then the tune after the count), n, n, a key back to the
# desktop, then Alt+H and Alt+X typed at once: the second waits its turn.
play_cues() {
  e2e_start_vemko "HOME=$E2E_WORK/home" "CUPS_SERVER=$E2E_WORK/no-cups.sock" "$@"
  e2e_wait_for "eXit to DOS" || e2e_finish
  e2e_keys Space
  e2e_keys Enter
  e2e_wait_for "README.TXT file   ?(y/n):" || e2e_finish
  e2e_text n
  e2e_wait_for "bacteria present ?(y/n):" || e2e_finish
  e2e_text n
  e2e_wait_for "Please read the README.TXT file" || e2e_finish
  e2e_text x
  e2e_wait_gone "Please read" || e2e_finish
  e2e_wait_for "eXit to DOS" || e2e_finish
  e2e_keys M-h M-x
  e2e_check "exit status" "0" "$(e2e_wait_exit)"
  e2e_tmux kill-server
}

# VEMKO_SOUND unset (empty): the sound card.
play_cues "VEMKO_SOUND="
[ -s "$CARD" ] || { echo "FAIL: nothing reached the default device"; exit 1; }

# Tone by tone: frequency, sounding and silent seconds. A note of 1/28 at
# tempo 120 lasts 240 / (28 * 120) s and sounds 7/8 of it; a tick is
# 1/18.2 s; the five ticks of ErrorSignal follow each other without a gap.
check_samples() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, what = sys.argv[1], sys.argv[2]
RATE = 44100
data = open(path, "rb").read()
if what == "wav":
    ok = data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt " and data[36:40] == b"data"
    if not ok or struct.unpack("<I", data[40:44])[0] != len(data) - 44:
        print("FAIL: %s is not a complete WAV file" % path); sys.exit(1)
    data = data[44:]
s = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])

# Stretches of sound (a square wave never touches zero), split further
# where the half-period changes: a tone that follows another at once.
tones = []
i, n = 0, len(s)
while i < n and s[i] == 0: i += 1
while i < n:
    start = i
    while i < n and s[i] != 0: i += 1
    end = i
    while i < n and s[i] == 0: i += 1
    flips = [k for k in range(start + 1, end) if (s[k] > 0) != (s[k - 1] > 0)]
    runs = [(flips[k], flips[k + 1] - flips[k]) for k in range(len(flips) - 1)]
    groups, cur, ref = [], [], None
    for k, (at, h) in enumerate(runs):
        if ref is not None and abs(h - ref) > 0.05 * ref + 1:
            nxt = runs[k + 1][1] if k + 1 < len(runs) else h
            if abs(nxt - ref) > 0.05 * ref + 1:
                groups.append(cur)
                cur, ref = [(at, h)], nxt
                continue
        cur.append((at, h))
        pure = [x[1] for x in (cur[1:] if groups else cur)]
        ref = sorted(pure)[len(pure) // 2] if pure else ref
    groups.append(cur)
    for g, runs_g in enumerate(groups):
        t0 = start if g == 0 else runs_g[0][0]
        t1 = groups[g + 1][0][0] if g + 1 < len(groups) else end
        pure = [x[1] for x in (runs_g[1:] if g else runs_g)] or [x[1] for x in runs_g]
        freq = RATE / (2.0 * sum(pure) / len(pure)) if pure else 0
        silent = (i - end) if g + 1 == len(groups) else 0
        tones.append((freq, (t1 - t0) / RATE, silent / RATE))

tick = 1 / 18.2
note = 240 / (28 * 120)
want = [(400, tick, 0)] + [(f, note * 7 / 8, note / 8) for f in (220, 247, 220)] + \
       [(1400, 5 * tick, 0)]
heard = "\n".join("  %.1f Hz %.4f s + %.4f s" % t for t in tones)
fails = []
if len(tones) != len(want):
    fails.append("%d tones instead of %d" % (len(tones), len(want)))
for k, (h, w) in enumerate(zip(tones, want)):
    if abs(h[0] - w[0]) > 0.02 * w[0]:
        fails.append("tone %d: %.1f Hz, not %d Hz" % (k + 1, h[0], w[0]))
    for part, name in ((1, "sounds"), (2, "is silent")):
        if abs(h[part] - w[part]) > max(0.04 * w[part], 0.0015):
            fails.append("tone %d %s %.4f s, not %.4f s" % (k + 1, name, h[part], w[part]))
total = sum(w[1] + w[2] for w in want)
if abs(len(s) / RATE - total) > 0.005 * total:
    fails.append("%.4f s in all, not %.4f s" % (len(s) / RATE, total))
if fails:
    print("FAIL: " + "; ".join(fails) + "\n" + heard); sys.exit(1)
print("ok: %s holds the cues' frequencies and lengths\n%s" % (what, heard))
PY
}
check_samples "$CARD" "sound card" || E2E_FAILURES=$((E2E_FAILURES + 1))

# The same keys with the WAV sink: one synthesiser, the same samples.
WAV="$E2E_WORK/cues.wav"
play_cues "VEMKO_SOUND=wav:$WAV"
check_samples "$WAV" wav || E2E_FAILURES=$((E2E_FAILURES + 1))
if cmp -s <(tail -c +45 "$WAV") "$CARD"; then
  echo "ok: the sound card got the WAV file's samples"
else
  echo "FAIL: the sound card's samples differ from the WAV file's"
  E2E_FAILURES=$((E2E_FAILURES + 1))
fi
e2e_finish
