#include "database/database_files.h"

#include <algorithm>
#include <cmath>

#include "system/files.h"
#include "system/line_spans.h"
#include "system/number_format.h"

namespace vemko {
namespace {

constexpr size_t kEntryLength = 20;

}  // namespace

std::string LineReader::ReadLine() {
  if (!file_.opened) {
    problems.push_back({52, line_ + 1});
    failed_ = true;
    return {};
  }
  const std::string& text = file_.text;
  if (pos_ >= text.size()) {
    problems.push_back({62, line_ + 1});
    failed_ = true;
    return {};
  }
  ++line_;
  return std::string(NextLine(text, &pos_));
}

int RecordSubscript(double value) {
  double n = std::nearbyint(value);
  if (!(n >= 1 && n <= kMaxBacteriumNumber)) return 0;
  return static_cast<int>(n);
}

// Whole records in a loop that ends at the end of the file. A read that
// cannot succeed (record cut short) is still made, so that it is reported,
// but its record is dropped.
RecordFile ParseIndex(const DataFileText& file) {
  RecordFile out;
  // Two lines a record: room for all at once, not twice the records while
  // the list grows.
  out.records.reserve(static_cast<size_t>(std::count(file.text.begin(), file.text.end(), '\n')) / 2 + 1);
  LineReader reader(file);
  do {
    bool complete = !reader.Eof();
    int line = reader.line() + 1;
    const bool had_line = !reader.Eof();
    const std::string number_line = reader.ReadLine();
    double n = NumericValue(number_line);
    if (had_line && !(reader.Eof() && number_line.empty())) {
      ++out.number_lines;
      out.last_number = n;
    }
    complete = complete && !reader.Eof();
    std::string text = reader.ReadLine();
    if (!complete) continue;
    out.records.push_back({n, std::move(text), line});
  } while (!reader.Eof());
  out.problems = std::move(reader.problems);
  return out;
}

bool RecordNumberPass::Take(std::string_view piece) {
  if (ended_) return false;
  if (size_t mark = piece.find(kDosEndOfFile); mark != std::string_view::npos) {
    piece = piece.substr(0, mark);
    ended_ = true;
  }
  while (!piece.empty()) {
    const size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    if (!second_line_) number_line_.append(part);
    line_open_ = line_open_ || !part.empty();
    if (end == std::string_view::npos) break;
    line_open_ = true;
    EndLine();
    piece.remove_prefix(end + 1);
  }
  return !ended_;
}

void RecordNumberPass::EndLine() {
  if (second_line_) {
    on_record_(number_);
  } else {
    std::string_view line = number_line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    number_ = NumericValue(line);
    number_line_.clear();
  }
  second_line_ = !second_line_;
  line_open_ = false;
}

void RecordNumberPass::Finish() {
  if (line_open_) EndLine();
}

RecordFile ParseProfiles(const DataFileText& file) {
  RecordFile all = ParseIndex(file);
  RecordFile out;
  // The bad numbers come before the failed reads, as they are met.
  for (NumberedRecord& r : all.records) {
    if (RecordSubscript(r.number) == 0) {
      out.problems.push_back({9, r.line});
      continue;
    }
    out.records.push_back(std::move(r));
  }
  out.problems.insert(out.problems.end(), all.problems.begin(), all.problems.end());
  return out;
}

TestFile ParseTests(const DataFileText& file) {
  TestFile out;
  LineReader reader(file);
  do {
    bool complete = !reader.Eof();
    std::string line = reader.ReadLine();
    if (!complete) continue;
    out.lines.push_back(std::move(line));
  } while (!reader.Eof());
  out.problems = std::move(reader.problems);
  return out;
}

std::string CatalogueEntry(std::string line) {
  line.resize(kEntryLength, ' ');
  return line;
}

std::string TestName(std::string_view entry) {
  return std::string(TrimBlanks(entry.substr(0, kEntryLength - 1)));
}

float ThresholdValue(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  size_t end = text.find_first_of(" ,\t");
  if (end != std::string_view::npos) text = text.substr(0, end);
  return static_cast<float>(NumericValue(text));
}

ProtocolFile ParseProtocol(const DataFileText& file, size_t length) {
  ProtocolFile out;
  LineReader reader(file);
  out.has_line = !reader.Eof();
  std::string line = reader.ReadLine();
  if (out.has_line) {
    line.resize(length, ' ');
    out.profile = std::move(line);
  }
  out.problems = std::move(reader.problems);
  return out;
}

DataFileText DatabaseFile::Text() const {
  if (error != 0) return {};
  return {true, std::string(TextPart(bytes))};
}

DatabaseFile ReadDatabaseFile(std::string_view dir, std::string_view name) {
  DatabaseFile file;
  file.error = ReadWholeFile(dir, name, &file.bytes);
  if (file.error != 0) file.bytes.clear();
  return file;
}

namespace {

// A file of the database read whole, and its text parsed.
template <typename File, typename Parsed>
File ReadParsed(std::string_view dir, std::string_view name, Parsed (*parse)(const DataFileText&)) {
  File out{ReadDatabaseFile(dir, name), {}};
  std::string& bytes = out.file.bytes;
  if (out.file.error != 0 || TextPart(bytes).size() != bytes.size()) {
    out.parsed = parse(out.file.Text());
    return out;
  }
  // A file without an end-of-file mark is all text: parsed where it lies,
  // not from a copy.
  DataFileText text{true, std::move(bytes)};
  out.parsed = parse(text);
  bytes = std::move(text.text);
  return out;
}

}  // namespace

IndexFile ReadIndex(std::string_view dir) { return ReadParsed<IndexFile>(dir, "index", ParseIndex); }

IndexFile ReadProfiles(std::string_view dir) { return ReadParsed<IndexFile>(dir, "bak.bak", ParseProfiles); }

CatalogueFile ReadCatalogue(std::string_view dir) { return ReadParsed<CatalogueFile>(dir, "ident", ParseTests); }

ThresholdFile ReadThreshold(std::string_view dir) {
  ThresholdFile out{ReadDatabaseFile(dir, "sinir"), 0, {}};
  DataFileText text = out.file.Text();
  LineReader reader(text);
  out.value = ThresholdValue(reader.ReadLine());
  out.problems = std::move(reader.problems);
  return out;
}

std::string EncyclopediaFileName(int number) { return std::to_string(number) + ".bak"; }

}  // namespace vemko
