#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop and menu bar as they must look, every cell's character and
PC attribute, compared with `tmux capture-pane -p -e -N` on stdin. Prints
"same" or the first differences. Usage: desktop_model.py MENU[:ITEM]
with MENU one of none, system (the system item lit), Encyclopedia,
Utility, Identification, eXit, and ITEM the highlighted item (default 1).
With a second argument "mono" the cells must show no colour at all and the
video attributes of the monochrome look (platform/terminal_mono.h)."""
import sys
import os
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cells import parse_rows
PAL = ["0,0,0", "0,0,170", "0,170,0", "0,170,170", "170,0,0", "170,0,170", "170,85,0",
       "170,170,170", "85,85,85", "85,85,255", "85,255,85", "85,255,255", "255,85,85",
       "255,85,255", "255,255,85", "255,255,255"]
name, _, hl = sys.argv[1].partition(":")
mono = sys.argv[2:] == ["mono"]


def mono_look(ch, attr):
    """The monochrome look of a PC attribute: reverse, bold, underline, blink."""
    fg, bg = attr & 15, attr >> 4 & 7
    look = set()
    if bg in (3, 7):
        look.add("rev")
    if fg >= 8:
        look.add("bold")
    if fg in (4, 12) and ch not in " " and not 0x2500 <= ord(ch) <= 0x259F:
        look.add("ul")
    return frozenset(look), 1 if attr & 0x80 else 0
hl = int(hl or 1)
rows = [[("░", 0x71)] * 80 for _ in range(24)] + [[(" ", 0x71)] * 80]
rows[0] = [(" ", 0x71)] * 80
def put(r, c, text, attr):
    rows[r - 1][c - 1:c - 1 + len(text)] = [(ch, attr) for ch in text]
for col, text, attr in [(2, "≡", 0x47 if name == "system" else 0x74), (7, "E", 0x74),
                        (8, "ncyclopedia   ", 0x70), (28, "U", 0x74), (29, "tility", 0x70),
                        (42, "I", 0x74), (43, "dentification", 0x70), (61, "e", 0x70),
                        (62, "X", 0x74), (63, "it to DOS", 0x70)]:
    put(1, col, text, attr)
menus = {
    "Encyclopedia": (2, 6, 8, 5, [" Read     ", " Edit     "]),
    "Utility": (2, 27, 15, 12, [" Add new one     ", " Change old one  "]),
    "Identification": (2, 41, 8, 9, [" Bacteria "]),
    "eXit": (2, 60, 10, 4, [" End program"]),
}
if name in menus:
    row, col, width, colour, items = menus[name]
    frame, h = 0x70 | colour, len(items)
    put(row, col, "╔" + "═" * (width + 2) + "╗", frame)
    for i, item in enumerate(items, 1):
        put(row + i, col, "║" + " " * (width + 2) + "║", frame)
        put(row + i, col + 1, item, 0x20 if i == hl else 0x70)
        put(row + i, col + width + 4, "░", 0x07)
    put(row + h + 1, col, "╚" + "═" * (width + 2) + "╝", frame)
    put(row + h + 1, col + width + 4, "░", 0x07)
    put(row + h + 2, col + 2, "░" * (width + 3), 0x07)
got = parse_rows(sys.stdin.read())
if got and not got[-1]:
    got = got[:-1]  # after the last line end
# A terminal of 24 rows shows rows 1-24, or 2-25 (see lib.sh e2e_offset).
first = "".join(cell[0] for cell in got[0]) if got else ""
offset = 1 if len(got) < 25 and "eXit to DOS" not in first else 0
diffs = []
for r in range(25):
    if not 0 <= r - offset < len(got):
        continue
    for c in range(80):
        g = got[r - offset]
        cell = g[c] if c < len(g) else (" ", "?", "?", 0)
        if mono:
            want_ch, want_attr = rows[r][c]
            want = (want_ch, "default", "default") + mono_look(want_ch, want_attr)[::-1]
            got_look = (cell[0], cell[1], cell[2], cell[3], cell[4] if len(cell) > 4 else frozenset())
            if got_look != want:
                diffs.append("%d,%d: want %s %s, got %s" % (r + 1, c + 1, want_ch, sorted(want[4]) + [want[3]],
                                                           got_look))
            continue
        fg = PAL.index(cell[1]) if cell[1] in PAL else 99
        bg = PAL.index(cell[2]) if cell[2] in PAL else 99
        attr = bg * 16 + fg + (128 if cell[3] else 0)
        if (cell[0], attr) != rows[r][c]:
            diffs.append("%d,%d: want %s %02X, got %s %02X" % (r + 1, c + 1, rows[r][c][0],
                                                             rows[r][c][1], cell[0], attr))
print("same" if not diffs else "\n".join(diffs[:8]))
