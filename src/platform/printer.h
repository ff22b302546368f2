// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/outside_programs.h"

namespace vemko {

// The lab's printer: CUPS's default destination, printed with `lp` or the
// command in VEMKO_PRINT.
std::unique_ptr<Printer> MakePrinter();

namespace cups {

// The destination named by `lpstat -d` (C locale), without its instance.
std::optional<std::string> DefaultDestination(std::string_view lpstat_output);
// Whether `lpstat -a DEST` says that DEST accepts requests.
bool AcceptsRequests(std::string_view lpstat_output, std::string_view destination);
// The print command: VEMKO_PRINT split on blanks when it names one, else lp.
// The file to print goes after it.
std::vector<std::string> PrintCommand(const char* vemko_print);

struct Captured {
  int status = -1;     // exit status; -1 when it could not run or was stopped
  std::string output;  // standard output and error together
};
// Runs a program with an argument vector (never a shell), with no input and
// its output captured, so that nothing reaches the terminal. `extra_env`
// entries ("NAME=value") are added to the environment. A program still
// running after `seconds` is killed.
Captured RunCaptured(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extra_env, int seconds);

}  // namespace cups
}  // namespace vemko
