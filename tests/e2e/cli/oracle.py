# SPDX-License-Identifier: GPL-3.0-or-later
"""An oracle for `vemko identify`, computed from the data files alone: the
similarity ranking as the screen lists it and the Willcox analysis of the
measures (likelihoods, W, Wb and the background class, modal fraction, d,
z, n, verdict, next tests, rests on).

    oracle.py check DATA RESULTS.jsonl SAMPLES.json   compare results with the oracle
    oracle.py samples DATA OUTDIR                     write samples (protocols and CSV)
"""
import json
import math
import os
import sys


def lines(path):
    raw = open(path, "rb").read().split(b"\x1a")[0].split(b"\n")
    out = [l[:-1] if l.endswith(b"\r") else l for l in raw]
    return out[:-1] if out and out[-1] == b"" else out


def find(data, name):
    for f in os.listdir(data):
        if f.lower() == name:
            return os.path.join(data, f)
    return os.path.join(data, name)


def load(data):
    idx = lines(find(data, "index"))
    names = [idx[i + 1] for i in range(0, len(idx) - 1, 2)]
    records = [int(idx[i]) for i in range(0, len(idx) - 1, 2)]
    bak = lines(find(data, "bak.bak"))
    profiles = {int(bak[i]): bak[i + 1] for i in range(0, len(bak) - 1, 2)}
    tests = [t.ljust(20)[:19].strip(b" ").decode("cp857") for t in lines(find(data, "ident"))]
    sinir = open(find(data, "sinir"), "rb").read().split(b"\r\n")[0].strip().split(b" ")[0]
    bacteria = [(records[k], names[k].strip(b" ").decode("cp857"), names[k], profiles.get(k + 1, b""))
                for k in range(len(names))]
    return bacteria, tests, float(sinir)


