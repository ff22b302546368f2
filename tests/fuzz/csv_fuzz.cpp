// Any bytes as CSV (the files of identify and import): the reader ends,
// each record's line and error column are where they can be, and the
// records read without error, written again with CsvLine, read back as
// the same fields.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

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

  std::vector<CsvRecord> back = ReadAll(again);
  Check(back.size() == good.size());
  for (size_t i = 0; i < back.size(); ++i) {
    Check(back[i].error.empty());
    Check(back[i].fields == good[i]);
  }
  return 0;
}
