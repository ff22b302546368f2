// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/quick_moves.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/console.h"
#include "system/codepage.h"

namespace vemko {
namespace {

// The letters: every byte that is a small letter or the capital of one, as
// the sort folds them.
const std::array<bool, 256>& Letters() {
  static const std::array<bool, 256> kLetters = [] {
    std::array<bool, 256> letters{};
    for (int b = 0; b < 256; ++b) {
      uint8_t capital = CapitalOf(static_cast<uint8_t>(b));
      if (capital != b) letters[b] = letters[capital] = true;
    }
    return letters;
  }();
  return kLetters;
}

bool BeginsWith(std::string_view name, std::string_view typed) {
  size_t start = name.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  name.remove_prefix(start);
  if (name.size() < typed.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (CapitalOf(static_cast<uint8_t>(name[i])) != CapitalOf(static_cast<uint8_t>(typed[i]))) return false;
  }
  return true;
}

}  // namespace

bool ShowEntry(ListView& v, int entry, int last) {
  const int rows = v.EndIndex - v.TopIndex;
  const int top_before = v.TopIndex;
  if (last < 1 || rows < 1) return false;
  entry = std::clamp(entry, 1, last);
  if (entry < v.TopIndex) {
    v.TopIndex = entry;
  } else if (entry >= v.EndIndex) {
    v.TopIndex = entry - rows + 1;
  }
  // Never past the place where Down stops: the last entry on the bottom row.
  v.TopIndex = std::max(1, std::min(v.TopIndex, last - rows + 1));
  v.EndIndex = v.TopIndex + rows;
  v.Current = entry;
  v.CurrentRow = entry - v.TopIndex + 1;
  return v.TopIndex != top_before;
}

bool IsPageKey(const std::string& key) {
  return keys::IsExtended(key, keys::kPgUp) || keys::IsExtended(key, keys::kPgDn) ||
         keys::IsExtended(key, keys::kHome) || keys::IsExtended(key, keys::kEnd);
}

bool PageKey(const std::string& key, ListView& v, int last, bool* scrolled) {
  if (!IsPageKey(key)) return false;
  const int rows = v.EndIndex - v.TopIndex;
  const int top_before = v.TopIndex;
  if (keys::IsExtended(key, keys::kHome)) {
    ShowEntry(v, 1, last);
  } else if (keys::IsExtended(key, keys::kEnd)) {
    ShowEntry(v, last, last);
  } else {
    // PgUp, PgDn: the highlight moves a window's height, and stops at the
    // first or the last entry; the window follows as it follows Up and Down.
    const int step = keys::IsExtended(key, keys::kPgDn) ? rows : -rows;
    ShowEntry(v, v.Current + step, last);
  }
  *scrolled = v.TopIndex != top_before;
  return true;
}

bool IsNameLetter(unsigned char byte) { return Letters()[byte]; }

const std::string& TypedPrefix::Add(unsigned char letter, Clock::time_point now) {
  if (typed_.empty() || now - last_ > kPause) typed_.clear();
  // A letter typed again stays one letter, which goes on to the next name.
  const bool again = typed_.size() == 1 && CapitalOf(static_cast<uint8_t>(typed_[0])) == CapitalOf(letter);
  if (!again) typed_ += static_cast<char>(letter);
  last_ = now;
  return typed_;
}

void ScrollAsTheArrows(Console& con, int from, int to, int top, int left, int bottom, int right) {
  const int steps = std::min(std::abs(to - from), bottom - top + 1);
  for (int i = 0; i < steps; ++i) {
    if (to > from) {
      con.ScrollRegionUp(top, left, bottom, right);
    } else {
      con.ScrollRegionDown(top, left, bottom, right);
    }
  }
}

bool TypedPrefix::Takes(unsigned char byte, Clock::time_point now) const {
  if (IsNameLetter(byte)) return true;
  return byte >= 0x20 && byte != 0x7F && !typed_.empty() && now - last_ <= kPause;
}

int FindTypedName(std::string_view typed, int current, int last,
                  const std::function<std::string_view(int)>& name_of) {
  if (typed.empty() || last < 1) return 0;
  int start = std::clamp(current, 1, last);
  if (typed.size() == 1) start = start % last + 1;
  for (int i = 0; i < last; ++i) {
    int entry = (start - 1 + i) % last + 1;
    if (BeginsWith(name_of(entry), typed)) return entry;
  }
  return 0;
}

}  // namespace vemko
