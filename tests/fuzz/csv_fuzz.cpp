// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as CSV (the files of identify and import): the reader ends,
// each record's line and error column are where they can be, and the
// records read without error, written again with CsvLine, read back as
// the same fields. The record ends found as the bytes come (how a stream
// is cut into blocks), byte by byte or at once, are where the reader ends
// its records, with commas or semicolons.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "fuzz_files.h"

namespace {

using vemko::fuzz::Check;

std::vector<vemko::cli::CsvRecord> ReadAll(std::string_view data) {
  std::vector<vemko::cli::CsvRecord> records;
  vemko::cli::CsvReader reader(data);
  vemko::cli::CsvRecord record;
  // Every record takes at least one byte.
  while (reader.Next(&record)) {
    records.push_back(record);
    Check(records.size() <= data.size());
  }
  return records;
}

// The record ends that CsvRecordEnds finds, byte by byte or at once, cut
// the text where the reader reads the same records from the parts as from
// the whole (a stream is read a block of whole records at a time).
void CheckRecordEnds(std::string_view data, char separator) {
  using namespace vemko::cli;
  const size_t start = data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::vector<size_t> at_once, by_byte;
  CsvRecordEnds whole(separator);
  Check(whole.Scan(data, start, true, &at_once) == data.size());
  CsvRecordEnds coming(separator);
  size_t from = start;
  for (size_t n = start; n <= data.size(); ++n) from = coming.Scan(data.substr(0, n), from, false, &by_byte);
  coming.Scan(data, from, true, &by_byte);
  Check(by_byte == at_once);

  auto same = [](const CsvRecord& a, const CsvRecord& b) {
    return a.line == b.line && a.fields == b.fields && a.error == b.error && a.error_column == b.error_column;
  };
  std::vector<CsvRecord> in_one;
  CsvReader reader(data, separator);
  for (CsvRecord r; reader.Next(&r);) in_one.push_back(r);
  std::vector<CsvRecord> in_parts;
  int line = 1;
  size_t previous = start;
  at_once.push_back(data.size());
  for (size_t end : at_once) {
    CsvReader part(data.substr(previous, end - previous), separator, line);
    for (CsvRecord r; part.Next(&r);) in_parts.push_back(r);
    line = part.line();
    previous = end;
  }
  Check(in_parts.size() == in_one.size());
  for (size_t i = 0; i < in_one.size(); ++i) Check(same(in_parts[i], in_one[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemko::cli;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<CsvRecord> records = ReadAll(bytes);

  int last_line = 1;
  size_t newlines = 0;
  for (char c : bytes) newlines += c == '\n';
  std::string again = "\xEF\xBB\xBF";  // a field may begin with a byte-order mark of its own
  std::vector<std::vector<std::string>> good;
  for (const CsvRecord& r : records) {
    Check(r.line >= last_line && r.line <= static_cast<int>(newlines) + 1);
    last_line = r.line;
    Check(!r.fields.empty());
    if (!r.error.empty()) {
      Check(r.error_column >= 1 && r.error_column <= static_cast<int>(r.fields.size()) + 1);
      continue;
    }
    for (const std::string& f : r.fields) Check(ValidUtf8(f));
    good.push_back(r.fields);
    again += CsvLine(r.fields);
  }

  CheckRecordEnds(bytes, ',');
  CheckRecordEnds(bytes, ';');

  std::vector<CsvRecord> back = ReadAll(again);
  Check(back.size() == good.size());
  for (size_t i = 0; i < back.size(); ++i) {
    Check(back[i].error.empty());
    Check(back[i].fields == good[i]);
  }
  return 0;
}
