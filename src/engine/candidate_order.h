// SPDX-License-Identifier: GPL-3.0-or-later
// The order of the candidate window, without the screen: higher similarity
// first, equal similarities by the bacterium's place in the name order. The
// place is what "sort/R" of the candidate lines gives: the first 34
// characters of the list-form name, descending as text with small letters
// as capitals, equal ones in table order. Places are computed once for a
// database, so a sample's order compares integers only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemko {

// The characters of the list-form name on a candidate line.
constexpr size_t kCandidateNameWidth = 34;

// Byte to the byte it sorts as (its capital).
using SortFold = std::array<uint8_t, 256>;

// The name lists' order, as "sort" orders whole lines: ascending as text
// with each byte as `fold` gives it (small letters as capitals), a name
// before the longer ones it begins, equal names in table order. The
// indexes of `names` in that order.
std::vector<uint32_t> NameOrder(std::span<const std::string> names, const SortFold& fold);

class CandidateOrder {
 public:
  CandidateOrder() = default;
  // The list-form names of the bacteria, in table order.
  CandidateOrder(std::span<const std::string> list_names, const SortFold& fold);
  // The same from the name lines as "index" holds them: each padded with
  // blanks or cut, as the list form is.
  CandidateOrder(std::span<const std::string_view> name_lines, const SortFold& fold);

  size_t size() const { return at_.size(); }
  // Bacterium b's place in the name order, from 0.
  uint32_t PlaceOf(size_t b) const { return place_[b]; }
  // The bacterium at a place.
  uint32_t At(uint32_t place) const { return at_[place]; }

  // The candidates: the bacteria whose similarity (similarity[b]) reaches
  // the threshold. Returns their number, and puts the first `wanted` of
  // them in the window's order into `best`; only those are sorted. `keys`
  // is the caller's buffer, kept between calls.
  size_t Rank(std::span<const int> similarity, float threshold, size_t wanted, std::vector<uint32_t>* best,
              std::vector<uint64_t>* keys) const;

 private:
  // From the names' folded keys, side by side (start[b] to start[b + 1]).
  void Sort(const std::string& folded, const std::vector<uint32_t>& start);
  std::vector<uint32_t> place_;  // by bacterium
  std::vector<uint32_t> at_;     // by place
};

}  // namespace vemko
