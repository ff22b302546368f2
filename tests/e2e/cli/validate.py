# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks every line of JSON Lines files against identify's JSON Schema.

    validate.py SCHEMA FILE...   prints "ok N" (N lines checked) or the first faults
"""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1]))
validator = jsonschema.Draft202012Validator(schema)
validator.check_schema(schema)
faults, lines = [], 0
for path in sys.argv[2:]:
    for n, line in enumerate(open(path, encoding="utf-8"), 1):
        lines += 1
        for e in validator.iter_errors(json.loads(line)):
            faults.append(f"{path}:{n}: {'/'.join(map(str, e.absolute_path))}: {e.message}")
print(f"ok {lines}" if not faults and lines else "\n".join(faults[:10]) or "no lines")
