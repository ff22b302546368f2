// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vemko {

// The state of a scrolling list (and of the test grid), kept by the caller.
struct ListView {
  int RowBase = 3;
  int ColBase = 16;
  int TopIndex = 1;
  int EndIndex = 19;
  int Current = 0;
  int CurrentRow = 1;
  bool operator==(const ListView&) const = default;
};

// Up in a list or the grid: the highlight moves one row up, or on the
// first row the view moves one entry back. True when the view moved, so
// that the caller scrolls its rectangle down and draws the rows again.
inline bool MoveUp(ListView& v) {
  if (v.CurrentRow > 1) {
    --v.CurrentRow;
    --v.Current;
    return false;
  }
  if (v.TopIndex <= 1) return false;
  --v.TopIndex;
  --v.EndIndex;
  v.CurrentRow = 1;
  v.Current = v.TopIndex;
  return true;
}

}  // namespace vemko
