// SPDX-License-Identifier: GPL-3.0-or-later
// Characters that a code page 857 file cannot hold, found in a text that
// an outside program gave back, and the question what to do about them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace vemko {

struct UnheldCharacter {
  char32_t code_point = 0;  // when !invalid
  bool invalid = false;     // a byte that is no UTF-8 at all
  unsigned char byte = 0;   // when invalid
  int line = 0;             // where it is first met, from 1
  bool operator==(const UnheldCharacter&) const = default;
};

// The distinct characters of a UTF-8 text without a byte in code page 857,
// in the order they are first met, at most `limit` of them; *more is set
// when there are others besides.
std::vector<UnheldCharacter> FindUnheldCharacters(std::string_view utf8, size_t limit, bool* more);

// "line 3: U+20AC", "line 9: byte E9".
std::string DescribeUnheld(const UnheldCharacter& c);

// Tells the user, in a window over the current screen, which characters
// the text would lose, and asks: E edits again (true), K or Esc keeps the
// old text (false). The screen is as before afterwards.
bool AskEditAgain(App& app, const std::vector<UnheldCharacter>& unheld, bool more);

}  // namespace vemko
