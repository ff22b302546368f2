// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sample_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <map>

#include "cli/csv.h"
#include "database/database_files.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko::cli {
namespace {

// Reads samples from a CSV file, standard input or a .HST protocol file and hands them out in
// blocks. Next drives the work: ReadMore appends bytes to buffer_, Scan notes record ends in
// ends_, and Parse turns whole records into items and removes them from the buffer. The first
// record goes to Header, which fills column_test_, by which the later rows are read. A faulty row
// gets an error of its own and reading goes on; a fault of the whole input goes through Refuse,
// which gives one last item and sets done_.
std::string Where(const std::string& label, int line) { return label + ":" + std::to_string(line); }

// The response code of a cell; 0 for a value that is none of them.
int ResponseCode(std::string_view cell) {
  // An empty cell means no result and becomes a blank, code 32, which leaves 0 free to mark an
  // unknown value.
  if (cell.empty()) return ' ';
  if (cell == "+") return kPositiveCode;
  if (cell == "-") return kNegativeCode;
  if (cell == "*" || cell == "v" || cell == "V") return kVariableCode;
  return 0;
}

bool IsResponseCode(uint8_t byte) {
  return byte == ' ' || byte == kNegativeCode || byte == kVariableCode || byte == kPositiveCode;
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
    // One bad sequence or one character without a byte in the code page fails the whole text;
    // nothing is replaced or dropped.
    if (n <= 0) return std::nullopt;
    utf8.remove_prefix(static_cast<size_t>(n));
    auto b = ByteForCodePoint(cp);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
  }
  return out;
}

// Looks at what follows the "id" of the first line that is not blank: "id;ONPG" gives a semicolon,
// and so does a quoted "id" before one. Whatever does not start with id counts as comma-separated,
// and Header then refuses it with a proper message.
char HeaderSeparator(std::string_view data) {
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  size_t at = data.find_first_not_of(" \r\n");
  if (at == std::string_view::npos) return ',';
  data.remove_prefix(at);
  if (!data.empty() && data[0] == '"') data.remove_prefix(1);
  if (data.size() < 2 || FoldCase(data.substr(0, 2)) != "ID") return ',';
  data.remove_prefix(2);
  if (!data.empty() && data[0] == '"') data.remove_prefix(1);
  at = data.find_first_not_of(' ');
  if (at == std::string_view::npos) return ',';
  return data[at] == ';' || data[at] == '\t' ? data[at] : ',';
}

// Bounds of 0 are raised to 1, because Next takes at least one record and reads ends_[n - 1].
SampleReader::SampleReader(const Database& db, size_t block_bytes, size_t block_rows, std::string label)
    : db_(&db), label_(std::move(label)), block_bytes_(std::max<size_t>(block_bytes, 1)),
      block_rows_(std::max<size_t>(block_rows, 1)) {}

// A constructor has no result to return, so a failure to open or read is kept in refusal_ and
// comes out as an item of the first Next.
SampleReader::SampleReader(const Database& db, const std::string& input, size_t block_bytes, size_t block_rows)
    : SampleReader(db, block_bytes, block_rows, input == "-" ? "standard input" : input) {
  input_ = input;
  if (input == "-") {
    fd_ = 0;
    return;
  }
  const std::string path = input.find('/') == std::string::npos ? "./" + input : input;
  // The length is tested first, or size() - 4 would wrap round for a short name. The ending counts
  // in any letter case.
  const bool protocol = input.size() > 4 && FoldCase(input.substr(input.size() - 4)) == ".HST";
  protocol_input_ = protocol;
  if (protocol) {
    std::string data;
    if (int err = ReadTextFile(path, &data); err != 0) {
      refusal_ = "cannot read " + input + ": " + DosErrorText(err);
    } else {
      protocol_ = ReadProtocolSample(data, input, db);
    }
    eof_ = true;
    return;
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  // Opening a directory for reading succeeds, so it is found by its mode here and not at the first
  // read. The chain stops at the first failure, while errno still belongs to it.
  int err = fd_ < 0 ? errno : ::fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err != 0) {
    refusal_ = "cannot read " + input + ": " + DosErrorText(DosErrorFromErrno(err));
    eof_ = true;
  }
}

// The text is put in as if read to its end: with eof_ set, Next never touches a descriptor and
// parses all that is buffered in one go.
SampleReader SampleReader::OfText(const Database& db, std::string_view data, const std::string& label) {
  SampleReader reader(db, SIZE_MAX, SIZE_MAX, label);
  reader.input_ = label;
  reader.buffer_.assign(data);
  reader.eof_ = true;
  return reader;
}

