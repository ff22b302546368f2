// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv.h"

#include "system/codepage.h"

namespace vemko::cli {

CsvReader::CsvReader(std::string_view data, char separator) : data_(data), separator_(separator) {
  // The mark is three bytes long, so offset() starts at 3 for such data and not at 0.
  if (data_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

CsvReader::CsvReader(std::string_view data, char separator, int first_line)
    : data_(data), separator_(separator), line_(first_line) {}

bool CsvReader::Next(CsvRecord* record) {
  for (;;) {
    if (pos_ >= data_.size()) return false;
    *record = CsvRecord{};
    record->line = line_;
    std::string field;
    bool quoted = false;      // inside a quoted field
    bool was_quoted = false;  // the field began with a quote
    bool after_quote = false; // its closing quote has been read
    auto end_field = [&] {
      record->fields.push_back(std::move(field));
      field.clear();
      was_quoted = after_quote = false;
    };
    auto fail = [&](const std::string& message) {
      // Only the first error of a record is kept. Its column is the number of finished fields plus
      // one: in a,b"c the stray quote comes while one field is finished, so the column is 2.
      // Reading goes on to the line break, which leaves the next call at the start of a record.
      if (record->error.empty()) {
        record->error = message;
        record->error_column = static_cast<int>(record->fields.size()) + 1;
      }
    };
    while (pos_ < data_.size()) {
      char c = data_[pos_++];
      if (quoted) {
        if (c == '"') {
          // Two quotes in a row inside a quoted field stand for one: "a""b" gives a"b. A single
          // one closes the field.
          if (pos_ < data_.size() && data_[pos_] == '"') {
            field += '"';
            ++pos_;
          } else {
            quoted = false;
            after_quote = true;
          }
        } else {
          // Line breaks inside quotes must be counted too, or the line numbers of later records
          // would fall behind. The record keeps the line it started on.
          if (c == '\n') ++line_;
          field += c;
        }
        continue;
      }
      if (c == separator_) {
        end_field();
      } else if (c == '\n' || (c == '\r' && pos_ < data_.size() && data_[pos_] == '\n')) {
        // Steps over the LF of a CR LF pair. A CR without an LF after it does not come here and is
        // treated as text of the field.
        if (c == '\r') ++pos_;
        ++line_;
        record->line_ended = true;
        break;
      } else if (c == '"' && field.empty() && !was_quoted) {
        // was_quoted stops a second opening. In ""x" the field is still empty at the last quote,
        // which must not start a new quoted part.
        quoted = was_quoted = true;
      } else if (after_quote) {
        // The character is dropped, not added to the field: "ab"c gives ab and the error.
        fail("text after the closing quote");
      } else {
        if (c == '"') fail("a quote inside a field that is not quoted");
        field += c;
      }
    }
    if (quoted) fail("the quoted field is not closed");
    // The last field has no separator after it and is ended here, so "a," gives two fields, the
    // second one empty.
    end_field();
    // An empty line is no record.
    if (record->fields.size() == 1 && record->fields[0].empty() && !was_quoted && record->error.empty())
      continue;
    if (record->error.empty())
      for (size_t i = 0; i < record->fields.size(); ++i)
        if (!ValidUtf8(record->fields[i])) {
          record->error = "not UTF-8 text";
          record->error_column = static_cast<int>(i) + 1;
          break;
        }
    return true;
  }
}

// quoted_ and field_start_ carry over between calls, so each byte must be scanned once and in
// order: the next call takes the returned offset as from, in data that still begins with the same
// bytes. For "a" and a CR with more to come, it returns 1; once the LF has arrived, the call from
// 1 appends 3.
size_t CsvRecordEnds::Scan(std::string_view data, size_t from, bool at_end, std::vector<size_t>* ends) {
  size_t i = from;
  for (; i < data.size(); ++i) {
    const char c = data[i];
    const bool last = i + 1 == data.size();
    if (quoted_) {
      if (c != '"') continue;
      // Stopping before i moves on hands this quote to the next call, with quoted_ still set.
      if (last && !at_end) break;  // a doubled quote or the closing one
      if (!last && data[i + 1] == '"') {
        ++i;
      } else {
        quoted_ = false;
      }
      continue;
    }
    if (c == separator_) {
      field_start_ = true;
    } else if (c == '\n') {
      field_start_ = true;
      ends->push_back(i + 1);
    } else if (c == '\r') {
      if (last && !at_end) break;  // CR LF or a CR of the field
      if (!last && data[i + 1] == '\n') {
        ++i;
        field_start_ = true;
        ends->push_back(i + 1);
      } else {
        // A lone CR is content, so a quote after it no longer stands at the start of the field and
        // opens nothing.
        field_start_ = false;
      }
    } else if (c == '"' && field_start_) {
      quoted_ = true;
      field_start_ = false;
    } else {
      field_start_ = false;
    }
  }
  return i;
}

std::string FieldCount(size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); }

// Walks from one character to the next by the length DecodeUtf8 returns. *bad_at is the byte
// offset of the first bad sequence and is left alone when the text is valid.
bool ValidUtf8(std::string_view text, size_t* bad_at) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    int n = DecodeUtf8(text.substr(i), &cp);
    if (n <= 0) {
      if (bad_at) *bad_at = i;
      return false;
    }
    i += static_cast<size_t>(n);
  }
  return true;
}

std::string CsvField(std::string_view text, char separator) {
  // Blanks at the ends are quoted to mark them as part of the value. Inside the quotes each quote
  // is doubled, so a"b is written as "a""b".
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (char c : text)
    if (c == separator || c == '"' || c == '\n' || c == '\r') quote = true;
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += CsvField(fields[i]);
  }
  out += '\n';
  return out;
}

std::string Trimmed(std::string_view text) {
  // Text of nothing but blanks and tabs gives npos for both, so a is tested before b - a + 1 is
  // used. For two blanks, "ab" and one blank, a is 2 and b is 3, which takes 2 characters.
  size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
  return a == std::string_view::npos ? std::string() : std::string(text.substr(a, b - a + 1));
}

}  // namespace vemko::cli
