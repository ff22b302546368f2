/*
 * An index sorted by text lets Take find a line by binary search, and a counter for each run hands
 * out equal lines in turn.
 */
#include "app/line_origins.h"

#include <algorithm>
#include <numeric>

namespace vemko {

LineOrigins::LineOrigins(int count, std::function<std::string_view(int)> text)
    : text_(std::move(text)), order_(static_cast<size_t>(std::max(count, 0))), taken_(order_.size(), 0) {
  std::iota(order_.begin(), order_.end(), 1);
  std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) { return text_(a) < text_(b); });
}

int LineOrigins::Take(std::string_view line) {
  auto first = std::lower_bound(order_.begin(), order_.end(), line,
                                [this](int entry, std::string_view key) { return text_(entry) < key; });
  if (first == order_.end() || text_(*first) != line) return 0;
  size_t run = static_cast<size_t>(first - order_.begin());
  size_t next = run + static_cast<size_t>(taken_[run]);
  // For the texts b, a, b the order is 2, 1, 3: Take("b") gives 1, then 3, then 0.
  if (next >= order_.size() || text_(order_[next]) != line) return 0;
  ++taken_[run];
  return order_[next];
}

}  // namespace vemko