SampleReader::SampleReader(SampleReader&& o) noexcept
    : db_(o.db_), input_(std::move(o.input_)), label_(std::move(o.label_)), block_bytes_(o.block_bytes_),
      block_rows_(o.block_rows_), fd_(o.fd_), eof_(o.eof_), done_(o.done_), header_done_(o.header_done_),
      first_part_(o.first_part_), separator_(o.separator_), line_(o.line_), buffer_(std::move(o.buffer_)),
      scanned_(o.scanned_), separator_known_(o.separator_known_), too_long_(o.too_long_), record_ends_(o.record_ends_),
      ends_(std::move(o.ends_)), refusal_(std::move(o.refusal_)), column_test_(std::move(o.column_test_)),
      header_names_(std::move(o.header_names_)), columns_(o.columns_), protocol_(std::move(o.protocol_)),
      protocol_input_(o.protocol_input_) {
  // The descriptor now belongs to the new reader; without this the destructor of the old one would
  // close it too.
  o.fd_ = -1;
}

SampleReader::~SampleReader() {
  // Leaves standard input (0) open, as well as the -1 of a reader that has no file.
  if (fd_ > 0) ::close(fd_);
}

void SampleReader::Refuse(std::string message, std::vector<SampleItem>* items) {
  // Kept as well as put into the item, so that ReadSampleCsv can ask for the reason through
  // refusal().
  refusal_ = message;
  SampleItem item;
  item.id = protocol_input_ ? ProtocolId(input_) : input_;
  item.source = input_;
  item.where = label_;
  item.error = std::move(message);
  item.input_refused = true;
  items->push_back(std::move(item));
  done_ = true;
}

bool SampleReader::MoreReady() const {
  if (fd_ < 0 || eof_) return false;
  pollfd p{fd_, POLLIN, 0};
  // A timeout of 0 only asks and never waits. A closed pipe counts as ready too, and the read that
  // follows then finds the end.
  return ::poll(&p, 1, 0) > 0;
}

bool SampleReader::ReadMore() {
  constexpr size_t kRead = 64 << 10;
  const size_t had = buffer_.size();
  buffer_.resize(had + kRead);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data() + had, kRead);
    if (n < 0 && errno == EINTR) continue;
    // Cuts the buffer back to the bytes that came, and to its old size after a failure. Next reads
    // errno right after that.
    buffer_.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) return false;
    if (n == 0) eof_ = true;
    return true;
  }
}

void SampleReader::Scan() {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (!separator_known_) {
    // The header's separator, once the header line is whole.
    std::string_view data(buffer_);
    // The bytes so far could still be the start of a byte order mark, for instance EF BB alone, so
    // nothing is decided yet.
    if (!eof_ && data.size() < kBom.size() && kBom.substr(0, data.size()) == data) return;
    const bool bom = data.substr(0, kBom.size()) == kBom;
    if (bom) data.remove_prefix(kBom.size());
    const size_t at = data.find_first_not_of(" \r\n");
    // Choosing on half a header line could pick the wrong separator, so this waits for its line
    // end or the end of the input. Until then ends_ stays empty and Next reads on.
    if (!eof_ && (at == std::string_view::npos || data.find('\n', at) == std::string_view::npos)) return;
    separator_ = HeaderSeparator(buffer_);
    separator_known_ = true;
    record_ends_ = CsvRecordEnds(separator_);
    // The scan starts behind the mark, but offsets still count from the start of buffer_, mark
    // included.
    scanned_ = bom ? kBom.size() : 0;
  }
  scanned_ = record_ends_.Scan(buffer_, scanned_, eof_, &ends_);
}

// Returns the first test column, or 0 after a refusal, which is never a valid answer because
// column 0 is the id. "id,accession,patient,ONPG" stores -1 and -3 for columns 1 and 2 and returns
// 3. An "accession" after the first test is looked up as a test name.
size_t SampleReader::EchoColumns(const CsvRecord& header, const std::string& at_line) {
  // The lab's numbers come right after "id", each once, before the tests.
  column_test_.assign(header.fields.size(), 0);
  size_t c = 1;
  for (; c < header.fields.size(); ++c) {
    const int k = EchoColumnOf(header.fields[c]);
    if (k == 0) break;
    for (size_t before = 1; before < c; ++before)
      if (column_test_[before] == -k) {
        refusal_ = at_line + ": column " + std::to_string(c + 1) + ": " + std::string(EchoColumnName(k)) +
                   " is given twice (also column " + std::to_string(before + 1) + ")";
        return 0;
      }
    column_test_[c] = -k;
  }
  return c;
}

