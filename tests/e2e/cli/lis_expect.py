# SPDX-License-Identifier: GPL-3.0-or-later
"""What a laboratory information system should receive for each identified
sample: the organism's codes from codes.csv (or the local code), the status
and the note, worked out from identify's JSON line."""
import csv
import json

LOCAL = "urn:vemko:local"
HL7_SYSTEMS = {"http://snomed.info/sct": "SCT", "http://loinc.org": "LN", LOCAL: "L"}
ACCEPTED = {"species", "species group", "genus"}


def read_codes(path):
    """codes.csv as {("record", N) or ("name", folded): [(system, code, display), ...]}."""
    codes = {}
    if not path:
        return codes
    for row in csv.DictReader(open(path, encoding="utf-8-sig")):
        key = ("record", int(row["record"])) if row["record"].strip() else ("name", row["name"].strip().upper())
        codes.setdefault(key, []).append((row["system"].strip(), row["code"].strip(), row["display"].strip()))
    return codes


def records_by_name(export_csv):
    return {r["name"]: int(r["record"]) for r in csv.DictReader(open(export_csv, encoding="utf-8"))}


def codings(line, codes, records):
    """The organism's codes, its own first."""
    a = line["answer"]
    if a["level"] == "species":
        name = a["names"][0]
        return codes.get(("record", records[name])) or codes.get(("name", name.upper())) or \
            [(LOCAL, str(records[name]), name)]
    if a["level"] in ACCEPTED:
        name = a["names"][0]
        return codes.get(("name", name.upper())) or [(LOCAL, name, name)]
    return codes.get(("name", "NOT IDENTIFIED")) or [(LOCAL, "not identified", "Not identified")]


def accepted(line):
    return line["answer"]["level"] in ACCEPTED


def display_name(line):
    a = line["answer"]
    return a["names"][0] if a["level"] in ACCEPTED else "Not identified"


def identified(jsonl, input_csv):
    """The JSON lines of the identified samples, each with the lab's numbers
    of its input row as _accession, _isolate and _patient."""
    rows = {r["id"]: r for r in csv.DictReader(open(input_csv, encoding="utf-8-sig"))}
    out = []
    for line in map(json.loads, open(jsonl, encoding="utf-8")):
        if "error" in line:
            continue
        row = rows.get(line["id"], {})
        for k in ("accession", "isolate", "patient"):
            line["_" + k] = row.get(k, "")
        out.append(line)
    return out
