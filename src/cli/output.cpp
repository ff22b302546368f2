// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/data_directory.h"
#include "cli/options.h"
#include "system/codepage.h"
#include "system/files.h"

namespace vemko::cli {

// Carries messages to standard error and results to standard output or a file. An Output without a
// path gathers short texts in buffer_ and sends them on from 64 KiB; with a path it holds
// everything until Finish. The first failed write is kept in error_ and no more is written after
// it, so only Finish tells whether all of it got out.
void Message(const std::string& command, const std::string& text) {
  TellLine("vemko " + command + ": " + text);
}

void TellLine(std::string_view text) {
  // Whole, a NUL too, and nothing in it acts on the terminal.
  const std::string line = ControlsAsGlyphs(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int OpenDatabase(const std::string& command, const std::string& dir, Database* db) {
  std::string error;
  if (!HoldsDatabase(dir, &error)) {
    // A reason here means the directory could not be read; without one it simply holds no
    // database, and the user gets the longer help text.
    if (!error.empty()) {
      Message(command, "cannot read the directory " + dir + ": " + error);
    } else {
      std::fputs(NoDatabaseMessage(ControlsAsGlyphs(DirectoryLabel(dir)), command).c_str(), stderr);
    }
    return kUsage;
  }
  std::vector<std::string> warnings;
  bool ok = LoadDatabase(dir, db, &error, &warnings);
  // Told before ok is looked at, since warnings may help to explain a failed load.
  for (const std::string& w : warnings) Message(command, "warning: " + w);
  if (!ok) {
    Message(command, error);
    return kUsage;
  }
  return kOk;
}

std::string DirectoryLabel(const std::string& dir) {
  char resolved[PATH_MAX];
  if (::realpath(dir.c_str(), resolved)) return resolved;
  return dir;
}

int PrintOut(const std::string& who, const std::string& what, std::string_view text) {
  Output out;
  out.Write(std::string(text));
  if (out.Finish()) return kOk;
  TellLine(who + ": cannot write the " + what + ": " + out.Error());
  return kUsage;
}

void Output::Write(const std::string& text) {
  constexpr size_t kFlushBytes = 1 << 16;
  if (path_.empty() && text.size() >= kFlushBytes) {
    // Long texts straight out, not copied first.
    Flush();
    // The buffer has just been emptied, so this text comes after everything written earlier.
    WriteOut(text);
    return;
  }
  buffer_ += text;
  if (path_.empty() && buffer_.size() >= kFlushBytes) Flush();
}

void Output::WriteOut(std::string_view data) {
  while (!data.empty() && error_.empty()) {
    ssize_t n = ::write(1, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = std::strerror(errno);
      break;
    }
    // write may take only part of the data, as a pipe often does; the loop goes on with the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
}

void Output::Flush() {
  if (!path_.empty()) return;
  WriteOut(buffer_);
  buffer_.clear();
}

bool Output::Finish() {
  if (path_.empty()) {
    Flush();
    return error_.empty();
  }
  // Whole or not there; a pipe or device written into, a link through.
  if (int err = WriteOutputFile(path_, buffer_, guarded_); err != 0) {
    error_ = path_ + ": " + DosErrorText(err);
    return false;
  }
  return true;
}

}  // namespace vemko::cli
