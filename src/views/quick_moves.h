// SPDX-License-Identifier: GPL-3.0-or-later
// The quick moves of the lists and the test grid, where the DOS program
// refused the keys: PgUp and PgDn a window's height, Home and End to the
// first and the last entry, and typing the first letters of a name.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "views/list_view.h"

namespace vemko {

class Console;

// Whether the key is PgUp, PgDn, Home or End.
bool IsPageKey(const std::string& key);

// PgUp, PgDn, Home or End on a view over entries 1 to `last` whose window
// shows EndIndex - TopIndex rows: PgUp and PgDn move the highlight by the
// window's height, stopping at the first or the last entry; Home and End
// go to those. The view ends as Up or Down pressed as often would leave
// it. False for any other key. *scrolled tells whether TopIndex changed
// (the rows are to be drawn again).
bool PageKey(const std::string& key, ListView& v, int last, bool* scrolled);

// Puts `entry` (1 to `last`) under the highlight; the view scrolls only
// when the entry is not in the window, as far as Up or Down would scroll
// it. True when TopIndex changed.
bool ShowEntry(ListView& v, int entry, int last);

// Scrolls the window's rectangle (zero-based, as ScrollRegionUp takes it)
// as Up or Down would have on their way from TopIndex `from` to `to`, a
// row a step: the rows the window keeps move with their cells, the rows
// that come in are blank. The rows are then drawn again over it.
void ScrollAsTheArrows(Console& con, int from, int to, int top, int left, int bottom, int right);

// Whether a typed byte is a letter: ASCII, or a Turkish letter of code
// page 857.
bool IsNameLetter(unsigned char byte);

// The letters typed within a second of each other: each letter typed more
// than a second after the one before starts a new text, and a first letter
// typed again stays one letter (so that it goes on to the next name).
class TypedPrefix {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPause{1000};
  // Adds a letter typed at `now` and returns the text typed so far.
  const std::string& Add(unsigned char letter, Clock::time_point now);
  // Whether a byte typed at `now` goes into the text: a letter always; a
  // blank, a digit or a sign once a letter was typed within the second
  // (names have them after their first letter).
  bool Takes(unsigned char byte, Clock::time_point now) const;
  void Clear() { typed_.clear(); }

 private:
  std::string typed_;
  Clock::time_point last_{};
};

// The entry (1 to `last`) whose name, without its leading blanks, begins
// with `typed` (letters compared after folding to capitals as the sort
// does): searched from `current` on, or from the one after it when only
// one letter was typed (so that a letter typed again goes on to the next
// name), round to the start. 0 when none does.
int FindTypedName(std::string_view typed, int current, int last,
                  const std::function<std::string_view(int)>& name_of);

}  // namespace vemko
