// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a directory holds a Vemko database, and what to tell a user who
// started Vemko where there is none.
#pragma once

#include <string>

namespace vemko {

// Any of "index", "bak.bak", "ident" or an encyclopedia text "N.bak", in
// any letter case. A directory that cannot be listed gives false and the
// reason in *error.
bool HoldsDatabase(const std::string& dir, std::string* error);

// The lines for standard error: no database in `dir`, and the ways on.
std::string NoDatabaseMessage(const std::string& dir);
// The same for the tool `command` ("identify"), pointed with --data.
std::string NoDatabaseMessage(const std::string& dir, const std::string& command);

}  // namespace vemko
