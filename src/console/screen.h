// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen as a plain value: rows of 80 cells, a character byte and
// an attribute byte each (bits 0-3 foreground, 4-6 background, 7 blink).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemko {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;

  explicit Screen(int rows = 25) : rows_(rows), cells_(rows * kColumns) {}

  int rows() const { return rows_; }
  // 1-based row and column.
  Cell& at(int row, int column) { return cells_[(row - 1) * kColumns + (column - 1)]; }
  const Cell& at(int row, int column) const {
    return cells_[(row - 1) * kColumns + (column - 1)];
  }
  const std::vector<Cell>& cells() const { return cells_; }
  std::vector<Cell>& cells() { return cells_; }

  // The raw character bytes of one row (80 bytes).
  std::string RowBytes(int row) const;
  // One row as UTF-8 glyphs, trailing blanks kept.
  std::string RowText(int row) const;
  // One row's attributes as two hex digits per cell.
  std::string RowAttrs(int row) const;
  // The whole screen: the characters as UTF-8, then the attributes.
  std::string Dump() const;

  bool operator==(const Screen&) const = default;

 private:
  int rows_;
  std::vector<Cell> cells_;
};

}  // namespace vemko