bool SampleReader::Header(const CsvRecord& header) {
  const std::string at_line = Where(label_, header.line);
  if (!header.error.empty()) {
    refusal_ = at_line + ": column " + std::to_string(header.error_column) + ": " + header.error;
    return false;
  }
  if (FoldCase(Trimmed(header.fields[0])) != "ID") {
    refusal_ = at_line + ": column 1: the first column must be 'id', not " + QuotedText(header.fields[0]);
    return false;
  }
  const Database& db = *db_;
  // The tests of the catalogue by their folded names.
  std::multimap<std::string, int> tests;
  // A multimap, because two tests may have the same name once folded. That matters only when a
  // header uses the name, which is then refused as ambiguous.
  for (int t = 1; t <= db.test_count(); ++t) tests.emplace(FoldCase(db.TestName(t)), t);
  std::map<int, size_t> seen;
  const size_t first_test = EchoColumns(header, at_line);
  if (first_test == 0) return false;
  for (size_t c = first_test; c < header.fields.size(); ++c) {
    const std::string name = Trimmed(header.fields[c]);
    std::string at = at_line + ": column " + std::to_string(c + 1) + ": ";
    auto cp857 = Cp857Of(name);
    // A name with a character outside the code page cannot be a test's, so it counts as unknown.
    size_t matches = cp857 ? tests.count(FoldCase(*cp857)) : 0;
    if (matches == 0) {
      refusal_ = at + "unknown test " + QuotedText(name) + " (not a test of " + db.dir + "/ident)";
      return false;
    }
    if (matches > 1) {
      refusal_ = at + "the name " + QuotedText(name) + " belongs to " + std::to_string(matches) + " tests of ident";
      return false;
    }
    int t = tests.find(FoldCase(*cp857))->second;
    if (auto it = seen.find(t); it != seen.end()) {
      refusal_ = at + "test " + QuotedText(name) + " is given twice (also column " + std::to_string(it->second + 1) + ")";
      return false;
    }
    // Maps the test to its column, counted from 0, for the message about a repeated test.
    seen[t] = c;
    column_test_[c] = t;
  }
  header_names_.clear();
  for (const std::string& f : header.fields) header_names_.push_back(Trimmed(f));
  columns_ = header.fields.size();
  return true;
}

// end must be a record end, or the size of the buffer at the end of the input. part only views
// buffer_, so the buffer may not change until the reader is done with it.
void SampleReader::Parse(size_t end, std::vector<SampleItem>* items) {
  std::string_view part(buffer_.data(), end);
  if (first_part_) {
    first_part_ = false;
    if (part.substr(0, 3) == "\xEF\xBB\xBF") part.remove_prefix(3);
  }
  // Starting from line_ keeps the line numbers in messages running on from block to block.
  CsvReader reader(part, separator_, line_);
  const Database& db = *db_;
  const size_t length = SampleLength(db.test_count());
  CsvRecord row;
  while (!done_ && reader.Next(&row)) {
    if (!header_done_) {
      header_done_ = true;
      if (!Header(row)) {
        std::string message = refusal_;
        Refuse(std::move(message), items);
      }
      continue;
    }
    SampleItem item;
    item.where = Where(label_, row.line);
    item.source = input_;
    item.line = row.line;
    item.id = row.fields.empty() ? std::string() : row.fields[0];
    if (!row.error.empty()) {
      // The id of a faulty row may hold any bytes; it is kept only when it is valid UTF-8.
      item.id = ValidUtf8(item.id) ? item.id : std::string();
      item.error = item.where + ": column " + std::to_string(row.error_column) + ": " + row.error;
    } else if (row.fields.size() != columns_) {
      item.error = item.where + ": " + FieldCount(row.fields.size()) + " where the header has " +
                   std::to_string(columns_);
    } else {
      // Starts all blank, so a test without a column is the same as one with an empty cell.
      item.sample.assign(length, ' ');
      for (size_t c = 1; c < row.fields.size(); ++c) {
        std::string cell = Trimmed(row.fields[c]);
        // A negative entry is one of the laboratory's numbers: -3 sets field 3, the patient.
        if (column_test_[c] < 0) {
          SetEcho(&item.echo, -column_test_[c], std::move(cell));
          continue;
        }
        int code = ResponseCode(cell);
        if (code == 0) {
          item.error = item.where + ": column " + std::to_string(c + 1) + " (" + header_names_[c] +
                       "): unknown value " + QuotedText(cell) + " (use +, -, * or v, or leave it empty)";
          // An item with an error carries no half-filled sample.
          item.sample.clear();
          break;
        }
        // The place follows the test's number and not the header's order, so columns may come in
        // any order.
        item.sample[TestIndex(column_test_[c], db.test_count())] = static_cast<char>(code);
      }
    }
    items->push_back(std::move(item));
  }
  line_ = reader.line();
  buffer_.erase(0, end);
  // Everything counted from the start of the buffer moves with the erase: with end = 100, ends_ of
  // 40, 100 and 150 becomes 50 alone, and a scanned_ of 170 becomes 70.
  scanned_ -= end;
  size_t kept = 0;
  for (size_t e : ends_)
    if (e > end) ends_[kept++] = e - end;
  ends_.resize(kept);
}

