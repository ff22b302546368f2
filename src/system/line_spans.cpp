#include "system/line_spans.h"

#include <algorithm>

namespace vemko {

std::vector<LineSpan> SplitLineSpans(std::string_view text) {
  std::vector<LineSpan> lines;
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    size_t length = end - pos;
    if (length > 0 && text[end - 1] == '\r') --length;
    lines.push_back({static_cast<uint32_t>(pos), static_cast<uint32_t>(length)});
    pos = end + 1;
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
