#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The figures of `vemko identify` (docs/PERFORMANCE.md), each a ratio within one run.

Generates, in a temporary folder (never in git), databases of 10,000, 100,000
and 1,000,000 bacteria of 61 tests and the sample sets, then measures:

  1. the whole `identify` (JSON, one job) on 10,000 samples against 10,000
     bacteria, per sample, over the engine's own Analyse on the same samples
     (bench/figures/engine_time.cpp);                      bar: at most 1.5
  2. the same at 100,000 bacteria, per sample, over the figure of 1.;
                                                           bar: at most 12
  3. peak memory, 15 jobs, 100,000 bacteria, 1,000,000 samples streamed from
     standard input over 10,000 samples;                   bar: at most 1.2,
                                                           and 256 MB
  4. one job against all processors (10,000 bacteria, 10,000 samples).
  and that a database of 1,000,000 bacteria loads and identifies.

    python3 bench/identify_figures.py BUILD_DIR [--quick]

--quick uses 2,000 samples for 1. and 2. and 100,000 for 3. The machine's
load (/proc/loadavg) is printed along.
"""
import os
import random
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
QUICK = "--quick" in sys.argv
VEMKO = os.path.join(BUILD, "vemko")
ENGINE = os.path.join(BUILD, "bench", "vemko_engine_time")
TESTS = 61
COMMON = [5, 10, 18, 50, 82, 90, 95]

# A byte of randomness to a profile code: about 30% blank, 50% the common
# percentages, 20% any percentage (as bench/identify_batch_bench.cpp draws them).
TABLE = bytearray(256)
for b in range(256):
    if b < 77:
        TABLE[b] = 32
    elif b < 205:
        TABLE[b] = 100 + COMMON[(b - 77) * 7 // 128]
    else:
        TABLE[b] = 100 + (b - 205) * 100 // 50
TABLE = bytes(TABLE)


def make_database(folder, n, rng):
    os.makedirs(folder)
    names = ["Test %d" % t for t in range(1, TESTS + 1)]
    with open(os.path.join(folder, "ident"), "wb") as f:
        f.write(b"".join(s.encode() + b"\r\n" for s in names))
    with open(os.path.join(folder, "sinir"), "wb") as f:
        f.write(b" 80 \r\n")
    profiles = []
    with open(os.path.join(folder, "index"), "wb") as fi, open(os.path.join(folder, "bak.bak"), "wb") as fb:
        chunk = 10000
        for start in range(0, n, chunk):
            raw = rng.randbytes(TESTS * min(chunk, n - start)).translate(TABLE)
            idx, bak = [], []
            for k in range(min(chunk, n - start)):
                number = start + k + 1
                p = raw[k * TESTS:(k + 1) * TESTS]
                profiles.append(p) if len(profiles) < 20000 else None
                idx.append(b" %d \r\n Bacterium %d\r\n" % (number, rng.randrange(10 ** 6)))
                bak.append(b" %d \r\n" % number + p + b"\r\n")
            fi.write(b"".join(idx))
            fb.write(b"".join(bak))
    return names, profiles


def sample_rows(names, profiles, count, rng, tests=20, every=1):
    """CSV rows: each a bacterium's median strain on about `tests` tests; with
    `every` above 1, only every so many rows, the others without a result."""
    yield ("id," + ",".join(names) + "\n").encode()
    blank = "," * (TESTS - 1)
    for i in range(count):
        if i % every:
            yield ("s%d," % i + blank + "\n").encode()
            continue
        p = profiles[rng.randrange(len(profiles))]
        cells = [""] * TESTS
        for j in rng.sample(range(TESTS), tests):
            c = p[j]
            if c >= 100:
                # Profile place j holds test 61 - j.
                cells[TESTS - 1 - j] = "+" if c >= 150 else "-"
        yield ("s%d," % i + ",".join(cells) + "\n").encode()


def write_samples(path, *args, **kw):
    with open(path, "wb") as f:
        for row in sample_rows(*args, **kw):
            f.write(row)


def run(args, stdin=None, feed=None):
    """Runs vemko; returns (seconds, peak resident KB, output bytes)."""
    start = time.perf_counter()
    p = subprocess.Popen(args, stdin=subprocess.PIPE if feed else stdin, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    out = 0
    if feed:
        import threading

        def pump():
            for row in feed:
                p.stdin.write(row)
            p.stdin.close()
        t = threading.Thread(target=pump)
        t.start()
    while True:
        b = p.stdout.read(1 << 20)
        if not b:
            break
        out += len(b)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = status
    if feed:
        t.join()
    seconds = time.perf_counter() - start
    if status != 0:
        raise SystemExit(f"{' '.join(args)}: status {status}")
    return seconds, usage.ru_maxrss, out


def load():
    return open("/proc/loadavg").read().split()[0]


def main():
    rng = random.Random(22)
    n_samples = 2000 if QUICK else 10000
    n_stream = 100000 if QUICK else 1000000
    procs = os.cpu_count()
    print(f"machine: {procs} processors, load {load()} (1 min) at the start")
    with tempfile.TemporaryDirectory(dir=os.environ.get("VEMKO_BENCH_DIR")) as tmp:
        db10k, db100k, db1m = (os.path.join(tmp, d) for d in ("db10k", "db100k", "db1m"))
        names, prof10k = make_database(db10k, 10000, rng)
        _, prof100k = make_database(db100k, 100000, rng)
        s10k, s100k = os.path.join(tmp, "s10k.csv"), os.path.join(tmp, "s100k.csv")
        write_samples(s10k, names, prof10k, n_samples, rng)
        write_samples(s100k, names, prof100k, n_samples, rng)

        # 1. identify against the engine, 10,000 bacteria.
        engine10k = float(subprocess.check_output([ENGINE, db10k, s10k]).split()[0])
        t, _, _ = run([VEMKO, "identify", "--data", db10k, "--format", "json", "--jobs", "1", s10k])
        whole10k = t / n_samples
        print(f"1. identify per sample, 10,000 bacteria, JSON, 1 job: {whole10k * 1e3:.3f} ms; "
              f"engine's Analyse {engine10k * 1e3:.3f} ms; ratio {whole10k / engine10k:.2f} (bar 1.5)")
        # 2. 100,000 bacteria.
        t, _, _ = run([VEMKO, "identify", "--data", db100k, "--format", "json", "--jobs", "1", s100k])
        whole100k = t / n_samples
        print(f"2. identify per sample, 100,000 bacteria: {whole100k * 1e3:.3f} ms; "
              f"ratio to 10,000 bacteria {whole100k / whole10k:.2f} (bar 12)")
        # 4. one job against all processors.
        t1, _, _ = run([VEMKO, "identify", "--data", db10k, "--format", "json", "--jobs", "1", s10k])
        tall, _, _ = run([VEMKO, "identify", "--data", db10k, "--format", "json", "--jobs", str(procs), s10k])
        print(f"4. {procs} jobs against one: {t1 / tall:.2f} times as fast ({t1:.2f} s, {tall:.2f} s), "
              f"load {load()}")
        # 3. peak memory, 15 jobs, streamed from standard input. A million
        # samples of 20 tests would keep all processors busy for minutes: in
        # both runs every 100th sample has 20 tests, the others none (each
        # still ranked by similarity against every bacterium and written).
        jobs = str(min(15, procs))
        cmd = [VEMKO, "identify", "--data", db100k, "--format", "json", "--jobs", jobs, "-"]
        _, real, _ = run(cmd, feed=sample_rows(names, prof100k, n_samples, rng))
        _, few, _ = run(cmd, feed=sample_rows(names, prof100k, 10000, rng, every=100))
        t, many, out = run(cmd, feed=sample_rows(names, prof100k, n_stream, rng, every=100))
        print(f"3. peak memory, {jobs} jobs, 100,000 bacteria, from standard input: {n_samples:,} samples of "
              f"20 tests {real / 1024:.1f} MB; 1 in 100 of 20 tests: 10,000 samples {few / 1024:.1f} MB, "
              f"{n_stream:,} samples {many / 1024:.1f} MB ({t:.1f} s, {out / 1e9:.2f} GB out); "
              f"ratio {many / few:.3f} (bar 1.2, and 256 MB), load {load()}")
        del prof10k, prof100k
        # A database of 1,000,000 bacteria loads and identifies.
        _, prof1m = make_database(db1m, 1000000, rng)
        s1m = os.path.join(tmp, "s1m.csv")
        write_samples(s1m, names, prof1m, 100, rng)
        t, peak, _ = run([VEMKO, "identify", "--data", db1m, "--format", "json", s1m])
        print(f"   1,000,000 bacteria: 100 samples identified in {t:.1f} s (loading included), "
              f"peak {peak / 1024:.0f} MB")
    print(f"load {load()} (1 min) at the end")


if __name__ == "__main__":
    main()
