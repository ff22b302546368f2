#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""peak.py FEED INPUT -- CMD...: runs CMD with INPUT on its standard input and
prints its exit status and peak memory (KB, from wait4), its output going to
out.txt (or $PEAK_OUT) and err.txt. FEED: file (INPUT itself), pipe (INPUT written as fast
as the pipe takes it) or slow (its lines first, then the rest a few KB a
time with pauses)."""
import os, subprocess, sys, threading, time

feed, path = sys.argv[1], sys.argv[2]
cmd = sys.argv[sys.argv.index("--") + 1:]
out, err = open(os.environ.get("PEAK_OUT", "out.txt"), "wb"), open("err.txt", "wb")
stdin = open(path, "rb") if feed == "file" else subprocess.PIPE
p = subprocess.Popen(cmd, stdin=stdin, stdout=out, stderr=err)


def write():
    try:
        with open(path, "rb") as f:
            if feed == "pipe":
                while chunk := f.read(1 << 20):
                    p.stdin.write(chunk)
            else:
                # The short rows first, then the long one as a slow writer gives it.
                for _ in range(3):
                    p.stdin.write(f.readline())
                    p.stdin.flush()
                    time.sleep(0.02)
                while chunk := f.read(16 << 10):
                    p.stdin.write(chunk)
                    p.stdin.flush()
                    time.sleep(0.001)
        p.stdin.close()
    except (BrokenPipeError, ValueError):
        pass


if feed != "file":
    t = threading.Thread(target=write, daemon=True)
    t.start()
_, status, usage = os.wait4(p.pid, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)
