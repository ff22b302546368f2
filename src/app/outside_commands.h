// SPDX-License-Identifier: GPL-3.0-or-later
// Outside commands. The command lines of the system are carried out the
// way the callers rely on: sort, copy and type inside the program, the
// viewer, the editor and the printer as real programs started with an
// argument vector (never through a shell).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/outside_programs.h"
#include "system/line_spans.h"

namespace vemko {

class App;

// Runs one command line of the system:
//   "sort<IN>OUT", "sort/R<IN>OUT", "sort/R <IN>OUT", "copy A+B C >nul",
//   "type FILE>lpt1", "okuma FILE", "editor FILE".
// Like the DOS interpreter it reports a failure in its own words on the
// screen and passes nothing back.
void RunCommand(App& app, std::string_view command_line);

// The line order of the sort command: whole lines compared byte by byte
// after folding small letters to capitals (ASCII and the Turkish pairs).
bool SortLess(std::string_view a, std::string_view b);
// Sorts lines ascending, or descending with reverse; stable for equal lines.
void SortLines(std::vector<std::string>& lines, bool reverse);
// The same for the lines of a text, in place of the lines themselves.
void SortLineSpans(std::string_view text, std::vector<LineSpan>& lines, bool reverse);

}  // namespace vemko
