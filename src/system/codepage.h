// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437 glyphs, with the twelve Turkish letters of code page 857,
// and the conversion of text between those bytes and UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemko {

// The glyph shown on screen for a byte (bytes below 20h show as symbols).
char32_t GlyphFor(uint8_t byte);
void AppendGlyphUtf8(std::string& out, uint8_t byte);
// A small letter's capital, else the byte itself: ASCII, and the six
// Turkish pairs of code page 857 as the field editor types them (its Alt+I
// gives dotted capital I and dotless small i, so those two are one pair).
uint8_t CapitalOf(uint8_t byte);
// The same for every byte, as a table.
const std::array<uint8_t, 256>& Capitals();

// Every byte as its glyph, control bytes too, so that no tab or line break
// of a name can act in the text it goes into.
std::string GlyphsUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t cp);

// The byte whose glyph is cp, if there is one. Also accepts the plain
// control characters and ASCII.
std::optional<uint8_t> ByteForCodePoint(char32_t cp);

// Text files: CR, LF, TAB and FF stay as they are; every other byte becomes
// its glyph. TextFromUtf8 undoes it; a character without a byte becomes '?'.
std::string TextToUtf8(std::string_view bytes);
std::string TextFromUtf8(std::string_view utf8);

// A program's message (UTF-8, maybe several lines) as one line of screen
// text (code page 857) of at most `limit` characters: line breaks and tabs
// as single blanks.
std::string OneScreenLine(std::string_view utf8, size_t limit);
// Whether a file's text is UTF-8 rather than code page 857: it is valid
// UTF-8 and holds at least one character of more than one byte (the
// program's own UTF-8 files, N.REC and lab.txt; the DOS files never are).
bool IsUtf8Text(std::string_view bytes);

// A text file as a reader gets it outside the viewer (a pipe, another
// viewer, the printer): UTF-8 up to the end-of-file mark, every CR
// dropped, so that lines end in LF alone. A code page 857 file is
// converted, a UTF-8 one (IsUtf8Text) taken as it is.
std::string TextForReading(std::string_view bytes);

// A UTF-8 text in the screen's bytes: each character as its code page 857
// byte; one without a byte as '?' in each column it takes (a CJK character
// two, a combining accent none, so that columns stay in line).
std::string ScreenTextFromUtf8(std::string_view utf8);

// UTF-8 text for a terminal line (a file name in a message): control
// characters (below 20h, and 7Fh) become the symbols the screen shows for
// them (NUL the symbol for NUL), so that none of them acts on the terminal;
// a C1 control (U+0080 to U+009F) becomes U+FFFD, a byte that is no UTF-8
// its glyph; the rest is kept.
std::string ControlsAsGlyphs(std::string_view utf8);

// A text from outside (a file name, a CSV cell) quoted for a message:
// 'TEXT' with its controls shown as above; of a text longer than
// kQuotedCharacters only that many characters, then "…' (N characters)".
inline constexpr size_t kQuotedCharacters = 60;
std::string QuotedText(std::string_view utf8);

// Decodes one UTF-8 character at the start of s. Returns the number of
// bytes used (0 when s is a valid but incomplete prefix, -1 when invalid).
int DecodeUtf8(std::string_view s, char32_t* cp);

}  // namespace vemko
