// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437 glyphs with the Turkish letters of 857, and text between
// those bytes and UTF-8.
#include "system/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemko {
namespace {

std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

TEST(CodePage, GlyphsOfBoxShadeAndTurkishBytes) {
  struct Case {
    uint8_t byte;
    const char* glyph;
  };
  const std::vector<Case> cases = {
      {0x00, " "},  {0x01, "☺"},  {0x1B, "←"},  {0x7F, "⌂"},  {0x80, "Ç"}, {0x81, "ü"},
      {0x87, "ç"},  {0x8D, "ı"},  {0x94, "ö"},  {0x98, "İ"},  {0x99, "Ö"}, {0x9A, "Ü"},
      {0x9E, "Ş"},  {0x9F, "ş"},  {0xA6, "Ğ"},  {0xA7, "ğ"},  {0xB0, "░"}, {0xBA, "║"},
      {0xC4, "─"},  {0xC9, "╔"},  {0xCD, "═"},  {0xF0, "≡"},  {0xFF, "\u00a0"},
  };
  for (const auto& c : cases) {
    std::string shown;
    AppendGlyphUtf8(shown, c.byte);
    EXPECT_EQ(shown, c.glyph) << int(c.byte);
  }
}

TEST(CodePage, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = TextToUtf8(all);
  EXPECT_EQ(TextFromUtf8(utf8), all);
  // Line ends and tabs stay themselves, so an editor sees real lines.
  EXPECT_EQ(TextToUtf8("a\tb\r\nc\f"), "a\tb\r\nc\f");
  for (int b = 1; b < 256; ++b) {
    auto back = ByteForCodePoint(GlyphFor(static_cast<uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(CodePage, Utf8WithoutAByteBecomesAQuestionMark) {
  struct Case {
    std::string utf8, bytes;
  };
  const std::vector<Case> cases = {
      {"€x", "?x"},                       // no byte for it
      {"\xc5", "?"},                      // cut short
      {"\xc0\xaf", "??"},                 // overlong slash
      {"\xed\xa0\x80", "???"},            // surrogate
      {"\xff\xfe", "??"},                 // never UTF-8
      {"Şİ ğı", "\x9e\x98 \xa7\x8d"},  // Turkish letters
  };
  for (const auto& c : cases) EXPECT_EQ(TextFromUtf8(c.utf8), c.bytes) << c.utf8;
}

// A file is UTF-8 when it is valid UTF-8 and holds a character of more
// than one byte; the DOS files stay code page 857. A reader outside the
// viewer, and the printer, get each in UTF-8 once, with LF line ends.
TEST(CodePage, Utf8FilesAreReadAsTheyAreDosFilesConverted) {
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
    std::string read;
  } cases[] = {
      {"a record with a lab line", "Central Microbiology Laboratory \xC3\x87ukurova\n\f\nx\n", true,
       "Central Microbiology Laboratory \xC3\x87ukurova\n\f\nx\n"},
      {"a DOS file with Turkish letters", "\x80" "ay \x9F" "i\x9F" "e\r\n", false,
       "\xC3\x87" "ay \xC5\x9F" "i\xC5\x9F" "e\n"},
      {"box lines are no UTF-8", "\xC4\xC4\xC4\r\n", false, "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\n"},
      {"the report's CR CR LF lines", "\r\r\nReport\r\r\n", false, "\nReport\n"},
      {"ASCII alone", "plain\r\n", false, "plain\n"},
      {"UTF-8 up to the end-of-file mark", "\xC4\xB0zmir\r\n\x1A\xFF", true, "\xC4\xB0zmir\n"},
      {"cut short: not UTF-8", "ab\xC3", false, "ab\xE2\x94\x9C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUtf8Text(c.bytes.substr(0, c.bytes.find('\x1A'))), c.utf8) << c.what;
    EXPECT_EQ(TextForReading(c.bytes), c.read) << c.what;
  }
}

// A UTF-8 text on the byte screen: what code page 857 holds as its byte,
// the rest as '?' in each of its columns.
TEST(CodePage, Utf8OnTheScreenKeepsItsColumns) {
  const struct {
    std::string utf8, bytes;
  } cases[] = {
      {"\xC3\x87ukurova \xC4\xB0zmir", "\x80ukurova \x98zmir"},
      {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
      {"\xE4\xB8\xAD\xE6\x96\x87|", "????|"},  // two columns each
      {"e\xCC\x81|", "e|"},                    // a combining accent takes none
      {"a\tb\r\n\f", "a\tb\r\n\f"},
      {"\xFF", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenTextFromUtf8(c.utf8), c.bytes) << c.utf8;
}

// A name in a message on the terminal: control characters show as the
// screen shows them, and act on nothing.
TEST(CodePage, ControlsBecomeTheirGlyphsForTheTerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.txt", "plain.txt"},
      {"a\x1b[2Jb", "a\xe2\x86\x90[2Jb"},          // ESC as the left arrow
      {"x\ry\nz\t", "x\xe2\x99\xaay\xe2\x97\x99z\xe2\x97\x8b"},
      {"\x07\x7f", "\xe2\x80\xa2\xe2\x8c\x82"},  // bell, DEL
      {"\xc5\x9f" "ahin", "\xc5\x9f" "ahin"},          // UTF-8 kept
      {std::string("a\0b", 3), "a\xe2\x90\x80" "b"},    // NUL as its symbol, not an end
      {"\xc2\x9b" "2J", "\xef\xbf\xbd" "2J"},          // C1 CSI
      {"\x9b" "2J\xff", "\xc2\xa2" "2J\xc2\xa0"},      // no UTF-8: each byte its glyph
      {"\xe2\x80", "\xce\x93\xc3\x87"},                // cut short
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ControlsAsGlyphs(in), out) << in;
}

// A text from outside in a message: quoted, its controls shown, and a long
// one cut to 60 characters with its length told.
TEST(CodePage, QuotedTextShowsAtMostSixtyCharacters) {
  const std::string sixty(60, 'x'), ellipsis = "\xe2\x80\xa6";
  const std::pair<std::string, std::string> cases[] = {
      {"Indole", "'Indole'"},
      {"", "''"},
      {"\x1b]0;PWNED\x07", "'\xe2\x86\x90]0;PWNED\xe2\x80\xa2'"},
      {sixty, "'" + sixty + "'"},
      {sixty + "y", "'" + sixty + ellipsis + "' (61 characters)"},
      {std::string(100, '\x1b'), "'" + [] { std::string s; for (int i = 0; i < 60; ++i) s += "\xe2\x86\x90"; return s; }() +
                                     ellipsis + "' (100 characters)"},
      {std::string(59, 'x') + "\xc5\x9f\xc5\x9f", "'" + std::string(59, 'x') + "\xc5\x9f" + ellipsis + "' (61 characters)"},
      {std::string("a\0b", 3) + std::string(70, 'c'), "'a\xe2\x90\x80" "b" + std::string(57, 'c') + ellipsis + "' (73 characters)"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(QuotedText(in), out) << in;
}

TEST(CodePage, DecodeTellsCompleteIncompleteAndInvalid) {
  struct Case {
    std::string s;
    int used;
    char32_t cp;
  };
  const std::vector<Case> cases = {
      {"A", 1, U'A'},          {Utf8(0x15F), 2, 0x15F}, {Utf8(0x2591), 3, 0x2591},
      {Utf8(0x1F600), 4, 0x1F600}, {"\xe2\x96", 0, 0},     {"\xf0", 0, 0},
      {"\x80", -1, 0},         {"\xc3(", -1, 0},         {"\xf4\x90\x80\x80", -1, 0},
  };
  for (const auto& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(c.s, &cp), c.used) << c.s;
    if (c.used > 0) {
      EXPECT_EQ(cp, c.cp) << c.s;
    }
  }
}

}  // namespace
}  // namespace vemko
