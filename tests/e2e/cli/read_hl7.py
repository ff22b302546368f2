# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads identify's HL7 v2 output back with python-hl7 and checks every
named field against identify's JSON lines for the same input.

    read_hl7.py HL7 JSONL INPUT.csv EXPORT.csv TIME [CODES.csv] [--mllp]
prints "ok N" (N messages) or the faults."""
import json
import sys

import hl7

import lis_expect as X

args = [a for a in sys.argv[1:] if a != "--mllp"]
mllp = "--mllp" in sys.argv
hl7_path, jsonl, input_csv, export, when = args[:5]
codes = X.read_codes(args[5] if len(args) > 5 else None)
records = X.records_by_name(export)
want = X.identified(jsonl, input_csv)
raw = open(hl7_path, encoding="utf-8", newline="").read()
faults = []


def check(what, expected, got):
    if str(expected) != str(got):
        faults.append(f"{what}: expected {expected!r}, got {got!r}")


if mllp:
    frames = raw.split("\x1c\r")
    check("mllp: the last frame ends the data", "", frames[-1])
    check("mllp: every frame starts with VT", True, all(f.startswith("\x0b") for f in frames[:-1]))
    messages = [hl7.parse(f[1:]) for f in frames[:-1]]
else:
    f = hl7.parse_file(raw)
    check("FHS-7", when, f.header[7])
    check("FTS-1", 1, f.trailer[1])
    check("batches", 1, len(f))
    messages = list(f[0])
    check("BTS-1", len(want), f[0].trailer[1])
check("messages", len(want), len(messages))
ids = set()
for line, m in zip(want, messages):
    who = line["id"]
    msh = m.segment("MSH")
    check(f"{who}: MSH-9", "ORU^R01^ORU_R01", msh[9])
    check(f"{who}: MSH-11", "P", msh[11])
    check(f"{who}: MSH-12", "2.5.1", msh[12])
    check(f"{who}: MSH-7", when, msh[7])
    ids.add(str(msh[10]))
    names = [str(s[0]) for s in m]
    patient = line["_patient"]
    check(f"{who}: PID only with a patient", bool(patient), "PID" in names)
    if patient:
        check(f"{who}: PID-3", patient, m.unescape(str(m.segment("PID")[3])))
    obr = m.segment("OBR")
    check(f"{who}: OBR-3", line["_accession"], m.unescape(str(obr[3])))
    check(f"{who}: OBR-4", "41852-5", obr[4][0][0])
    status = "F" if X.accepted(line) else "P"
    check(f"{who}: OBR-25", status, obr[25])
    obx = m.segments("OBX")
    o = obx[0]
    check(f"{who}: OBX-2", "CWE", o[2])
    check(f"{who}: OBX-3", "41852-5^Microorganism or agent identified in Specimen^LN", o[3])
    check(f"{who}: OBX-4", line["_isolate"], m.unescape(str(o[4])))
    c = X.codings(line, codes, records)
    value = o[5][0]
    check(f"{who}: OBX-5 code", c[0][1], m.unescape(str(value[0])))
    check(f"{who}: OBX-5 display", c[0][2], m.unescape(str(value[1])))
    check(f"{who}: OBX-5 system", X.HL7_SYSTEMS.get(c[0][0], c[0][0]), m.unescape(str(value[2])))
    if len(c) > 1:
        check(f"{who}: OBX-5 alternate code", c[1][1], m.unescape(str(value[3])))
    check(f"{who}: OBX-11", status, o[11])
    check(f"{who}: OBX-14", when, o[14])
    check(f"{who}: OBX-17", "willcox", o[17][0][0])
    check(f"{who}: OBX-18", line["database"]["hash"], o[18][0][0])
    # The note after the organism: the answer in words.
    at = names.index("OBX")
    check(f"{who}: NTE after OBX 1", "NTE", names[at + 1])
    note = m.unescape(str(m.segments("NTE")[0][3]))
    a = line["answer"]
    if a["level"] in X.ACCEPTED:
        check(f"{who}: the note names the answer", True, a["names"][0] in note and a["band"] in note)
    else:
        check(f"{who}: the note says not identified", True, note.startswith("Not identified"))
        check(f"{who}: the note names the closest", True, all(n in note for n in a["names"]))
    if a["score"] is None:
        check(f"{who}: no score OBX", 1, len(obx))
    else:
        check(f"{who}: score OBX-2", "NM", obx[1][2])
        check(f"{who}: score OBX-5", f"{a['score'] * 100:.2f}", obx[1][5])
        check(f"{who}: band NTE", a["band"], m.unescape(str(m.segments("NTE")[1][3])))
check("MSH-10 differs between samples", len(messages), len(ids))
print("\n".join(faults) if faults else f"ok {len(messages)}")
