#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The figures of `vemko identify --top all` (docs/PERFORMANCE.md), each a
ratio within one run, at 100,000 bacteria of 61 tests and 64 samples:

  1. the time on 5 jobs against 1;                 bar: at least 4x faster
  2. peak memory on 15 jobs against 1;             bar: at most 1.5x

    python3 bench/top_all_figures.py BUILD_DIR

The database is made in a temporary folder (never in git); the output goes
to /dev/null, so that no reader of it sets the pace. The machine's load
(/proc/loadavg) is printed along.
"""
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from identify_figures import load, make_database, write_samples  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
VEMKO = os.path.join(BUILD, "vemko")


def run(args):
    """Runs vemko; returns (seconds, peak resident KB)."""
    start = time.perf_counter()
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        raise SystemExit(f"{' '.join(args)}: status {status}")
    return time.perf_counter() - start, usage.ru_maxrss


def main():
    rng = random.Random(32)
    with tempfile.TemporaryDirectory() as tmp:
        db = os.path.join(tmp, "db")
        names, profiles = make_database(db, 100_000, rng)
        samples = os.path.join(tmp, "s.csv")
        write_samples(samples, names, profiles, 64, rng)
        figures = {}
        for jobs in (1, 5, 15):
            args = [VEMKO, "identify", "--data", db, "--top", "all", "--jobs", str(jobs), samples]
            figures[jobs] = run(args)
            seconds, kb = figures[jobs]
            print(f"--top all, {jobs:2} jobs: {seconds:.2f} s, peak {kb / 1024:.0f} MB, load {load()}")
        print(f"5 jobs against 1: {figures[1][0] / figures[5][0]:.2f}x faster (bar: at least 4)")
        print(f"15 jobs against 1: {figures[15][1] / figures[1][1]:.2f}x the peak memory (bar: at most 1.5)")


if __name__ == "__main__":
    main()