// Measures only the records from index from on, as earlier ones have passed before. Returns the
// index of the long record, ends_.size() when it is the one still unfinished, or SIZE_MAX for
// none.
size_t SampleReader::TooLong(size_t from) const {
  for (size_t i = from; i < ends_.size(); ++i)
    if (ends_[i] - (i == 0 ? 0 : ends_[i - 1]) > kLongestRecord) return i;
  // The record being read: the bytes since the last record end, whatever is pending.
  const size_t last = ends_.empty() ? 0 : ends_.back();
  return buffer_.size() - last > kLongestRecord ? ends_.size() : SIZE_MAX;
}

bool SampleReader::Next(std::vector<SampleItem>* items) {
  items->clear();
  // A protocol file holds one sample, given once; done_ ends the reading on the next call.
  if (protocol_) {
    items->push_back(std::move(*protocol_));
    protocol_.reset();
    done_ = true;
    return true;
  }
  if (done_) return false;
  if (!refusal_.empty()) {
    std::string message = refusal_;
    Refuse(std::move(message), items);
    return true;
  }
  if (too_long_) {
    Refuse(Where(label_, line_) + ": a record longer than 1 MiB (is a quote left open?); the rest is not read",
           items);
    return true;
  }
  for (;;) {
    const size_t had = ends_.size();
    Scan();
    // The records before a too long one are given; the next call refuses.
    if (size_t at = TooLong(had); at != SIZE_MAX) {
      too_long_ = true;
      // Drops the long record's end and those after it, so that Parse sees just the records before
      // it.
      ends_.resize(at);
      if (!ends_.empty()) {
        Parse(ends_.back(), items);
        if (!items->empty() || done_) return !items->empty();
      }
      // Reached when no item came before the long record, perhaps only the header. too_long_ is
      // set, so the inner call refuses at once and goes no deeper.
      return Next(items);
    }
    if (eof_) {
      // The last record may lack a line end, so the whole rest is parsed and not just up to the
      // last entry of ends_.
      if (!buffer_.empty()) Parse(buffer_.size(), items);
      if (!header_done_ && !done_) Refuse(label_ + ": no header line (id, then test names)", items);
      done_ = true;
      return !items->empty();
    }
    if (!ends_.empty()) {
      // Whole records up to the bounds; at least one.
      size_t n = std::min(ends_.size(), block_rows_);
      while (n > 1 && ends_[n - 1] > block_bytes_) --n;
      // With block_bytes_ = 100 and ends at 40, 90 and 130, n falls from 3 to 2 and the block is
      // full, as a record is left over.
      const bool full = n < ends_.size() || ends_[n - 1] >= block_bytes_ || n >= block_rows_;
      // A block that is not full is still given out when no input is waiting, so someone typing or
      // a slow pipe gets answers without delay.
      if (full || !MoreReady()) {
        Parse(ends_[n - 1], items);
        if (!items->empty()) return true;
        if (done_) return false;
        // Only the header was in this part, so there is nothing to give yet.
        continue;
      }
    }
    if (!ReadMore()) {
      Refuse("cannot read " + label_ + ": " + DosErrorText(DosErrorFromErrno(errno)), items);
      return true;
    }
  }
}

bool ReadSampleCsv(std::string_view data, const std::string& label, const Database& db,
                   std::vector<SampleItem>* items, std::string* file_error) {
  SampleReader reader = SampleReader::OfText(db, data, label);
  std::vector<SampleItem> block;
  std::vector<SampleItem> all;
  while (reader.Next(&block))
    for (SampleItem& item : block) all.push_back(std::move(item));
  // All or nothing: the items reach the caller's list only when the input as a whole was accepted.
  // Rows with errors of their own do not count as a refusal.
  if (!reader.refusal().empty()) {
    *file_error = reader.refusal();
    return false;
  }
  for (SampleItem& item : all) items->push_back(std::move(item));
  return true;
}

std::string ProtocolId(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

SampleItem ReadProtocolSample(std::string_view text, const std::string& path, const Database& db) {
  SampleItem item;
  item.id = ProtocolId(path);
  item.source = path;
  item.line = 1;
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
    // The byte may lie at a place that belongs to no test, and the message then leaves the name
    // out.
    const int t = TestAtIndex(at, db.test_count());
    item.error = item.where + ": column " + std::to_string(at + 1) +
                 (t >= 1 && t <= db.test_count() ? " (" + Utf8Of(db.TestName(t)) + ")" : std::string()) + ": byte " +
                 std::to_string(static_cast<uint8_t>(line[at])) +
                 " is not a response code of the grid: blank (32), 100 (-), 150 (*) or 200 (+)";
    return item;
  }
  // Set only once the whole line has passed, so an item with an error has an empty sample.
  item.sample = std::move(file.profile);
  return item;
}

}  // namespace vemko::cli
