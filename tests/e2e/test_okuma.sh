#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The viewer okuma on a code page 857 file: Turkish letters, a rule line,
# CR LF lines with stray CRs; its keys, its search, its ways out (Ctrl+C
# too); control bytes, very many and very long lines; files it cannot show.
# On a terminal of 24 rows the page is one line shorter.
source "$(dirname "$0")/lib.sh"
e2e_init
S=$((E2E_ROWS < 25 ? E2E_ROWS : 25))  # the status line's row
P=$((S - 1))                            # lines on a page

python3 - "$E2E_DATA/view.txt" <<'PY'
import sys
lines = [b"Ba\x9fl\x8dk: \x80ay \x9fi\x9fe \xa6\x98\x99\x9a", b"\xc4" * 40, b"stray\rCR"]
lines += [b"line %d" % i for i in range(4, 61)]
lines[40] = b"line 41 \x80A\x9eI \x98stanbul"
open(sys.argv[1], "wb").write(b"\r\n".join(lines) + b"\r\n")
PY
# The status line: the file name, the lines shown and how far that is.
status() {
  local right="Lines $1 of 60  $2   P: print  Esc: quit "
  printf ' %-*s%s' $((79 - ${#right})) view.txt "${right% }"
}

e2e_start -- "$OKUMA_BIN" view.txt
e2e_wait_for "Lines 1-$P of 60"
e2e_check "Turkish letters" "Başlık: Çay şişe ĞİÖÜ" "$(e2e_line 1)"
e2e_check "rule line" "$(printf '─%.0s' $(seq 40))" "$(e2e_line 2)"
e2e_check "stray CR not shown" "strayCR" "$(e2e_line 3)"
e2e_check "last row of the page" "line $P" "$(e2e_line "$P")"
e2e_check "status line" "$(status "1-$P" "$((P * 100 / 60))%")" "$(e2e_line "$S")"
e2e_check "text colours" "B fg=170,170,170 bg=0,0,170 blink=0" "$(e2e_term_cell 1 1)"

e2e_keys Down
e2e_wait_for "Lines 2-$S of 60"
e2e_check "Down scrolls one line" "$(printf '─%.0s' $(seq 40))" "$(e2e_line 1)"
e2e_keys PPage
e2e_wait_for "Lines 1-$P of 60"
e2e_keys NPage
e2e_wait_for "Lines $S-$((2 * P)) of 60"
e2e_check "PgDn shows the next page" "line $S" "$(e2e_line 1)"
e2e_keys End
e2e_wait_for "Lines $((61 - P))-60 of 60"
e2e_check "End shows the last line at the bottom" "line 60" "$(e2e_line "$P")"
e2e_check "status line at the end" "$(status "$((61 - P))-60" 100%)" "$(e2e_line "$S")"
e2e_keys Down
e2e_keys Home
e2e_wait_for "Lines 1-$P of 60"
e2e_check "Home goes back to the top" "Başlık: Çay şişe ĞİÖÜ" "$(e2e_line 1)"
e2e_keys Up

# Search as in less: / and the text on the status line, Enter; the line of
# the match at the top with the match highlighted; n for the next one.
e2e_text "/"
e2e_wait_for "/"
e2e_text "çaşı istan"
e2e_wait_for "/çaşı istan"
e2e_check "the text typed on the status line" "/çaşı istan" "$(e2e_line "$S" | sed 's/ *$//')"
e2e_keys Enter
e2e_wait_for "Lines 41-"
e2e_check "the match at the top" "line 41 ÇAŞI İstanbul" "$(e2e_line 1)"
e2e_check "the match highlighted" "Ç fg=0,0,170 bg=170,170,170 blink=0|n fg=0,0,170 bg=170,170,170 blink=0" \
  "$(e2e_term_cell 1 9)|$(e2e_term_cell 1 18)"
e2e_check "the rest in the text's colours" "l fg=170,170,170 bg=0,0,170 blink=0|b fg=170,170,170 bg=0,0,170 blink=0" \
  "$(e2e_term_cell 1 1)|$(e2e_term_cell 1 19)"
e2e_keys Home
e2e_wait_for "Lines 1-$P of 60"
e2e_text "/line 5"
e2e_keys Enter
e2e_wait_for "Lines 5-"
e2e_text "n"
e2e_wait_for "Lines 50-"
e2e_check "n: the next match" "line 50" "$(e2e_line 1)"
e2e_text "N"
e2e_wait_for "Lines 5-"
e2e_text "/nowhere"
e2e_keys Enter
e2e_wait_for "Pattern not found"
e2e_check "no match: where it was" "line 5" "$(e2e_line 1)"
e2e_keys Up
e2e_wait_for "Lines 4-"
e2e_check "the keys move after a search" "line 4" "$(e2e_line 1)"
e2e_keys q
e2e_check "q: exit status" "0" "$(e2e_wait_exit)"
e2e_check "q: terminal modes back" "$(cat "$E2E_WORK/stty.before")" "$(cat "$E2E_WORK/stty.after")"
e2e_check "q: main screen" "0" "$(e2e_pane '#{alternate_on}')"
e2e_check "the file is unchanged" "60" "$(grep -c $'\r$' "$E2E_DATA/view.txt")"

e2e_tmux kill-server
e2e_start -- "$OKUMA_BIN" view.txt
e2e_wait_for "Lines 1-$P"
e2e_text "/x"
e2e_wait_for "/x"
e2e_keys Escape
e2e_wait_for "Lines 1-$P"
e2e_check "Esc closes the search line only" "yes" "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"
e2e_keys Escape
e2e_check "Esc: exit status" "0" "$(e2e_wait_exit)"

e2e_tmux kill-server
e2e_start -- "$OKUMA_BIN" missing.txt
e2e_wait_for "cannot open missing.txt: No such file or directory"
e2e_keys Space
e2e_check "missing file: exit status" "1" "$(e2e_wait_exit)"

# On a terminal too small the notice shows and keys typed blind are
# dropped; enlarged, the page comes back where it was.
e2e_tmux kill-server
E2E_ROWS=23 e2e_start -- "$OKUMA_BIN" view.txt
e2e_wait_for "terminal too small: 80x24 needed"
e2e_keys q
e2e_settle
e2e_tmux resize-window -t 0 -x 80 -y 24
e2e_wait_for "Lines 1-23 of 60"
e2e_check "24 rows: the status line on row 24" "$(status 1-23 38%)" "$(e2e_line 24)"
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_wait_for "Lines 1-24 of 60"
e2e_check "small terminal: q typed blind did not end it" "yes" "$(e2e_alive "$(e2e_program_pid)" && echo yes || echo no)"
e2e_keys NPage
e2e_wait_for "Lines 25-48 of 60"
e2e_tmux resize-window -t 0 -x 100 -y 40
e2e_settle
e2e_check "larger terminal: the page at the top left" "line 25" "$(e2e_line 1 | sed 's/ *$//')"
e2e_keys q
e2e_check "after the resizes: exit status" "0" "$(e2e_wait_exit)"

# Control bytes show as their glyphs and never reach the terminal as
# commands; the status line stays whole.
printf '\001\002\033[2J\007\033]0;x\007 end\r\nnext\r\n' >"$E2E_DATA/ctl.bin"
e2e_tmux kill-server
e2e_start -- "$OKUMA_BIN" ctl.bin
e2e_wait_for "Lines 1-2 of 2"
e2e_check "control bytes as glyphs" "☺☻←[2J•←]0;x• end" "$(e2e_line 1)"
e2e_check "the line after them" "next" "$(e2e_line 2)"
e2e_check "status line intact" " ctl.bin" "$(e2e_line "$S" | cut -c1-8)"
e2e_keys q
e2e_wait_exit >/dev/null

# Ctrl+C, under a shell as a user runs it: the interrupt's status and the
# shell's terminal as it was.
e2e_tmux kill-server
e2e_start PS1='$ ' -- bash --norc --noprofile -i
e2e_wait_for '$'
e2e_text "stty -g > $E2E_WORK/stty.shell; \"$OKUMA_BIN\" view.txt"
e2e_keys Enter
e2e_wait_for "Lines 1-$P of 60"
e2e_keys C-c
e2e_text 'r=$?; stty -g > '"$E2E_WORK"'/stty.interrupted; echo "ended $r"'
e2e_keys Enter
e2e_wait_for "ended 130"
e2e_check "Ctrl+C: terminal modes back" "$(cat "$E2E_WORK/stty.shell")" "$(cat "$E2E_WORK/stty.interrupted")"
e2e_check "Ctrl+C: main screen" "0" "$(e2e_pane '#{alternate_on}')"

# Two million lines and a line of a million characters: End and Right go
# straight there.
python3 - "$E2E_DATA" <<'PY2'
import sys
open(sys.argv[1] + "/many.txt", "wb").write(b"\r\n" * 1999999 + b"last\r\n")
open(sys.argv[1] + "/wide.txt", "wb").write(b"w" * 1000000 + b"<\r\n")
PY2
e2e_tmux kill-server
e2e_start -- "$OKUMA_BIN" many.txt
e2e_wait_for "Lines 1-$P of 2000000"
e2e_keys End
e2e_wait_for "Lines $((2000001 - P))-2000000 of 2000000"
e2e_check "last of two million lines" "last" "$(e2e_line "$P")"
e2e_keys Home
e2e_text "/LAST"
e2e_keys Enter
e2e_wait_for "Lines 2000000-2000000 of 2000000"
e2e_check "search through two million lines" "last" "$(e2e_line 1)"
e2e_keys Escape
e2e_wait_exit >/dev/null
e2e_tmux kill-server
e2e_start -- "$OKUMA_BIN" wide.txt
e2e_wait_for "Lines 1-1 of 1"
e2e_keys End Right
e2e_wait_for "column 9"
e2e_check "wide line moved sideways" "$(printf 'w%.0s' $(seq 80))" "$(e2e_line 1)"
e2e_keys q
e2e_wait_exit >/dev/null

# Files that cannot be shown: a clear message, a key, status 1.
mkdir "$E2E_DATA/folder"
truncate -s 65M "$E2E_DATA/huge.txt"
mkfifo "$E2E_DATA/pipe"
for case in "folder:Is a directory" "huge.txt:File too large" "pipe:not a regular file"; do
  e2e_tmux kill-server
  e2e_start -- "$OKUMA_BIN" "${case%%:*}"
  e2e_wait_for "cannot open ${case%%:*}: ${case#*:}"
  e2e_keys Space
  e2e_check "${case%%:*}: exit status" "1" "$(e2e_wait_exit)"
done

# Not on a terminal: the text as UTF-8.
e2e_check "to a pipe: UTF-8 text" "Başlık: Çay şişe ĞİÖÜ" "$(cd "$E2E_DATA" && "$OKUMA_BIN" view.txt | head -n 1 | tr -d '\r')"
e2e_finish
