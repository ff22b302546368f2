// SPDX-License-Identifier: GPL-3.0-or-later
// The results as a laboratory information system takes them: HL7 v2.5.1
// ORU^R01 messages and FHIR R4 bundles, one a sample, the organism coded
// from codes.csv or with a local code. A refused sample makes none (its
// message goes to standard error).
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "cli/organism_codes.h"
#include "cli/sample_input.h"
#include "database/database.h"
#include "database/sample_identification.h"

namespace vemko::cli {

// What every message of a run shares.
struct LisRun {
  const Database* db = nullptr;
  OrganismCodes codes;
  std::time_t when = 0;  // the messages' time (RecordClock)
  bool mllp = false;     // HL7: each message framed for MLLP, no batch
};

class LisWriter {
 public:
  virtual ~LisWriter() = default;
  // Before the first message and after the last (`messages` written).
  virtual std::string Header() const = 0;
  virtual std::string Footer(size_t messages) const = 0;
  // One sample's message, appended to out; nothing for a refused one.
  virtual void Append(std::string* out, const SampleItem& item, const Identification* result) const = 0;
};

std::unique_ptr<LisWriter> MakeHl7Writer(LisRun run);
std::unique_ptr<LisWriter> MakeFhirWriter(LisRun run);

// The sample's own digest in 32 small hex digits: of its id, results, the
// lab's numbers, the threshold and the database's hash, so that the same
// input gives the same message ids and different samples differ.
std::string SampleDigest(const SampleItem& item, const Database& db);

// LOINC 41852-5, the code of an organism identification.
inline constexpr char kOrganismLoinc[] = "41852-5";
inline constexpr char kOrganismLoincName[] = "Microorganism or agent identified in Specimen";
// The method, in the local code system.
inline constexpr char kMethodCode[] = "willcox";
inline constexpr char kMethodName[] = "Probabilistic identification (Willcox), Vemko";

}  // namespace vemko::cli
