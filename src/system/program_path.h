// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a program the way execvp will.
#pragma once

#include <string>

namespace vemko {

// Whether `command` names a program that can be run: a path with a slash
// that is executable, or a name found on PATH.
bool ProgramExists(const std::string& command);
// The file that execvp would run for `command`: empty when there is none.
std::string FindProgram(const std::string& command);

// The directory that holds the running program (empty when unknown).
std::string ProgramDirectory();

}  // namespace vemko
