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

 private:
  std::string_view data_;
  char separator_ = ',';
  size_t pos_ = 0;
  int line_ = 1;
};

// A field as CSV writes it: quoted when it holds a comma, a quote, a line
// break or blanks at its ends.
std::string CsvField(std::string_view text);
// A whole line of fields with its LF.
std::string CsvLine(const std::vector<std::string>& fields);

// "1 field", "3 fields".
std::string FieldCount(size_t n);

// Whether the text is well-formed UTF-8; else where it goes wrong.
bool ValidUtf8(std::string_view text, size_t* bad_at = nullptr);

}  // namespace vemko::cli
