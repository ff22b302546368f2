#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a source file includes a folder that its layer may not use,
or when the tools reach, through what they include, a screen or the console."""
import pathlib
import re
import sys

# What each folder may include besides itself; the CMake libraries link the same.
BELOW_SCREENS = {"views", "app", "database", "engine", "console", "system"}
ALLOWED = {
    "system": set(),
    "engine": set(),
    "console": {"system"},
    "database": {"engine", "system"},
    "app": {"database", "engine", "console", "system"},
    "views": {"app", "database", "engine", "console", "system"},
    "identify": BELOW_SCREENS,
    "upkeep": BELOW_SCREENS,
    "shell": {"identify", "upkeep"} | BELOW_SCREENS,
    "cli": {"database", "engine", "system"},
    "platform": {"app", "console", "system"},
    "okuma": {"platform", "console", "system"},
}
# The programs' mains put the layers together.
MAINS = {"shell/main.cpp": {"cli", "platform"}}
# What the tools may not reach, directly or through the headers they
# include: they are a client of the database and the engine, not of the
# screens.
NOT_FOR_TOOLS = {"console", "app", "views", "identify", "upkeep", "shell", "platform", "okuma"}

INCLUDE = re.compile(r'\s*#\s*include\s+"(([^/"]+)/[^"]+)"')

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
includes = {}
for path in sorted(src.rglob("*")):
    if path.suffix in {".h", ".cpp", ".inc"}:
        rel = path.relative_to(src).as_posix()
        includes[rel] = [(n, m.group(1), m.group(2))
                         for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1)
                         if (m := INCLUDE.match(line))]

bad = []
for rel, found in includes.items():
    folder = rel.split("/")[0]
    if folder not in ALLOWED:
        bad.append(f"{rel}: folder {folder} has no place in the layers")
        continue
    allowed = ALLOWED[folder] | {folder} | MAINS.get(rel, set())
    for n, target, target_folder in found:
        if target_folder not in allowed:
            bad.append(f"{rel}:{n}: {folder} may not include {target_folder}/")

# The tools' include closure, header by header.
for rel in includes:
    if not rel.startswith("cli/"):
        continue
    seen, todo = set(), [(rel, rel)]
    while todo:
        file, chain = todo.pop()
        for _, target, target_folder in includes.get(file, []):
            if target in seen:
                continue
            seen.add(target)
            if target_folder in NOT_FOR_TOOLS:
                bad.append(f"{chain} -> {target}: the tools reach {target_folder}/")
            else:
                todo.append((target, f"{chain} -> {target}"))
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
