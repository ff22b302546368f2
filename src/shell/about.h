// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace vemko {

// The screen behind the system item; returns after the last key.
void ShowAbout(App& app);

// The place where the sort utility is looked for: the current directory
// (a path, in code page 857), a NUL and blanks, cut to 20 characters, and
// ":".
std::string SortDirectoryText(const std::string& directory);

// The last of the first ten environment entries that contain "PATH", or
// `fallback` when none does.
std::string SearchPathText(const std::vector<std::string>& environment,
                           const std::string& fallback);

// The advice shown when the sort utility is missing, from the "No" after
// the check on; a long path text wraps once at column 70.
void WriteMissingSortAdvice(App& app, const std::string& path_text);

}  // namespace vemko
