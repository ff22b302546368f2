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

}  // namespace vemko
