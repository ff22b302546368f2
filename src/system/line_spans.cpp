// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/line_spans.h"

#include <algorithm>

namespace vemko {

// Cuts a text into lines and puts lines back together, with no copy of the text in between.
// SplitLineSpans calls NextLine until the position reaches the end and keeps only offsets;
// JoinLines needs those offsets with the same text, in whatever order the caller has put them.
std::string_view NextLine(std::string_view text, size_t* pos) {
  const size_t start = *pos;
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos) {
    end = text.size();
    *pos = end;
  } else {
    *pos = end + 1;
  }
  std::string_view line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::vector<LineSpan> SplitLineSpans(std::string_view text) {
  std::vector<LineSpan> lines;
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    std::string_view line = NextLine(text, &pos);
    // The CR and LF fall between spans: "a\r\nb" gives {0, 1} and {3, 1}.
    lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(line.size())});
  }
  return lines;
}

std::string JoinLines(std::string_view text, const std::vector<LineSpan>& lines) {
  size_t size = 0;
  for (LineSpan line : lines) size += line.length + 2;
  std::string out;
  out.reserve(size);
  for (LineSpan line : lines) {
    out.append(LineAt(text, line));
    out.append("\r\n");
  }
  return out;
}

}  // namespace vemko
