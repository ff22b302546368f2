// The samples to identify: protocol files ("N.HST") and CSV files of
// responses, read into profiles laid out as the test grid writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.h"

namespace vemko::cli {

struct SampleItem {
  std::string id;      // UTF-8: the protocol's file name, or the CSV's id
  std::string where;   // "FILE:LINE", for messages
  std::string sample;  // the profile; empty for a refused row
  std::string error;   // why the row was refused; empty when it was not
};

// Small letters of code page 857 text as capitals (ASCII and the Turkish
// pairs), as test names are matched.
std::string FoldCase(std::string_view cp857);

// A text of UTF-8 in code page 857, if every character has a byte there.
std::optional<std::string> Cp857Of(std::string_view utf8);

// Reads a CSV of responses: a header of "id" and test names (as in
// "ident", letter case and blanks around them ignored), then one sample a
// row: "+", "-", "*" or "v", empty for a test not done. Refused rows come
// back with their error; a header that names an unknown test refuses the
// whole file (false, and the reason in file_error).
bool ReadSampleCsv(std::string_view data, const std::string& label, const Database& db,
                   std::vector<SampleItem>* items, std::string* file_error);

// A protocol file's first line as the sample, padded or cut as the grid's
// F1 key loads it; id is its file name. A line with a byte that is none of
// the grid's codes (blank, 100, 150, 200) is refused at that byte.
SampleItem ReadProtocolSample(std::string_view text, const std::string& path, const Database& db);

// Reads one INPUT of the command line ("-" is CSV on standard input; a
// name ending in ".HST", in any letter case, a protocol file; anything
// else CSV). False when the whole input was refused (file_error says why).
bool ReadSampleInput(const std::string& input, const Database& db, std::vector<SampleItem>* items,
                     std::string* file_error);

}  // namespace vemko::cli
