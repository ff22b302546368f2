// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a text held in one buffer: each line is its place in the
// buffer, so that sorting them moves a few bytes per line, not the lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemko {

struct LineSpan {
  uint32_t start = 0, length = 0;
};

inline std::string_view LineAt(std::string_view text, LineSpan line) {
  return text.substr(line.start, line.length);
}

// The line of `text` that starts at *pos (before its end): up to LF, one
// CR before it dropped, or up to the end; *pos moves past its LF. Every
// reader of lines splits them here.
std::string_view NextLine(std::string_view text, size_t* pos);

// The lines of a text of at most 4 GB, as NextLine splits them; a last
// line without its end still counts.
std::vector<LineSpan> SplitLineSpans(std::string_view text);

// The lines in the given order, each closed by CR LF.
std::string JoinLines(std::string_view text, const std::vector<LineSpan>& lines);

}  // namespace vemko
