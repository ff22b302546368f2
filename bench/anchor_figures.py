#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""`vemko identify` against a numpy/OpenBLAS script that gives the same figures,
and the engine against the measured matrix-product floor (docs/PERFORMANCE.md).

    python3 bench/anchor_figures.py BUILD_DIR ANCHOR_DIR [--core N] [--sizes 1000,10000,...]

ANCHOR_DIR holds anchor_identify.py, gen_db.py, gen_profiles.py, compare.py and
gemm.py. Run with Debian's /usr/bin/python3; the script runs them with
python3-numpy and libopenblas0-pthread, OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE
unset, OPENBLAS_NUM_THREADS=1 on one core (taskset -c N, default 9) and unset on
all. The databases and samples are made in a temporary folder. One run each;
the load average is printed beside every figure.

Figures, per size (bacteria):
  engine    vemko_engine_time (blocks of 32, as identify runs it) per sample,
            and the floor: 976 flop a bacterium (the script's four products:
            likelihoods 2x122, gains 2x122, similarity 2x183 and 2x61) at the
            rate of gemm.py's square product on the same core
  identify  the whole command (--top 5 --format json --jobs 1) against the script
            (--sim-top 5), wall time of each on the same core, and the largest
            difference of W (compare.py); then both on all cores
  load      at the largest size: identify on an empty input, time and peak memory
"""
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

BUILD, ANCHOR = sys.argv[1], sys.argv[2]
CORE = sys.argv[sys.argv.index("--core") + 1] if "--core" in sys.argv else "9"
SIZES = ([int(x) for x in sys.argv[sys.argv.index("--sizes") + 1].split(",")] if "--sizes" in sys.argv
         else [1000, 10000, 100000, 1000000])
SAMPLES = {1000: 4000, 10000: 4000, 100000: 1000, 1000000: 256}
VEMKO = os.path.join(BUILD, "vemko")
ENGINE = os.path.join(BUILD, "bench", "vemko_engine_time")
PY = "/usr/bin/python3"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load():
    return open("/proc/loadavg").read().split()[0]


def blas_env(threads):
    env = {k: v for k, v in os.environ.items() if k not in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")}
    env.pop("OPENBLAS_NUM_THREADS", None)
    if threads:
        env["OPENBLAS_NUM_THREADS"] = str(threads)
    return env


def timed(args, env=None, out=subprocess.DEVNULL):
    """Wall seconds, peak memory (MB) and standard output of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    run = subprocess.run(args, env=env, stdout=out, stderr=subprocess.PIPE, text=True, check=True)
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return seconds, max(peak, before) / 1024, run


def peak_of(args):
    """Peak memory (MB) of one run, measured in a child of its own."""
    code = ("import resource, subprocess, sys, time; t = time.perf_counter(); "
            "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True); "
            "print(time.perf_counter() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024)")
    seconds, peak = subprocess.run([PY, "-c", code] + args, capture_output=True, text=True,
                                   check=True).stdout.split()
    return float(seconds), float(peak)


def main():
    pin = ["taskset", "-c", CORE]
    gemm = subprocess.run(pin + [PY, os.path.join(ANCHOR, "gemm.py"), "2000"], env=blas_env(1),
                          capture_output=True, text=True, check=True).stdout
    rate = float(re.search(r"min-time ([0-9.]+)", gemm).group(1))
    kernel = re.search(r"kernel=(\S+)", gemm).group(1)
    print(f"# matrix-product floor: {rate:.1f} GFLOP/s on core {CORE}, OpenBLAS kernel {kernel} (load {load()})")
    with tempfile.TemporaryDirectory(prefix="vemko-anchor-") as tmp:
        env = dict(os.environ, VEMKO_CHECKOUT=SOURCE)
        rows = []
        for n in SIZES:
            db = os.path.join(tmp, f"db{n}")
            csv = os.path.join(tmp, f"s{n}.csv")
            subprocess.run([PY, os.path.join(ANCHOR, "gen_db.py"), str(n), db, "--no-ency"], env=env,
                           stdout=subprocess.DEVNULL, check=True)
            subprocess.run([PY, os.path.join(ANCHOR, "gen_profiles.py"), db, str(SAMPLES[n]), csv, "7"], check=True)
            count = SAMPLES[n]
            engine = subprocess.run(pin + [ENGINE, db, csv, "5"], capture_output=True, text=True, check=True)
            engine_s = float(engine.stdout.split()[0])
            floor_s = 976.0 * n / (rate * 1e9)
            mine, theirs = os.path.join(tmp, "v.jsonl"), os.path.join(tmp, "a.jsonl")
            la = load()
            with open(mine, "w") as f:
                v1, _, _ = timed(pin + [VEMKO, "identify", "--data", db, "--format", "json", "--top", "5",
                                        "--jobs", "1", csv], out=f)
            a1, _, _ = timed(pin + [PY, os.path.join(ANCHOR, "anchor_identify.py"), db, csv, "--sim-top", "5",
                                    "--out", theirs], env=blas_env(1))
            diff = subprocess.run([PY, os.path.join(ANCHOR, "compare.py"), mine, theirs], capture_output=True,
                                  text=True, check=True).stdout
            w = re.search(r"'W': '([^']+)'", diff).group(1)
            with open(os.devnull, "w") as f:
                vall, _, _ = timed([VEMKO, "identify", "--data", db, "--format", "json", "--top", "5", csv], out=f)
            aall, _, _ = timed([PY, os.path.join(ANCHOR, "anchor_identify.py"), db, csv, "--sim-top", "5",
                                "--out", theirs], env=blas_env(0))
            rows.append((n, count, engine_s, floor_s, v1, a1, w, vall, aall, la, load()))
            print(f"{n}: engine {engine_s * 1e3:.3f} ms/sample, floor {floor_s * 1e3:.3f} ms "
                  f"(x{engine_s / floor_s:.2f}); one core: vemko {v1:.2f} s, script {a1:.2f} s (x{a1 / v1:.1f}), "
                  f"W within {w}; all cores: vemko {vall:.2f} s, script {aall:.2f} s (x{aall / vall:.1f}); "
                  f"load {la} then {load()}", flush=True)
        big = max(SIZES)
        empty = os.path.join(tmp, "empty.csv")
        with open(os.path.join(tmp, f"s{big}.csv")) as f, open(empty, "w") as g:
            g.write(f.readline())
        files = sum(os.path.getsize(os.path.join(tmp, f"db{big}", x)) for x in ("index", "bak.bak", "ident"))
        la = load()
        seconds, peak = peak_of(pin + [VEMKO, "identify", "--data", os.path.join(tmp, f"db{big}"), "--format",
                                       "json", empty])
        print(f"load at {big}: {seconds:.2f} s, peak {peak:.0f} MB for {files / 1e6:.0f} MB of files "
              f"(x{peak * 1024 * 1024 / files:.2f}); load {la}")
        print("\n| bacteria | samples | engine ms/sample | floor ms | engine/floor | vemko 1 core s | script 1 core s "
              "| ratio | W max diff | vemko all s | script all s | ratio | load avg |")
        print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
        for n, count, e, fl, v1, a1, w, vall, aall, la, lb in rows:
            print(f"| {n:,} | {count:,} | {e * 1e3:.3f} | {fl * 1e3:.3f} | {e / fl:.2f} | {v1:.2f} | {a1:.2f} | "
                  f"{a1 / v1:.1f} | {w} | {vall:.2f} | {aall:.2f} | {aall / vall:.1f} | {la}, {lb} |")


if __name__ == "__main__":
    main()
