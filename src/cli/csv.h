// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as spreadsheets write it (RFC 4180): fields separated by commas,
// "quoted" fields that may hold commas, quotes ("") and line breaks,
// lines ended by LF or CR LF, UTF-8 with or without a byte-order mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemko::cli {

struct CsvRecord {
  int line = 0;                     // where the record starts, from 1
  std::vector<std::string> fields;  // quotes removed
  // Set when the record cannot be read; the reader goes on with the next.
  std::string error;
  int error_column = 0;  // the field it concerns, from 1
  // Closed by its line break; false for a record the end of the data cut
  // off, which more data may go on.
  bool line_ended = false;
};

class CsvReader {
 public:
  // The data must outlive the reader. A part of a longer text gives the
  // line it starts on, and skips no byte-order mark.
  explicit CsvReader(std::string_view data, char separator = ',');
  CsvReader(std::string_view data, char separator, int first_line);
  // The next record; false at the end. Empty lines are passed over.
  bool Next(CsvRecord* record);
  // The line the next record starts on.
  int line() const { return line_; }
  // Where the next record starts, in the data.
  size_t offset() const { return pos_; }

 private:
  std::string_view data_;
  char separator_ = ',';
  size_t pos_ = 0;
  int line_ = 1;
};

// Where the records of a CSV end, found as its bytes come in, by the
// reader's rules: a quote opens a field only at the field's start, so a
// stray quote inside a field never hides the line breaks after it.
class CsvRecordEnds {
 public:
  explicit CsvRecordEnds(char separator = ',') : separator_(separator) {}
  // Looks at data from `from` on (the first call at the first record's
  // start, after any byte-order mark), appending to *ends the offset just
  // past each line break that ends a record (an empty line's too). A last
  // CR, or a quote inside a quoted field, waits for the byte after it
  // unless the data is at its end. Returns where to go on from.
  size_t Scan(std::string_view data, size_t from, bool at_end, std::vector<size_t>* ends);

 private:
  char separator_;
  bool quoted_ = false;
  bool field_start_ = true;  // nothing of the field read yet
};

// A field as CSV writes it: quoted when it holds the separator, a quote, a
// line break or blanks at its ends.
std::string CsvField(std::string_view text, char separator = ',');

// A field without the blanks and tabs around it, as the CSV readers take
// names, numbers and values.
std::string Trimmed(std::string_view text);
// A whole line of fields with its LF.
std::string CsvLine(const std::vector<std::string>& fields);

// "1 field", "3 fields".
std::string FieldCount(size_t n);

// Whether the text is well-formed UTF-8; else where it goes wrong.
bool ValidUtf8(std::string_view text, size_t* bad_at = nullptr);

}  // namespace vemko::cli
