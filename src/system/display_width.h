// SPDX-License-Identifier: GPL-3.0-or-later
// How many terminal or paper columns a UTF-8 text takes: wide characters
// (CJK, fullwidth forms) two, combining accents and other zero-width
// characters none, as wcwidth counts them in a UTF-8 locale. Every text
// fitted to a width (a record's line, a message wrapped for the terminal)
// is measured and cut here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemko {

// The columns of one character: 0, 1 or 2. A control character or one the
// locale does not know takes one (it is shown as a sign, or as '?').
int CharacterColumns(char32_t cp);

// The columns of a UTF-8 text; a byte that is no UTF-8 takes one.
size_t DisplayColumns(std::string_view utf8);

// The longest start of the text that takes at most `columns`, cut between
// characters; a combining accent stays with the letter before it.
std::string CutToColumns(std::string_view utf8, size_t columns);

// The text in lines of at most `columns`, broken at blanks (a run of
// blanks at a break is dropped); a word wider than a line stands alone on
// its line, whole. Line breaks of the text are kept.
std::vector<std::string> WrapAtBlanks(std::string_view utf8, size_t columns);

}  // namespace vemko
