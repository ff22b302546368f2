#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads `tmux capture-pane -p -e` on stdin and prints one cell:
"CHAR fg=R,G,B bg=R,G,B blink=0|1" (fg/bg "default" or "idx:N" when the
colour is not given as RGB). Usage: cells.py ROW COL (1-based) [look]; with
"look" the cell's video attributes follow: "bold=0|1 ul=0|1 rev=0|1"."""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_rows(text):
    rows = []
    # tmux sends an attribute only when it changes, across line ends too.
    fg, bg, blink = "default", "default", 0
    look = set()  # "bold", "ul", "rev"
    for line in text.split("\n"):
        cells = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                params = [p for p in re.split("[;:]", m.group(1))] if m.group(1) else ["0"]
                i = 0
                while i < len(params):
                    p = int(params[i] or 0)
                    if p == 0:
                        fg, bg, blink = "default", "default", 0
                        look = set()
                    elif p in (1, 4, 7):
                        look = look | {{1: "bold", 4: "ul", 7: "rev"}[p]}
                    elif p in (22, 24, 27):
                        look = look - {{22: "bold", 24: "ul", 27: "rev"}[p]}
                    elif p == 5:
                        blink = 1
                    elif p == 25:
                        blink = 0
                    elif p in (38, 48) and i + 1 < len(params):
                        if params[i + 1] == "2" and i + 4 < len(params):
                            value = ",".join(params[i + 2:i + 5])
                            i += 4
                        else:
                            value = "idx:" + params[i + 2]
                            i += 2
                        if p == 38:
                            fg = value
                        else:
                            bg = value
                    elif p == 39:
                        fg = "default"
                    elif p == 49:
                        bg = "default"
                    elif 30 <= p <= 37 or 90 <= p <= 97:
                        fg = "idx:%d" % (p - 30 if p < 90 else p - 82)
                    elif 40 <= p <= 47 or 100 <= p <= 107:
                        bg = "idx:%d" % (p - 40 if p < 100 else p - 92)
                    i += 1
                pos = m.end()
                continue
            if line[pos] == "\x1b":  # other escapes: skip to their final byte
                m2 = re.compile(r"\x1b[\[\]()][^a-zA-Z\x07]*[a-zA-Z\x07]?").match(line, pos)
                pos = m2.end() if m2 else pos + 1
                continue
            cells.append((line[pos], fg, bg, blink, frozenset(look)))
            pos += 1
        rows.append(cells)
    return rows


def main():
    row, col = int(sys.argv[1]), int(sys.argv[2])
    rows = parse_rows(sys.stdin.read())
    cells = rows[row - 1] if row - 1 < len(rows) else []
    if col - 1 < len(cells):
        ch, fg, bg, blink, look = cells[col - 1]
    else:
        ch, fg, bg, blink, look = " ", "?", "?", 0, frozenset()
    text = "%s fg=%s bg=%s blink=%d" % (ch, fg, bg, blink)
    if sys.argv[3:] == ["look"]:
        text += " bold=%d ul=%d rev=%d" % tuple(int(a in look) for a in ("bold", "ul", "rev"))
    print(text)


if __name__ == "__main__":
    main()
