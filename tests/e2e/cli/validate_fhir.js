// Validates every line of NDJSON files as a FHIR R4 resource with the npm
// package fhir (from $FHIR_MODULES/node_modules). Without a terminology
// server its warnings about value sets are expected; prints "ok N" (N
// lines) or each error and "errors N".
const path = require('path');
const fs = require('fs');
const { Fhir } = require(path.join(process.env.FHIR_MODULES || '/usr/local/lib/vemko-test', 'node_modules', 'fhir'));

const fhir = new Fhir();
let lines = 0;
let errors = 0;
for (const file of process.argv.slice(2)) {
  fs.readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
    if (!line) return;
    lines++;
    let resource;
    try {
      resource = JSON.parse(line);
    } catch (e) {
      errors++;
      console.log(`${file}:${i + 1}: not JSON: ${e.message}`);
      return;
    }
    for (const m of fhir.validate(resource, { errorOnUnexpected: true }).messages) {
      if (m.severity === 'error') {
        errors++;
        console.log(`${file}:${i + 1}: ${m.location}: ${m.message}`);
      }
    }
  });
}
console.log(errors ? `errors ${errors}` : `ok ${lines}`);
