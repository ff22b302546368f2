// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/display_width.h"

#include <locale.h>
#include <wchar.h>

#include "system/codepage.h"

namespace vemko {
namespace {

// Where no UTF-8 locale can be had: the combining accents and the main
// blocks of wide characters.
int RoughColumns(char32_t cp) {
  if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
      (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200B || cp == 0x200D ||
      cp == 0xFEFF)
    return 0;
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0xA4CF) ||
      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
      (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
      (cp >= 0x20000 && cp <= 0x3FFFD))
    return 2;
  return 1;
}

// Decodes the character at the start; a byte that is no UTF-8 is one
// character of one column (U+FFFD).
size_t Next(std::string_view s, char32_t* cp) {
  int used = DecodeUtf8(s, cp);
  if (used > 0) return static_cast<size_t>(used);
  *cp = 0xFFFD;
  return 1;
}

}  // namespace

int CharacterColumns(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return 1;
  // Shown as a sign or '?'; wcwidth gives NUL no column.
  if (cp < 0x20 || cp == 0x7F) return 1;
  // The process's own locale may be "C"; the widths are those of UTF-8.
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!utf8) return RoughColumns(cp);
  locale_t before = ::uselocale(utf8);
  int width = ::wcwidth(static_cast<wchar_t>(cp));
  ::uselocale(before);
  return width < 0 ? 1 : width;
}

size_t DisplayColumns(std::string_view utf8) {
  size_t columns = 0;
  while (!utf8.empty()) {
    char32_t cp = 0;
    utf8.remove_prefix(Next(utf8, &cp));
    columns += static_cast<size_t>(CharacterColumns(cp));
  }
  return columns;
}

std::string CutToColumns(std::string_view utf8, size_t columns) {
  size_t used = 0, at = 0;
  while (at < utf8.size()) {
    char32_t cp = 0;
    size_t length = Next(utf8.substr(at), &cp);
    size_t width = static_cast<size_t>(CharacterColumns(cp));
    if (used + width > columns) break;
    used += width;
    at += length;
  }
  return std::string(utf8.substr(0, at));
}

std::vector<std::string> WrapAtBlanks(std::string_view utf8, size_t columns) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t end = utf8.find('\n');
    const std::string_view paragraph = utf8.substr(0, end);
    std::string line;
    size_t used = 0;
    // Each word with the blanks before it; the blanks that start a
    // paragraph indent it, those at a break go.
    for (size_t i = 0; i < paragraph.size();) {
      const size_t word_at = paragraph.find_first_not_of(' ', i);
      if (word_at == std::string_view::npos) break;
      size_t word_end = paragraph.find(' ', word_at);
      if (word_end == std::string_view::npos) word_end = paragraph.size();
      std::string_view blanks = paragraph.substr(i, word_at - i);
      const std::string_view word = paragraph.substr(word_at, word_end - word_at);
      const size_t width = DisplayColumns(word);
      if (!line.empty() && used + blanks.size() + width > columns) {
        lines.push_back(std::move(line));
        line.clear();
        used = 0;
        blanks = {};
      }
      line += blanks;
      line += word;
      used += blanks.size() + width;
      i = word_end;
    }
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    utf8.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace vemko
