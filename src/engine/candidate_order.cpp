// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/candidate_order.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <thread>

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
  // The first 24 bytes of each key as three big-endian numbers (zeros past
  // a short key's end) order as the bytes do; only equal ones compare the
  // whole keys.
  constexpr size_t kWords = 3;
  struct Item {
    uint64_t words[kWords];
    uint32_t b;
  };
  const auto before = [&](const Item& x, const Item& y) {
    for (size_t w = 0; w < kWords; ++w)
      if (x.words[w] != y.words[w]) return y.words[w] < x.words[w];
    const std::string_view a = key(x.b), b = key(y.b);
    if (a != b) return b < a;
    return x.b < y.b;
  };
  std::vector<Item> items(n);
  for (uint32_t b = 0; b < n; ++b) {
    const std::string_view k = key(b);
    Item& item = items[b];
    for (size_t w = 0; w < kWords; ++w) {
      uint64_t v = 0;
      for (size_t i = w * 8; i < w * 8 + 8; ++i) v = v << 8 | (i < k.size() ? static_cast<uint8_t>(k[i]) : 0);
      item.words[w] = v;
    }
    item.b = b;
  }
  // Descending text; the index breaks ties, as a stable sort keeps table
  // order. The order is total, so sorting a large database in pieces and
  // merging them gives the same.
  constexpr size_t kPieces = 4;  // the merges below join four
  if (n < 50000) {
    std::sort(items.begin(), items.end(), before);
  } else {
    std::vector<size_t> cut(kPieces + 1);
    for (size_t p = 0; p <= kPieces; ++p) cut[p] = n * p / kPieces;
    const auto at = [&](size_t p) { return items.begin() + static_cast<std::ptrdiff_t>(cut[p]); };
    std::vector<std::thread> sorts;
    for (size_t p = 1; p < kPieces; ++p) sorts.emplace_back([&, p] { std::sort(at(p), at(p + 1), before); });
    std::sort(at(0), at(1), before);
    for (std::thread& t : sorts) t.join();
    std::thread right([&] { std::inplace_merge(at(2), at(3), at(4), before); });
    std::inplace_merge(at(0), at(1), at(2), before);
    right.join();
    std::inplace_merge(at(0), at(2), at(4), before);
  }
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
