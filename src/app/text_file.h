// SPDX-License-Identifier: GPL-3.0-or-later
// A text file opened by a fixed name in the data directory, read or
// written from start to end in one pass, with every failure going to the
// ErrorHandler under its DOS code. Output is written whole at Close (beside
// the old file, then renamed over it), so a killed process never leaves
// half a file. Input ends at a DOS end-of-file mark (1Ah); an append
// writes in its place, and refuses a file with more bytes after the mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/error_handler.h"
#include "database/database_files.h"

namespace vemko {

class TextFile {
 public:
  explicit TextFile(ErrorHandler& errors) : errors_(errors) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool OpenInput(std::string_view name);
  bool OpenOutput(std::string_view name);
  bool OpenAppend(std::string_view name);
  bool is_open() const { return mode_ != Mode::kClosed; }
  // Where the input's text ended at an end-of-file mark with more bytes
  // after it (see HiddenTailAt), else npos. A rewrite from the lines read
  // would drop those bytes.
  size_t hidden_tail() const { return hidden_tail_; }

  // A line up to CR LF (or LF) or the end of the file, without its end.
  // Past the end: error 62; on a file not open for input: error 52.
  std::string ReadLine();
  // True at the end of the file, and also when the file is not open or a
  // read has failed, so that "until the end of the file" loops always end.
  bool Eof() const;

  void Write(std::string_view bytes);
  void WriteLine(std::string_view bytes = {});  // adds CR LF
  // Writes the output, if any, and closes. Returns false when that failed.
  bool Close();

 private:
  enum class Mode { kClosed, kInput, kOutput, kAppend };
  ErrorHandler& errors_;
  Mode mode_ = Mode::kClosed;
  std::string name_;
  std::string data_;
  size_t pos_ = 0;
  size_t hidden_tail_ = std::string::npos;
  bool failed_ = false;
};

// Says that `name` is left unchanged because of the bytes after its
// end-of-file mark at `offset` (shown counting from byte 1).
void TellHiddenTail(ErrorHandler& errors, std::string_view name, size_t offset);

// A data file's text for the readers of database_files.h, read as
// OpenInput reads it; a file that cannot be opened goes to the handler.
DataFileText ReadDataFileText(ErrorHandler& errors, std::string_view name);
// Hands the readers' problems to the handler, in the order they were met.
void ReportProblems(ErrorHandler& errors, const std::vector<FileProblem>& problems);

}  // namespace vemko
