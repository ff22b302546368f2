// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/import_csv.h"

#include <map>

#include "cli/csv.h"
#include "database/database.h"
#include "cli/sample_input.h"
#include "database/addition_intent.h"
#include "database/database_files.h"
#include "database/tables.h"
#include "system/codepage.h"
#include "system/number_format.h"

namespace vemko::cli {
namespace {

// Parses a CSV into the bytes of a database's files, or into a list of refusals. ReadImportCsv
// checks the header first, since the columns of the tests follow from it, then goes through the
// rows and gathers names and profiles side by side, so that index k in both is bacterium k + 1.
// Most refusals do not stop the reading, so one run can report many; an unusable header line or
// wrong leading columns do. The files are built only when the error list is empty, and the helpers
// above them turn single cells into code page 857 text or percentage codes.
bool SameWord(std::string_view text, std::string_view word) {
  std::string t = Trimmed(text);
  if (t.size() != word.size()) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if ((t[i] >= 'A' && t[i] <= 'Z' ? t[i] + 32 : t[i]) != word[i]) return false;
  return true;
}

// A name or test name in code page 857, or the reason it cannot be one.
std::string Cp857Text(const std::string& utf8, size_t limit, std::string* out) {
  // The result is empty on success, and only then is *out set; after a refusal the caller's string
  // is unchanged. The limit counts bytes of code page 857, one for each character, so "é" counts
  // once although it takes two bytes in UTF-8.
  auto bytes = Cp857Of(utf8);
  if (!bytes) return QuotedText(utf8) + " has a character that code page 857 does not hold";
  for (unsigned char c : *bytes)
    if (c < 0x20) return QuotedText(utf8) + " holds a control character";
  // The message leaves out the count when the text is longer than kQuotedCharacters.
  if (bytes->size() > limit)
    return QuotedText(utf8) +
           (bytes->size() > kQuotedCharacters ? "" : " has " + std::to_string(bytes->size()) + " characters") +
           "; at most " + std::to_string(limit);
  *out = std::move(*bytes);
  return {};
}

// A cell's code: 100 + the percentage, a blank for an empty cell, 0 when
// it is not a whole number from 0 to 100.
int PercentCode(const std::string& cell) {
  // "0" gives 100, "37" gives 137 and "100" gives 200, so neither a blank (32) nor the refusal 0
  // can be mistaken for a percentage.
  if (cell.empty()) return ' ';
  // At most three digits reach stoi, which therefore cannot throw or overflow. "-5", "5.0" and
  // "1000" end here, "101" on the last line; "007" passes as 7.
  if (cell.size() > 3 || cell.find_first_not_of("0123456789") != std::string::npos) return 0;
  int v = std::stoi(cell);
  return v <= 100 ? 100 + v : 0;
}

}  // namespace

ImportedDatabase ReadImportCsv(std::string_view data, const std::string& label) {
  ImportedDatabase out;
  auto error = [&](int line, size_t column, const std::string& text) {
    out.errors.push_back(label + ":" + std::to_string(line) + ": " +
                         (column ? "column " + std::to_string(column) + ": " : "") + text);
  };
  CsvReader reader(data);
  CsvRecord header;
  if (!reader.Next(&header)) {
    error(1, 0, "no header line (record, name, then the test names)");
    return out;
  }
  if (!header.error.empty()) {
    error(header.line, static_cast<size_t>(header.error_column), header.error);
    return out;
  }
  const bool has_record = !header.fields.empty() && SameWord(header.fields[0], "record");
  // Counted from 0 this is the first test's column; counted from 1, as messages count, it is the
  // column of "name". With "record,name,A" it is 2: A is fields[2], and "name" is column 2.
  const size_t first_test = has_record ? 2 : 1;
  if (header.fields.size() < first_test || !SameWord(header.fields[first_test - 1], "name")) {
    error(header.line, first_test, "the columns must begin with 'name' (or 'record', 'name')");
    return out;
  }
  std::vector<std::string> tests;
  // The columns of the tests by their names as identify matches them:
  // letter case folded.
  std::map<std::string, size_t> test_columns;
  for (size_t c = first_test; c < header.fields.size(); ++c) {
    std::string name = Trimmed(header.fields[c]), bytes;
    if (name.empty()) {
      error(header.line, c + 1, "a test needs a name");
      continue;
    }
    std::string why = Cp857Text(name, kMaxTestNameLength, &bytes);
    if (!why.empty()) {
      error(header.line, c + 1, "test name " + why);
    } else if (auto [it, fresh] = test_columns.emplace(FoldCase(bytes), c); !fresh) {
      error(header.line, c + 1, "test " + QuotedText(name) + " is given twice (also column " + std::to_string(it->second + 1) + ")");
    }
    // A refused name is added too, as an empty string, so that the tests after it keep their
    // places; a column without a name was skipped above.
    tests.push_back(bytes);
  }
  if (tests.empty()) error(header.line, 0, "no test columns after 'name'");
  // The column reported is the first one beyond the limit.
  if (tests.size() > static_cast<size_t>(kMaxTests))
    error(header.line, first_test + kMaxTests + 1,
          std::to_string(tests.size()) + " tests; a database holds at most " + std::to_string(kMaxTests));

  const int test_count = static_cast<int>(tests.size());
  // With too many tests the profile grows to their number, so the rows can still be checked
  // without writing past its end, though the import is already refused.
  const size_t profile_length = std::max<size_t>(kProfileLength, tests.size());
  std::vector<std::string> names, profiles;
  std::map<std::string, int> name_lines;
  CsvRecord row;
  // Every row counts for the record numbers, a refused one too.
  int place = 0;
  while (reader.Next(&row)) {
    ++place;
    if (!row.error.empty()) {
      error(row.line, static_cast<size_t>(row.error_column), row.error);
      continue;
    }
    // Without the same number of fields, cells could not be matched to tests, so the row's cells
    // are not looked at.
    if (row.fields.size() != header.fields.size()) {
      error(row.line, 0, FieldCount(row.fields.size()) + " where the header has " +
                             std::to_string(header.fields.size()));
      continue;
    }
    if (has_record) {
      std::string record = Trimmed(row.fields[0]);
      // Compared as text: in the first row only "1" passes, not "01" or "1.0".
      if (record != std::to_string(place))
        error(row.line, 1, "record " + QuotedText(record) + " where the records run 1, 2, 3 ... in the order of the rows (" +
                               std::to_string(place) + " here)");
    }
    std::string name = Trimmed(row.fields[first_test - 1]), bytes;
    if (name.empty()) {
      error(row.line, first_test, "a bacterium needs a name");
    } else if (std::string why = Cp857Text(name, kMaxNameLength, &bytes); !why.empty()) {
      error(row.line, first_test, "name " + why);
    } else if (auto it = name_lines.find(bytes); it != name_lines.end()) {
      error(row.line, first_test, "the name " + QuotedText(name) + " is already on line " + std::to_string(it->second));
    } else {
      name_lines[bytes] = row.line;
    }
    std::string profile(profile_length, ' ');
    for (size_t c = first_test; c < row.fields.size(); ++c) {
      std::string cell = Trimmed(row.fields[c]);
      int code = PercentCode(cell);
      if (code == 0) {
        error(row.line, c + 1, "percentage " + QuotedText(cell) + " is not a whole number from 0 to 100");
        continue;
      }
      int t = static_cast<int>(c - first_test) + 1;
      // The test can exceed test_count when a header column had no name: with "name,A,,B" there
      // are two tests, but B's cell gives t = 3. Codes above 127 do not fit a signed char, so they
      // must be read back as unsigned char.
      if (t <= test_count) profile[TestIndex(t, test_count)] = static_cast<char>(code);
    }
    // Refused rows that get this far are added too; the return on errors below keeps them out of
    // the files.
    names.push_back(bytes);
    profiles.push_back(profile);
  }
  if (names.empty() && out.errors.empty()) error(header.line, 0, "no bacteria after the header");
  if (!out.errors.empty()) return out;

  // The bytes the screens write: Add's records and text, Write's profiles.
  std::string index, bak, ident;
  for (size_t k = 0; k < names.size(); ++k) {
    std::string number = FormatNumber(static_cast<double>(k + 1)) + "\r\n";
    // In "index" the line end stands between records, so the last name has none after it; in
    // "bak.bak" each profile is closed by one.
    index += (k ? "\r\n" : "") + number + " " + names[k];
    bak += number + profiles[k] + "\r\n";
  }
  for (const std::string& t : tests) ident += t + "\r\n";
  out.files = {{"index", index}, {"bak.bak", bak}, {"ident", ident},
               {"sinir", FormatNumber(kDefaultThreshold, /*single_precision=*/false) + "\r\n"}};
  for (size_t k = 0; k < names.size(); ++k)
    out.files.emplace_back(EncyclopediaFileName(static_cast<int>(k + 1)), EncyclopediaText(names[k]));
  out.bacteria = static_cast<int>(names.size());
  out.tests = test_count;
  return out;
}

}  // namespace vemko::cli
