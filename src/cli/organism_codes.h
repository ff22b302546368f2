// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's codes of the organisms, "codes.csv" in the data folder (UTF-8
// CSV: record, name, system, code, display): a row codes a bacterium by its
// record number, or a genus, a species or the answer "not identified" by its
// name; a record or name may have a row for each code system. An answer
// without a row is sent with a local code: the record number of a
// bacterium, else the name, in the system kLocalCodeSystem.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "database/answer.h"
#include "database/sample_identification.h"
#include "database/database.h"

namespace vemko::cli {

inline constexpr char kLocalCodeSystem[] = "urn:vemko:local";
// The name that codes the answer "not identified" (letter case ignored).
inline constexpr char kNotIdentifiedName[] = "not identified";

struct Coding {
  std::string system;   // a URI (http://snomed.info/sct) or an HL7 table 0396 name (SCT)
  std::string code;
  std::string display;  // UTF-8
};

struct OrganismCodes {
  std::map<int, std::vector<Coding>> by_record;
  std::map<std::string, std::vector<Coding>> by_name;  // by folded code page 857 name
  // "codes.csv:LINE: what is wrong", for `check` and the warnings.
  std::vector<std::string> problems;
};

// Reads codes.csv, checking each row against the database: a record that
// does not exist, a name that is no genus or species of it, a row given
// twice for the same system, a row without a system or code.
OrganismCodes ReadOrganismCodes(std::string_view csv, const Database& db);

// The codes of an answer, its own first; the local code where codes.csv has
// none. An "either of two" answer is coded as not identified.
std::vector<Coding> AnswerCodings(const LabAnswer& answer, const Database& db, const OrganismCodes& codes);

// The name of the answer as a text (UTF-8): the bacterium, the species, the
// genus, or "Not identified".
std::string AnswerDisplayName(const LabAnswer& answer);

// The answer in words (UTF-8), for notes: the band and what was found, or
// why nothing was; the names of both for "either of two".
std::string AnswerNote(const LabAnswer& answer, const Identification& identified, const Database& db);

// The HL7 v2 name of a code system (table 0396): "LN", "SCT", "L" for the
// local system; a system that is no URI known here is given as it stands.
std::string Hl7CodeSystem(std::string_view system);
// The FHIR URI of a code system given by its HL7 name ("SCT"); a URI as it
// stands.
std::string FhirCodeSystem(std::string_view system);

}  // namespace vemko::cli
