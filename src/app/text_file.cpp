// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_file.h"

#include "system/files.h"
#include "system/line_spans.h"

namespace vemko {

// Holds a file whole in memory between open and close: reading moves pos_ through data_, writing
// only adds to data_, and Close puts the result on disk. An open first closes whatever was open,
// and one that fails hands its code to the error handler and leaves the object closed. After a
// failed read or write the caller learns of it through the handler and the return values.
TextFile::~TextFile() {
  // A file left open is written as a restart would close it; the error
  // message's key wait must not throw out of a destructor.
  if (mode_ == Mode::kOutput || mode_ == Mode::kAppend) {
    try {
      Close();
    } catch (...) {
    }
  }
}

bool TextFile::OpenInput(std::string_view name) {
  if (is_open()) Close();
  failed_ = false;
  hidden_tail_ = std::string::npos;
  // The data ends at a DOS end-of-file mark, as for BASIC's sequential input.
  std::string contents;
  int err = ReadWholeFile(name, &contents);
  if (err != 0) {
    errors_.Handle(err);
    return false;
  }
  // Taken from the uncut contents, since the resize below drops the very bytes it looks for.
  hidden_tail_ = HiddenTailAt(contents);
  contents.resize(TextPart(contents).size());
  mode_ = Mode::kInput;
  name_ = name;
  data_ = std::move(contents);
  pos_ = 0;
  return true;
}

bool TextFile::OpenOutput(std::string_view name) {
  if (is_open()) Close();
  failed_ = false;
  mode_ = Mode::kOutput;
  name_ = name;
  // Nothing is made on disk yet, so a name that cannot be written shows only at Close.
  data_.clear();
  return true;
}

bool TextFile::OpenAppend(std::string_view name) {
  if (is_open()) Close();
  failed_ = false;
  std::string probe;
  int err = ReadWholeFile(name, &probe);
  // Code 53, file not found, does not stop an append; another code does, before mode_ changes.
  if (err != 0 && err != 53) {
    errors_.Handle(err);
    return false;
  }
  if (size_t at = HiddenTailAt(probe); at != std::string::npos) {
    TellHiddenTail(errors_, name, at);
    return false;
  }
  mode_ = Mode::kAppend;
  name_ = name;
  data_.clear();
  return true;
}

std::string TextFile::ReadLine() {
  if (mode_ != Mode::kInput) {
    errors_.Handle(52);
    failed_ = true;
    return {};
  }
  if (pos_ >= data_.size()) {
    errors_.Handle(62);
    failed_ = true;
    return {};
  }
  return std::string(NextLine(data_, &pos_));
}

bool TextFile::Eof() const { return mode_ != Mode::kInput || failed_ || pos_ >= data_.size(); }

void TextFile::Write(std::string_view bytes) {
  if (mode_ != Mode::kOutput && mode_ != Mode::kAppend) {
    errors_.Handle(52);
    return;
  }
  data_.append(bytes);
}

void TextFile::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

bool TextFile::Close() {
  Mode mode = mode_;
  // Set before the write and the error report, so that if Handle throws, the destructor finds the
  // file closed and does not write it again.
  mode_ = Mode::kClosed;
  int err = 0;
  if (mode == Mode::kOutput) err = WriteFileAtomic(name_, data_);
  if (mode == Mode::kAppend) err = AppendFileAtomic(name_, data_);
  // Dropped whether or not the write worked: a Close that returned false cannot be repeated to
  // save the text.
  data_.clear();
  pos_ = 0;
  if (err != 0) {
    errors_.Handle(err);
    return false;
  }
  return true;
}

void TellHiddenTail(ErrorHandler& errors, std::string_view name, size_t offset) {
  errors.Tell(" " + std::string(name) + " has bytes after its end-of-file mark at byte " +
              std::to_string(offset + 1) + ": not changed");
}

DataFileText ReadDataFileText(ErrorHandler& errors, std::string_view name) {
  DataFileText file;
  int err = ReadTextFile(name, &file.text);
  if (err != 0) {
    // Clears whatever a failed read left, so no partial text goes out with the error.
    file.text.clear();
    errors.Handle(err);
    return file;
  }
  file.opened = true;
  return file;
}

void ReportProblems(ErrorHandler& errors, const std::vector<FileProblem>& problems) {
  for (const FileProblem& p : problems) errors.Handle(p.code);
}

}  // namespace vemko
