// SPDX-License-Identifier: GPL-3.0-or-later
// The seams to the programs outside Vemko: a runner that starts a program
// with the terminal handed over, and the printer. The real sides are in
// src/platform; tests use recording ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemko {

// Starts programs with the terminal handed over and waits for them.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Returns the exit status, or -1 with a message when it could not start.
  virtual int Run(const std::vector<std::string>& argv, std::string* message) = 0;
};

// What a screen says when no printer is ready, in the bench's words; how
// to set one up is in --help and the man page.
inline constexpr std::string_view kNoPrinterText = "No printer is set up: ask whoever looks after this computer";

class Printer {
 public:
  virtual ~Printer() = default;
  // A default destination exists and accepts jobs.
  virtual bool Ready() = 0;
  // Sends the code page 857 file, converted to UTF-8; false with the print
  // command's own words when it failed.
  virtual bool Print(const std::string& path, std::string* message) = 0;
  // Sends a UTF-8 text as it is, as a job called `name`; false as Print.
  virtual bool PrintUtf8(const std::string& name, std::string_view utf8, std::string* message) = 0;
};

}  // namespace vemko
