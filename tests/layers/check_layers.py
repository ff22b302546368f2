#!/usr/bin/env python3
"""Fails when a source file includes a folder that its layer may not use."""
import pathlib
import re
import sys

# What each folder may include besides itself; the CMake libraries link the same.
ALLOWED = {
    "system": set(),
    "engine": set(),
    "console": {"system"},
    "app": {"console", "system"},
    "views": {"app", "engine", "console", "system"},
    "database": {"views", "app", "engine", "console", "system"},
    "identify": {"views", "app", "engine", "console", "system"},
    "shell": {"database", "identify", "views", "app", "engine", "console", "system"},
    "cli": {"database", "identify", "views", "app", "engine", "console", "system"},
    "platform": {"app", "console", "system"},
    "okuma": {"platform", "console", "system"},
}
# The programs' mains put the layers together.
MAINS = {"shell/main.cpp": {"cli", "platform"}}

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
bad = []
for path in sorted(src.rglob("*")):
    if path.suffix not in {".h", ".cpp", ".inc"}:
        continue
    rel = path.relative_to(src).as_posix()
    folder = rel.split("/")[0]
    if folder not in ALLOWED:
        bad.append(f"{rel}: folder {folder} has no place in the layers")
        continue
    allowed = ALLOWED[folder] | {folder} | MAINS.get(rel, set())
    for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        m = re.match(r'\s*#\s*include\s+"([^/"]+)/', line)
        if m and m.group(1) not in allowed:
            bad.append(f"{rel}:{n}: {folder} may not include {m.group(1)}/")
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
