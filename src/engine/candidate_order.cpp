// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/candidate_order.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace vemko {

std::vector<uint32_t> NameOrder(std::span<const std::string> names, const SortFold& fold) {
  // The folded names side by side.
  const size_t n = names.size();
  std::vector<size_t> start(n + 1, 0);
  for (size_t b = 0; b < n; ++b) start[b + 1] = start[b] + names[b].size();
  std::string folded(start[n], '\0');
  for (size_t b = 0; b < n; ++b)
    for (size_t i = 0; i < names[b].size(); ++i)
      folded[start[b] + i] = static_cast<char>(fold[static_cast<uint8_t>(names[b][i])]);
  auto key = [&](uint32_t b) { return std::string_view(folded).substr(start[b], start[b + 1] - start[b]); };
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // As unsigned bytes; the index breaks ties, as a stable sort keeps table order.
  std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    const int c = key(x).compare(key(y));
    return c != 0 ? c < 0 : x < y;
  });
  return order;
}

CandidateOrder::CandidateOrder(std::span<const std::string> list_names, const SortFold& fold) {
  const size_t n = list_names.size();
  // The folded names side by side, each cut to the line's width.
  std::vector<uint32_t> start(n + 1, 0);
  std::string folded;
  folded.reserve(n * kCandidateNameWidth);
  for (size_t b = 0; b < n; ++b) {
    std::string_view name(list_names[b]);
    for (char c : name.substr(0, kCandidateNameWidth)) folded += static_cast<char>(fold[static_cast<uint8_t>(c)]);
    start[b + 1] = static_cast<uint32_t>(folded.size());
  }
  Sort(folded, start);
}

CandidateOrder::CandidateOrder(std::span<const std::string_view> name_lines, const SortFold& fold) {
  const size_t n = name_lines.size();
  std::vector<uint32_t> start(n + 1, 0);
  std::string folded;
  folded.reserve(n * kCandidateNameWidth);
  for (size_t b = 0; b < n; ++b) {
    const std::string_view name = name_lines[b].substr(0, kCandidateNameWidth);
    for (char c : name) folded += static_cast<char>(fold[static_cast<uint8_t>(c)]);
    folded.append(kCandidateNameWidth - name.size(), static_cast<char>(fold[' ']));
    start[b + 1] = static_cast<uint32_t>(folded.size());
  }
  Sort(folded, start);
}

void CandidateOrder::Sort(const std::string& folded, const std::vector<uint32_t>& start) {
  const size_t n = start.size() - 1;
  auto key = [&](uint32_t b) { return std::string_view(folded).substr(start[b], start[b + 1] - start[b]); };
  // The first eight bytes of each key as a big-endian number (zeros past
  // a short key's end) order as the bytes do; only equal ones compare the
  // whole keys.
  struct Item {
    uint64_t head;
    uint32_t b;
  };
  std::vector<Item> items(n);
  for (uint32_t b = 0; b < n; ++b) {
    const std::string_view k = key(b);
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i) head = head << 8 | (i < k.size() ? static_cast<uint8_t>(k[i]) : 0);
    items[b] = {head, b};
  }
  // Descending text; the index breaks ties, as a stable sort keeps table order.
  std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
    if (x.head != y.head) return y.head < x.head;
    std::string_view a = key(x.b), b = key(y.b);
    if (a != b) return b < a;
    return x.b < y.b;
  });
  at_.resize(n);
  for (size_t p = 0; p < n; ++p) at_[p] = items[p].b;
  place_.resize(n);
  for (size_t p = 0; p < n; ++p) place_[at_[p]] = static_cast<uint32_t>(p);
}

size_t CandidateOrder::Rank(std::span<const int> similarity, float threshold, size_t wanted,
                            std::vector<uint32_t>* best, std::vector<uint64_t>* keys) const {
  // A key a candidate: the similarity's distance below the highest int in
  // the high half, so that ascending keys run from the highest similarity,
  // and the place in the low half.
  keys->clear();
  const size_t n = std::min(similarity.size(), place_.size());
  for (size_t b = 0; b < n; ++b) {
    const int s = similarity[b];
    if (s >= threshold) {
      const uint64_t high = static_cast<uint64_t>(int64_t{INT32_MAX} - s);
      keys->push_back(high << 32 | place_[b]);
    }
  }
  const size_t found = keys->size();
  const size_t k = std::min(wanted, found);
  if (k < found) std::nth_element(keys->begin(), keys->begin() + static_cast<std::ptrdiff_t>(k), keys->end());
  std::sort(keys->begin(), keys->begin() + static_cast<std::ptrdiff_t>(k));
  best->clear();
  for (size_t i = 0; i < k; ++i) best->push_back(at_[static_cast<uint32_t>((*keys)[i])]);
  return found;
}

}  // namespace vemko
