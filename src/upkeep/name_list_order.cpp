// SPDX-License-Identifier: GPL-3.0-or-later
#include "upkeep/name_list_order.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>

namespace vemko {
namespace {

// Groups below this size are sorted by comparison.
constexpr size_t kSmallGroup = 48;

class ByteSorter {
 public:
  ByteSorter(std::span<const std::string> names, const SortFold& fold) : start_(names.size() + 1, 0) {
    for (size_t b = 0; b < names.size(); ++b) start_[b + 1] = start_[b] + names[b].size();
    folded_.resize(start_[names.size()]);
    for (size_t b = 0; b < names.size(); ++b)
      for (size_t i = 0; i < names[b].size(); ++i)
        folded_[start_[b] + i] = static_cast<char>(fold[static_cast<uint8_t>(names[b][i])]);
    spare_.resize(names.size());
  }

  // Sorts [first, last), whose names agree in their first `depth` bytes
  // and stand in table order.
  void Sort(uint32_t* first, uint32_t* last, size_t depth) {
    for (;;) {
      const size_t n = static_cast<size_t>(last - first);
      if (n < 2) return;
      if (n < kSmallGroup) {
        std::sort(first, last, [&](uint32_t x, uint32_t y) {
          const int c = Key(x).substr(depth).compare(Key(y).substr(depth));
          return c != 0 ? c < 0 : x < y;
        });
        return;
      }
      // Bucket 0: the names that end here; then one per byte.
      std::array<size_t, 258> at{};
      for (const uint32_t* p = first; p != last; ++p) ++at[Bucket(*p, depth) + 1];
      // All alike at this byte: on to the next without moving any.
      const size_t first_bucket = Bucket(*first, depth);
      if (at[first_bucket + 1] == n) {
        if (first_bucket == 0) return;  // equal names, in table order
        ++depth;
        continue;
      }
      for (size_t k = 1; k < at.size(); ++k) at[k] += at[k - 1];
      // A stable pass: each bucket keeps table order.
      std::array<size_t, 258> put = at;
      uint32_t* spare = spare_.data();
      for (const uint32_t* p = first; p != last; ++p) spare[put[Bucket(*p, depth)]++] = *p;
      std::copy(spare, spare + n, first);
      for (size_t k = 1; k < 257; ++k) Sort(first + at[k], first + at[k + 1], depth + 1);
      return;
    }
  }

 private:
  std::string_view Key(uint32_t b) const {
    return std::string_view(folded_).substr(start_[b], start_[b + 1] - start_[b]);
  }
  size_t Bucket(uint32_t b, size_t depth) const {
    const size_t at = start_[b] + depth;
    return at < start_[b + 1] ? 1 + static_cast<uint8_t>(folded_[at]) : 0;
  }

  std::vector<size_t> start_;
  std::string folded_;
  std::vector<uint32_t> spare_;
};

}  // namespace

std::vector<uint32_t> ListNameOrder(std::span<const std::string> names, const SortFold& fold) {
  std::vector<uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0u);
  ByteSorter sorter(names, fold);
  sorter.Sort(order.data(), order.data() + order.size(), 0);
  return order;
}

}  // namespace vemko
