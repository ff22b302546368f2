// The results of `vemko identify` in its three formats: text (a block a
// sample), CSV (a row a sample, the best candidate), JSON Lines (an object
// a sample). Each names the database: its folder and content hash.
#pragma once

#include <string>

#include "database/database.h"
#include "cli/identification.h"
#include "cli/sample_input.h"

namespace vemko::cli {

enum class Format { kText, kCsv, kJson };

// What comes before the first result: the text's database line, the CSV's
// header; nothing for JSON.
std::string ResultsHeader(Format format, const Database& db, const std::string& dir_label);

// One sample's result; `result` is null for a refused row.
std::string FormatResult(Format format, const Database& db, const std::string& dir_label,
                         const SampleItem& item, const Identification* result);

}  // namespace vemko::cli
