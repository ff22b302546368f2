// SPDX-License-Identifier: GPL-3.0-or-later
// The program's lists of texts (menu items, names, candidate lines).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vemko {

// Slots are numbered from 1; slot 0 stays empty. Reading a slot that was
// never written gives an empty text, as a fresh array would.
class SlotList {
 public:
  std::string& operator[](size_t k) {
    if (k >= slots_.size()) slots_.resize(k + 1);
    return slots_[k];
  }
  const std::string& get(size_t k) const {
    static const std::string kEmpty;
    return k < slots_.size() ? slots_[k] : kEmpty;
  }
  size_t size() const { return slots_.size(); }
  void reserve(size_t n) { slots_.reserve(n); }
  // Slots first..first+count-1, which must have been written.
  std::span<const std::string> span(size_t first, size_t count) const { return {slots_.data() + first, count}; }
  std::span<std::string> span(size_t first, size_t count) { return {slots_.data() + first, count}; }
  void clear() { slots_.clear(); }

 private:
  std::vector<std::string> slots_;
};

}  // namespace vemko
