// SPDX-License-Identifier: GPL-3.0-or-later
// What every subcommand shares: messages on standard error, the database
// opened with its warnings told, and results written out.
#pragma once

#include <string>
#include <string_view>

#include "database/database.h"

namespace vemko::cli {

// "vemko COMMAND: TEXT" on standard error, with its control characters
// shown as glyphs (TellLine); a text from outside in it is best given as
// QuotedText.
void Message(const std::string& command, const std::string& text);
// One line on standard error, whole (a NUL does not end it), its control
// characters shown as glyphs.
void TellLine(std::string_view text);

// Loads the database of dir, telling its warnings; kOk, or kUsage (with
// the reason told) when dir holds none or it cannot be read.
int OpenDatabase(const std::string& command, const std::string& dir, Database* db);

// The folder as the results name it: its absolute path where it has one.
std::string DirectoryLabel(const std::string& dir);

// A whole text (a help, the version) to standard output: kOk, or kUsage
// after one line on standard error ("WHO: cannot write the WHAT: REASON")
// when standard output cannot take it.
[[nodiscard]] int PrintOut(const std::string& who, const std::string& what, std::string_view text);

// Results to standard output as they come, or to a file, which is written
// beside and renamed into place at Finish, so it is whole or not there.
class Output {
 public:
  Output() = default;
  // A file that is one of the database's own in `guarded` is refused.
  explicit Output(std::string path, std::string guarded = {}) : path_(std::move(path)), guarded_(std::move(guarded)) {}
  void Write(const std::string& text);
  // To standard output, what has been written so far (a file waits for
  // Finish).
  void Flush();
  // False when some of it could not be written (Error says why).
  bool Finish();
  const std::string& Error() const { return error_; }

 private:
  void WriteOut(std::string_view data);

  std::string path_, guarded_;
  std::string buffer_;
  std::string error_;
};

}  // namespace vemko::cli