def similarity(sample, bacteria, threshold):
    cands = []
    for record, name, line, p in bacteria:
        s = n = 0
        for j in range(len(sample)):
            a, b = sample[j], p[j] if j < len(p) else 32
            if a > 32 and b > 32:
                n += 1
                s += 100 - abs(a - b)
        sim = min(s // max(n, 1), 99)
        if sim >= threshold:
            cands.append((str(sim).encode() + b"%" + line.ljust(37)[:34], record, sim, n))
    cands.sort(key=lambda c: bytes(c[0]).upper(), reverse=True)
    return cands


def fraction(code):
    if 100 <= code <= 200:
        return min(max((code - 100) / 100, 0.01), 0.99)
    return None


def analyse(sample, bacteria, count):
    """The measures of the engine, plainly."""
    def code(p, t):
        i = 61 - t
        return p[i] if i < len(p) else 32
    used = [(t, 1 if code(sample, t) == 200 else 0) for t in range(1, count + 1) if code(sample, t) in (100, 200)]
    if not used or not bacteria:
        return None
    def logl(p, answers):
        total = []
        for t, r in answers:
            q = fraction(code(p, t))
            q = 0.5 if q is None else q
            total.append(math.log(q if r else 1 - q))
        return math.fsum(total)
    def weights(answers):
        logs = [logl(b[3], answers) for b in bacteria]
        top = max(logs)
        ex = [math.exp(l - top) for l in logs]
        z = math.fsum(ex)
        return logs, [e / z for e in ex]
    def best(logs):
        b = 0
        for i in range(1, len(logs)):
            if logs[i] > logs[b] + 1e-12:
                b = i
        return b
    logs, W = weights(used)
    # The background class: per used test the mean of the known unclamped
    # fractions with one half added as a pseudo-bacterium, held to .01-.99.
    lb = []
    for t, r in used:
        known = [(code(b[3], t) - 100) / 100 for b in bacteria if 100 <= code(b[3], t) <= 200]
        q = min(max((math.fsum(known) + 0.5) / (len(known) + 1), 0.01), 0.99)
        lb.append(math.log(q if r else 1 - q))
    lb = math.fsum(lb)
    top = max(max(logs), lb)
    zb = math.fsum(math.exp(l - top) for l in logs) + math.exp(lb - top)
    Wb = [math.exp(l - top) / zb for l in logs]
    background = math.exp(lb - top) / zb
    scores = []
    for i, (record, name, line, p) in enumerate(bacteria):
        modal = logs[i] - math.fsum(math.log(max(fraction(code(p, t)) or 0.5, 1 - (fraction(code(p, t)) or 0.5)))
                                    for t, r in used)
        known = [(fraction(code(p, t)), r) for t, r in used if fraction(code(p, t)) is not None]
        n = len(known)
        d = z = None
        if n:
            sq = sum((r - q) ** 2 for q, r in known)
            m = sum(q * (1 - q) for q, r in known) / n
            s = math.sqrt(sum(q * (1 - q) * (1 - 2 * q) ** 2 for q, r in known)) / n
            d = math.sqrt(sq / n)
            z = (sq / n - m) / s if s > 0 else 0.0
        scores.append({"index": i, "record": record, "W": W[i], "Wb": Wb[i], "modal": math.exp(modal), "d": d, "z": z, "n": n})
    order = sorted(range(len(bacteria)), key=lambda i: (-round(logs[i], 9), i))
    def h(ws):
        return -math.fsum(w * math.log2(w) for w in ws if w > 0)
    gains = {}
    for t in range(1, count + 1):
        # A test done, also with a variable result, is not one to do next.
        if t in dict(used) or code(sample, t) == 150:
            continue
        qs = [fraction(code(b[3], t)) for b in bacteria]
        if all(q is None for q in qs):
            continue
        qs = [0.5 if q is None else q for q in qs]
        P = math.fsum(w * q for w, q in zip(W, qs))
        plus = [w * q / P for w, q in zip(W, qs)]
        minus = [w * (1 - q) / (1 - P) for w, q in zip(W, qs)]
        gains[t] = h(W) - P * h(plus) - (1 - P) * h(minus)
    first = best(logs)
    rests = []
    for k, (t, r) in enumerate(used):
        flipped = list(used)
        flipped[k] = (t, 1 - r)
        if best(weights(flipped)[0]) != first:
            rests.append(t)
    return {"scores": scores, "order": order, "gains": gains, "rests_on": rests, "used": len(used),
            "background": background}


def verdict(w):
    if w >= 0.999: return "Excellent identification"
    if w >= 0.99: return "Very good identification"
    if w >= 0.90: return "Good identification"
    if w >= 0.80: return "Acceptable identification"
    return "Not identified: more tests needed"


def close(a, b, rel=1e-9, abs_=1e-12):
    return abs(a - b) <= max(rel * max(abs(a), abs(b)), abs_)


def check(data, results_path, samples_path):
    bacteria, tests, threshold = load(data)
    samples = json.load(open(samples_path))
    failures = []
    def fail(sid, what):
        failures.append(f"{sid}: {what}")
    seen = 0
    for line in open(results_path, encoding="utf-8"):
        r = json.loads(line)
        sid = r["id"]
        if "error" in r:
            continue
        seen += 1
        sample = bytes(samples[sid])
        # The similarity list, as the screen lists it.
        want = [(c[1], c[2], c[3]) for c in similarity(sample, bacteria, threshold)]
        got = [(s["record"], s["similarity"], s["tests"]) for s in r["similarity"]]
        if want != got:
            fail(sid, f"similarity {got[:3]}... where the screen lists {want[:3]}...")
        a = analyse(sample, bacteria, len(tests))
        if a is None:
            if r["willcox"] or r["verdict"] != "No test result to work with":
                fail(sid, "results for a sample without a used test")
            continue
        top = [a["scores"][i] for i in a["order"][: len(r["willcox"])]]
        if [s["record"] for s in r["willcox"]] != [s["record"] for s in top]:
            fail(sid, f"willcox order {[s['record'] for s in r['willcox']]} where {[s['record'] for s in top]}")
        for g, w in zip(r["willcox"], top):
            for key in ("W", "modal"):
                if not close(g[key], w[key], 1e-9, 1e-15):
                    fail(sid, f"{key} of {g['record']}: {g[key]!r} where {w[key]!r}")
            for key in ("d", "z"):
                if (g[key] is None) != (w[key] is None) or (w[key] is not None and not close(g[key], w[key], 1e-9, 1e-9)):
                    fail(sid, f"{key} of {g['record']}: {g[key]!r} where {w[key]!r}")
            if g["n"] != w["n"]:
                fail(sid, f"n of {g['record']}: {g['n']} where {w['n']}")
        if abs(math.fsum(s["W"] for s in a["scores"]) - 1) > 1e-12:
            fail(sid, "the oracle's W do not sum to 1")
        if r["verdict"] != verdict(top[0]["Wb"]):
            fail(sid, f"verdict {r['verdict']!r} for Wb {top[0]['Wb']}")
        for g, w in zip(r["willcox"], top):
            if not close(g["Wb"], w["Wb"], 1e-9, 1e-15):
                fail(sid, f"Wb of {g['record']}: {g['Wb']!r} where {w['Wb']!r}")
        if not close(r["background"], a["background"], 1e-9, 1e-15):
            fail(sid, f"background {r['background']!r} where {a['background']!r}")
        # Gains below a thousandth of a bit are never suggested.
        gains = {t: g for t, g in a["gains"].items() if g >= 0.001}
        ranked = sorted(gains.values(), reverse=True)
        for n in r["next_tests"]:
            t = tests.index(n["test"]) + 1
            if t not in gains or not close(n["gain"], gains[t], 1e-6, 1e-9):
                fail(sid, f"gain of {n['test']}: {n['gain']} where {gains.get(t)}")
        if len(r["next_tests"]) != min(3, len(gains)) or (r["next_tests"] and ranked[len(r["next_tests"]) - 1] > r["next_tests"][-1]["gain"] + 1e-9):
            fail(sid, f"next tests {[n['test'] for n in r['next_tests']]} are not the best three")
        if [tests.index(t) + 1 for t in r["rests_on"]] != a["rests_on"]:
            fail(sid, f"rests on {r['rests_on']} where {[tests[t - 1] for t in a['rests_on']]}")
    for f in failures[:20]:
        print("  " + f)
    print(f"checked {seen} results, {len(failures)} differences")
    return 1 if failures or seen == 0 else 0


def samples(data, out):
    """Protocol files and a CSV of median strains, with some tests left out."""
    bacteria, tests, threshold = load(data)
    known = {}
    rows = []
    for k, (record, name, line, p) in enumerate(bacteria):
        sample = bytearray(b" " * 61)
        cells = []
        for t in range(1, len(tests) + 1):
            c = p[61 - t] if 61 - t < len(p) else 32
            v = ""
            if 100 <= c <= 200 and (t + k) % 5 != 0:
                v = "+" if c >= 150 else "-"
                if (t * k) % 17 == 3:
                    v = "v"
            if v:
                sample[61 - t] = {"+": 200, "-": 100, "v": 150}[v]
            cells.append(v)
        sid = f"median-{record}"
        known[sid] = list(sample)
        rows.append([sid] + cells)
        if k % 16 == 0:
            with open(os.path.join(out, f"{record}.HST"), "wb") as f:
                f.write(bytes(sample) + b"\r\n")
            known[f"{record}.HST"] = list(sample)
    known["blank"] = [32] * 61
    rows.append(["blank"] + [""] * len(tests))
    def field(x):
        return '"' + x.replace('"', '""') + '"' if any(c in x for c in ',"') else x
    header = ["ID"] + [t.upper() if i % 2 else f" {t} " for i, t in enumerate(tests)]
    with open(os.path.join(out, "samples.csv"), "w", encoding="utf-8") as f:
        f.write(",".join(field(h) for h in header) + "\r\n")
        for r in rows:
            f.write(",".join(field(c) for c in r) + "\r\n")
    json.dump(known, open(os.path.join(out, "samples.json"), "w"))


if __name__ == "__main__":
    if sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3], sys.argv[4]))
    samples(sys.argv[2], sys.argv[3])
