#include "cli/sample_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>

#include "cli/csv.h"
#include "database/database_files.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko::cli {
namespace {

std::string Trimmed(std::string_view text) {
  size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
  return a == std::string_view::npos ? std::string() : std::string(text.substr(a, b - a + 1));
}

std::string Where(const std::string& label, int line) { return label + ":" + std::to_string(line); }

std::string Quoted(std::string_view text) { return QuotedText(text); }

// The response code of a cell; 0 for a value that is none of them.
int ResponseCode(std::string_view cell) {
  if (cell.empty()) return ' ';
  if (cell == "+") return 200;
  if (cell == "-") return 100;
  if (cell == "*" || cell == "v" || cell == "V") return 150;
  return 0;
}

bool IsResponseCode(uint8_t byte) { return byte == ' ' || byte == 100 || byte == 150 || byte == 200; }

bool ReadAll(int fd, std::string* out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

std::string FoldCase(std::string_view cp857) {
  std::string out(cp857);
  for (char& c : out) c = static_cast<char>(CapitalOf(static_cast<uint8_t>(c)));
  return out;
}

std::optional<std::string> Cp857Of(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    char32_t cp;
    int n = DecodeUtf8(utf8, &cp);
    if (n <= 0) return std::nullopt;
    utf8.remove_prefix(static_cast<size_t>(n));
    auto b = ByteForCodePoint(cp);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
  }
  return out;
}

bool ReadSampleCsv(std::string_view data, const std::string& label, const Database& db,
                   std::vector<SampleItem>* items, std::string* file_error) {
  CsvReader reader(data);
  CsvRecord header;
  if (!reader.Next(&header)) {
    *file_error = label + ": no header line (id, then test names)";
    return false;
  }
  if (!header.error.empty()) {
    *file_error = Where(label, header.line) + ": column " + std::to_string(header.error_column) + ": " + header.error;
    return false;
  }
  if (FoldCase(Trimmed(header.fields[0])) != "ID") {
    *file_error = Where(label, header.line) + ": column 1: the first column must be 'id', not " +
                  Quoted(header.fields[0]);
    return false;
  }
  // The tests of the catalogue by their folded names.
  std::multimap<std::string, int> tests;
  for (int t = 1; t <= db.test_count(); ++t) tests.emplace(FoldCase(db.TestName(t)), t);
  std::vector<int> column_test(header.fields.size(), 0);
  std::map<int, size_t> seen;
  for (size_t c = 1; c < header.fields.size(); ++c) {
    const std::string name = Trimmed(header.fields[c]);
    std::string at = Where(label, header.line) + ": column " + std::to_string(c + 1) + ": ";
    auto cp857 = Cp857Of(name);
    size_t matches = cp857 ? tests.count(FoldCase(*cp857)) : 0;
    if (matches == 0) {
      *file_error = at + "unknown test " + Quoted(name) + " (not a test of " + db.dir + "/ident)";
      return false;
    }
    if (matches > 1) {
      *file_error = at + "the name " + Quoted(name) + " belongs to " + std::to_string(matches) + " tests of ident";
      return false;
    }
    int t = tests.find(FoldCase(*cp857))->second;
    if (auto it = seen.find(t); it != seen.end()) {
      *file_error = at + "test " + Quoted(name) + " is given twice (also column " + std::to_string(it->second + 1) + ")";
      return false;
    }
    seen[t] = c;
    column_test[c] = t;
  }

  const size_t length = SampleLength(db.test_count());
  CsvRecord row;
  while (reader.Next(&row)) {
    SampleItem item;
    item.where = Where(label, row.line);
    item.id = row.fields.empty() ? std::string() : row.fields[0];
    if (!row.error.empty()) {
      item.id = ValidUtf8(item.id) ? item.id : std::string();
      item.error = item.where + ": column " + std::to_string(row.error_column) + ": " + row.error;
    } else if (row.fields.size() != header.fields.size()) {
      item.error = item.where + ": " + FieldCount(row.fields.size()) + " where the header has " +
                   std::to_string(header.fields.size());
    } else {
      item.sample.assign(length, ' ');
      for (size_t c = 1; c < row.fields.size(); ++c) {
        std::string cell = Trimmed(row.fields[c]);
        int code = ResponseCode(cell);
        if (code == 0) {
          item.error = item.where + ": column " + std::to_string(c + 1) + " (" + Trimmed(header.fields[c]) +
                       "): unknown value " + Quoted(cell) + " (use +, -, * or v, or leave it empty)";
          item.sample.clear();
          break;
        }
        item.sample[TestIndex(column_test[c], db.test_count())] = static_cast<char>(code);
      }
    }
    items->push_back(std::move(item));
  }
  return true;
}

SampleItem ReadProtocolSample(std::string_view text, const std::string& path, const Database& db) {
  SampleItem item;
  size_t slash = path.find_last_of('/');
  item.id = slash == std::string::npos ? path : path.substr(slash + 1);
  item.where = path + ":1";
  const DataFileText data{true, std::string(text)};
  ProtocolFile file = ParseProtocol(data, SampleLength(db.test_count()));
  if (!file.has_line) {
    item.error = path + ": the protocol file is empty";
    return item;
  }
  // The whole line, before it is padded or cut, holds the grid's codes only.
  LineReader reader(data);
  const std::string line = reader.ReadLine();
  for (size_t at = 0; at < line.size(); ++at) {
    if (IsResponseCode(static_cast<uint8_t>(line[at]))) continue;
    const int t = db.test_count() - static_cast<int>(at);
    item.error = item.where + ": column " + std::to_string(at + 1) +
                 (t >= 1 && t <= db.test_count() ? " (" + Utf8Of(db.TestName(t)) + ")" : std::string()) + ": byte " +
                 std::to_string(static_cast<uint8_t>(line[at])) +
                 " is not a response code of the grid: blank (32), 100 (-), 150 (*) or 200 (+)";
    return item;
  }
  item.sample = std::move(file.profile);
  return item;
}

bool ReadSampleInput(const std::string& input, const Database& db, std::vector<SampleItem>* items,
                     std::string* file_error) {
  std::string data;
  if (input == "-") {
    if (!ReadAll(0, &data)) {
      *file_error = "cannot read standard input";
      return false;
    }
    return ReadSampleCsv(data, "standard input", db, items, file_error);
  }
  std::string path = input.find('/') == std::string::npos ? "./" + input : input;
  bool protocol = input.size() > 4 && FoldCase(input.substr(input.size() - 4)) == ".HST";
  int err = protocol ? ReadTextFile(path, &data) : ReadWholeFile(path, &data);
  if (err != 0) {
    *file_error = "cannot read " + input + ": " + DosErrorText(err);
    return false;
  }
  if (protocol) {
    items->push_back(ReadProtocolSample(data, input, db));
    return true;
  }
  return ReadSampleCsv(data, input, db, items, file_error);
}

}  // namespace vemko::cli
