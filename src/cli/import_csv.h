// SPDX-License-Identifier: GPL-3.0-or-later
// A new database from CSV, as `vemko import` writes it: the files, with
// their bytes exactly as the Add and Change screens would write them, or
// every reason the CSV was refused.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/tables.h"

namespace vemko::cli {

inline constexpr size_t kMaxNameLength = 37;
inline constexpr size_t kMaxTestNameLength = 19;
inline constexpr int kMaxTests = kProfileLength;

struct ImportedDatabase {
  // File names and bytes (code page 857, CR LF): "index", "bak.bak",
  // "ident", "sinir" and one encyclopedia file per bacterium.
  std::vector<std::pair<std::string, std::string>> files;
  int bacteria = 0;
  int tests = 0;
  // "FILE:LINE: column N: ..." for each refusal; the files are then empty.
  std::vector<std::string> errors;
};

// The CSV: a header of an optional "record", "name", then the test names
// in catalogue order; a row per bacterium, each cell a whole percentage
// from 0 to 100 or empty for unknown. `label` names the file in messages.
ImportedDatabase ReadImportCsv(std::string_view data, const std::string& label);

}  // namespace vemko::cli
