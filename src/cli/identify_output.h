// The results of `vemko identify` in its formats: text (a block a sample),
// CSV (a row a sample, the best candidate), JSON Lines (an object a sample),
// and the identification record (a page a sample, as the analysis window
// prints it). Each names the database: its folder and content hash.
#pragma once

#include <string>

#include "cli/database.h"
#include "cli/identification.h"
#include "cli/sample_input.h"

namespace vemko::cli {

enum class Format { kText, kCsv, kJson, kRecord };

// What comes before the first result: the text's database line, the CSV's
// header; nothing for JSON.
std::string ResultsHeader(Format format, const Database& db, const std::string& dir_label);

// One sample's result; `result` is null for a refused row. A refused row
// has no record (its message goes to standard error); the records of a run
// are kept apart by kRecordSeparator, which the caller writes.
std::string FormatResult(Format format, const Database& db, const std::string& dir_label,
                         const SampleItem& item, const Identification* result);

}  // namespace vemko::cli
