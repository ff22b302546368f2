# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks identify's FHIR lines field by field against its JSON lines for the
same input.

    read_fhir.py NDJSON JSONL INPUT.csv EXPORT.csv TIME [CODES.csv]
prints "ok N" (N bundles) or the faults."""
import json
import sys

import lis_expect as X

ndjson, jsonl, input_csv, export, when = sys.argv[1:6]
codes = X.read_codes(sys.argv[6] if len(sys.argv) > 6 else None)
records = X.records_by_name(export)
want = X.identified(jsonl, input_csv)
bundles = [json.loads(l) for l in open(ndjson, encoding="utf-8")]
faults = []
FHIR_SYSTEMS = {v: k for k, v in X.HL7_SYSTEMS.items()}


def check(what, expected, got):
    if expected != got:
        faults.append(f"{what}: expected {expected!r}, got {got!r}")


check("bundles", len(want), len(bundles))
ids = set()
for line, b in zip(want, bundles):
    who = line["id"]
    check(f"{who}: Bundle.type", "collection", b["type"])
    check(f"{who}: Bundle.timestamp", when, b["timestamp"])
    ids.add(b["id"])
    kinds = {e["resource"]["resourceType"]: e for e in b["entry"]}
    check(f"{who}: entries", ["DiagnosticReport", "Observation"], sorted(kinds))
    report, obs = kinds["DiagnosticReport"]["resource"], kinds["Observation"]["resource"]
    status = "final" if X.accepted(line) else "preliminary"
    for r in (report, obs):
        check(f"{who}: {r['resourceType']}.status", status, r["status"])
        check(f"{who}: {r['resourceType']}.code", ("http://loinc.org", "41852-5"),
              (r["code"]["coding"][0]["system"], r["code"]["coding"][0]["code"]))
        check(f"{who}: {r['resourceType']}.subject", line["_patient"] or None,
              r.get("subject", {}).get("identifier", {}).get("value"))
    check(f"{who}: DiagnosticReport.result", [{"reference": kinds["Observation"]["fullUrl"]}], report["result"])
    check(f"{who}: DiagnosticReport.identifier", line["_accession"] or None,
          (report.get("identifier") or [{}])[0].get("value"))
    c = [(FHIR_SYSTEMS.get(s, s), code, d) for s, code, d in X.codings(line, codes, records)]
    got = [(x["system"], x["code"], x["display"]) for x in obs["valueCodeableConcept"]["coding"]]
    check(f"{who}: valueCodeableConcept.coding", c, got)
    check(f"{who}: valueCodeableConcept.text", X.display_name(line), obs["valueCodeableConcept"]["text"])
    check(f"{who}: method", "willcox", obs["method"]["coding"][0]["code"])
    check(f"{who}: device names the version and hash", True,
          line["version"] in obs["device"]["display"] and line["database"]["hash"] in obs["device"]["display"])
    check(f"{who}: specimen", line["_isolate"] or None, obs.get("specimen", {}).get("identifier", {}).get("value"))
    note = obs["note"][0]["text"]
    a = line["answer"]
    check(f"{who}: note", True, note.startswith("Not identified") != X.accepted(line) and all(n in note for n in a["names"]))
    comp = {x["code"]["coding"][0]["code"]: x for x in obs.get("component", [])}
    if a["score"] is None:
        check(f"{who}: no score component", {}, comp)
    else:
        check(f"{who}: score", a["score"], comp["score"]["valueQuantity"]["value"])
        check(f"{who}: band", a["band"], comp["band"]["valueString"])
check("bundle ids differ between samples", len(bundles), len(ids))
print("\n".join(faults) if faults else f"ok {len(bundles)}")
