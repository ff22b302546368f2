// SPDX-License-Identifier: GPL-3.0-or-later
// Display columns of UTF-8 text: wide characters take two, combining
// accents none; cuts and wraps by columns.
#include "system/display_width.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemko {
namespace {

// Checks the measuring of single characters and whole texts, then the cutting and wrapping that
// must agree with it. The samples are written as UTF-8 bytes, so a text's byte count, character
// count and column count can all differ, and code that mixes them up fails.
const std::string kZhong = "\xE4\xB8\xAD";  // U+4E2D, a CJK ideograph
const std::string kAcute = "\xCC\x81";      // U+0301, combining acute accent

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DisplayWidth, ColumnsOfCharactersAndTexts) {
  const struct {
    const char* what;
    // "Çukurova İzmir" is 16 bytes but 14 columns. Literals are split before a "b" because a hex
    // escape would otherwise take that letter as one more digit.
    std::string text;
    size_t columns;
  } cases[] = {
      {"ASCII", "Escherichia coli", 16},
      {"Turkish letters", "\xC3\x87ukurova \xC4\xB0zmir", 14},
      {"CJK takes two", Times(kZhong, 3), 6},
      {"fullwidth Latin takes two", "\xEF\xBC\xA1", 2},
      {"Hangul takes two", "\xEA\xB0\x80", 2},
      {"a combining accent takes none", "e" + kAcute + "te", 3},
      {"zero-width space", "a\xE2\x80\x8B" "b", 2},
      {"a byte that is no UTF-8 takes one", "a\xFF" "b", 3},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayColumns(c.text), c.columns) << c.what;
  EXPECT_EQ(CharacterColumns(U'a'), 1);
  // This call takes a code point, not UTF-8 bytes, so the ideograph is one value here and three
  // bytes in kZhong.
  EXPECT_EQ(CharacterColumns(U'\x4E2D'), 2);
  EXPECT_EQ(CharacterColumns(U'\x0301'), 0);
  // A control character is shown as a sign: one column, NUL too.
  EXPECT_EQ(CharacterColumns(U'\0'), 1);
  EXPECT_EQ(CharacterColumns(U'\x02'), 1);
}

TEST(DisplayWidth, CutBetweenCharactersByColumns) {
  const struct {
    const char* what;
    std::string text;
    // This is the room, which the cut may leave partly unused: "a" and an ideograph need three
    // columns, so a room of two keeps only "a".
    size_t columns;
    std::string cut;
  } cases[] = {
      {"ASCII", "abcdef", 4, "abcd"},
      {"shorter than the room", "ab", 10, "ab"},
      {"CJK: half as many characters", Times(kZhong, 10), 8, Times(kZhong, 4)},
      {"a wide character does not fit in one column", "a" + kZhong, 2, "a"},
      {"the accent stays with its letter", Times("e" + kAcute, 5), 3, Times("e" + kAcute, 3)},
      {"never inside a character", "\xC3\x87\xC3\x87\xC3\x87", 2, "\xC3\x87\xC3\x87"},
      {"no room", "abc", 0, ""},
  };
  // A full line still takes the accents of its last letter: three columns hold three letters with
  // three accents, 9 bytes in all.
  for (const auto& c : cases) EXPECT_EQ(CutToColumns(c.text, c.columns), c.cut) << c.what;
}

TEST(DisplayWidth, WrapAtBlanks) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* what;
    std::string text;
    size_t columns;
    Lines lines;
  } cases[] = {
      {"fits", "a new database", 20, {"a new database"}},
      {"broken before the word that does not fit", "one two three four", 9, {"one two", "three", "four"}},
      {"a word wider than the line stands whole", "a /very/long/path b", 5, {"a", "/very/long/path", "b"}},
      {"blanks at a break go, inside a line stay", "ab  cd    ef", 6, {"ab  cd", "ef"}},
      {"an indent stays", "  vemko --data x", 40, {"  vemko --data x"}},
      {"line breaks kept", "ab\ncd ef", 4, {"ab", "cd", "ef"}},
      {"wide characters by their columns", kZhong + kZhong + " " + kZhong + kZhong, 5,
       {kZhong + kZhong, kZhong + kZhong}},
  };
  // At 9 columns "one two" takes 7 and adding " three" would make 13, so the break comes before
  // "three"; "three four" would be 10 and breaks too. A word wider than the line gets a line of
  // its own, with no empty line around it.
  for (const auto& c : cases) EXPECT_EQ(WrapAtBlanks(c.text, c.columns), c.lines) << c.what;
}

}  // namespace
}  // namespace vemko
