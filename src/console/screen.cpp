// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/screen.h"

#include <cstdio>

#include "system/codepage.h"

namespace vemko {

// Turns screen rows into strings, cell by cell from column 1 to 80, as raw bytes, glyphs or
// attributes, with Dump joining the last two for the whole screen.
std::string Screen::RowBytes(int row) const {
  std::string out;
  for (int c = 1; c <= kColumns; ++c) out += static_cast<char>(at(row, c).ch);
  return out;
}

std::string Screen::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= kColumns; ++c) AppendGlyphUtf8(out, at(row, c).ch);
  return out;
}

std::string Screen::RowAttrs(int row) const {
  std::string out;
  // Two hex digits and the closing zero need three bytes; attribute 7 becomes "07".
  char buf[4];
  for (int c = 1; c <= kColumns; ++c) {
    std::snprintf(buf, sizeof buf, "%02X", at(row, c).attr);
    out += buf;
  }
  return out;
}

std::string Screen::Dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += RowText(r) + "\n";
  for (int r = 1; r <= rows_; ++r) out += RowAttrs(r) + "\n";
  return out;
}

}  // namespace vemko
