// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/codepage.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "system/display_width.h"
#include "system/files.h"

namespace vemko {
namespace {

// Converts text between the program's single-byte character set and UTF-8, for files, screen and
// messages. One table gives the glyph of each byte, and a reverse map built from it leads back
// from code point to byte. DecodeUtf8 takes one character at a time for every function that reads
// UTF-8. Those that convert step over a bad byte singly and put something in its place, so they
// accept any input and always reach its end.
constexpr std::array<char32_t, 256> kGlyphs = {
#include "system/codepage_table.inc"
};

// Built on first use and never freed, so it stays valid while other static objects are destroyed.
// Byte 0 is left out, and if two bytes shared a glyph the higher one would win.
const std::unordered_map<char32_t, uint8_t>& ReverseTable() {
  static const auto* table = [] {
    auto* m = new std::unordered_map<char32_t, uint8_t>();
    for (int b = 1; b < 256; ++b) (*m)[kGlyphs[b]] = static_cast<uint8_t>(b);
    return m;
  }();
  return *table;
}

bool KeptInText(uint8_t b) { return b == '\r' || b == '\n' || b == '\t' || b == '\f'; }

}  // namespace

char32_t GlyphFor(uint8_t byte) { return kGlyphs[byte]; }

// Expects a valid code point; surrogates and values above 10FFFFh aren't tested. U+011F takes two
// bytes: 11Fh >> 6 is 4, giving C4h, and the low six bits 1Fh give 9Fh.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendGlyphUtf8(std::string& out, uint8_t byte) { AppendUtf8(out, kGlyphs[byte]); }

std::string ControlsAsGlyphs(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    int n = DecodeUtf8(utf8, &cp);
    // 0 means a character cut off at the end of the text. It must be handled like an invalid byte,
    // since removing 0 bytes would loop forever.
    if (n <= 0) {
      AppendGlyphUtf8(out, static_cast<uint8_t>(utf8[0]));
      utf8.remove_prefix(1);
      continue;
    }
    if (cp == 0) {
      AppendUtf8(out, 0x2400);
    } else if (cp < 0x20 || cp == 0x7F) {
      AppendGlyphUtf8(out, static_cast<uint8_t>(cp));
    } else if (cp >= 0x80 && cp < 0xA0) {
      // Must not go through the glyph table: U+0087 is a control character, whereas byte 87h is a
      // letter.
      AppendUtf8(out, 0xFFFD);
    } else {
      out.append(utf8.substr(0, static_cast<size_t>(n)));
    }
    utf8.remove_prefix(static_cast<size_t>(n));
  }
  return out;
}

std::string QuotedText(std::string_view utf8) {
  size_t characters = 0, head = 0;
  for (size_t at = 0; at < utf8.size(); ++characters) {
    char32_t cp = 0;
    int n = DecodeUtf8(utf8.substr(at), &cp);
    at += n > 0 ? static_cast<size_t>(n) : 1;
    // `head` ends up just after the 60th character, so the cut can't split one. With 61 two-byte
    // characters it stops at 120 and the count reaches 61; a text of exactly 60 is shown whole.
    if (characters < kQuotedCharacters) head = at;
  }
  if (characters <= kQuotedCharacters) return "'" + ControlsAsGlyphs(utf8) + "'";
  return "'" + ControlsAsGlyphs(utf8.substr(0, head)) + "\xe2\x80\xa6' (" + std::to_string(characters) + " characters)";
}

std::optional<uint8_t> ByteForCodePoint(char32_t cp) {
  // ASCII skips the map, so control characters, NUL among them, keep their own value rather than
  // being looked up as glyphs.
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  auto& rev = ReverseTable();
  auto it = rev.find(cp);
  if (it == rev.end()) return std::nullopt;
  return it->second;
}

// Writes *cp only on success, so callers must test the result before they use it.
int DecodeUtf8(std::string_view s, char32_t* cp) {
  if (s.empty()) return 0;
  auto b0 = static_cast<uint8_t>(s[0]);
  int len;
  char32_t value;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    value = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    value = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    value = b0 & 0x07;
  } else {
    return -1;
  }
  for (int i = 1; i < len; ++i) {
    // Tested byte by byte, so that E2h alone counts as incomplete (0) but E2h 41h as invalid (-1).
    if (i >= static_cast<int>(s.size())) return 0;
    auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return -1;
    value = (value << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin, indexed by length, refuses overlong forms: C0h 80h decodes to 0, below the 80h that two
  // bytes must reach. Surrogates and values above 10FFFFh are refused as well.
  if (value < kMin[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  *cp = value;
  return len;
}

const std::array<uint8_t, 256>& Capitals() {
  static constexpr std::array<uint8_t, 256> kCapitals = [] {
    std::array<uint8_t, 256> t{};
    // Starts with every byte as its own capital, so bytes without a pair come back unchanged.
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 32);
    // The Turkish pairs have no common distance (87h to 80h, but 94h to 99h), so each is set by
    // hand.
    t[0x87] = 0x80;  // ç Ç
    t[0xA7] = 0xA6;  // ğ Ğ
    t[0x8D] = 0x98;  // ı İ
    t[0x94] = 0x99;  // ö Ö
    t[0x9F] = 0x9E;  // ş Ş
    t[0x81] = 0x9A;  // ü Ü
    return t;
  }();
  return kCapitals;
}

uint8_t CapitalOf(uint8_t byte) { return Capitals()[byte]; }

std::string GlyphsUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) AppendGlyphUtf8(out, static_cast<uint8_t>(c));
  return out;
}

std::string TextToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    // 7Fh is left out of the plain range and becomes its glyph like the other control bytes.
    if (KeptInText(b) || (b >= 0x20 && b < 0x7F)) {
      out += c;
    } else if (b == 0) {
      AppendUtf8(out, 0x2400);  // symbol for NUL keeps the round trip whole
    } else {
      AppendUtf8(out, kGlyphs[b]);
    }
  }
  return out;
}

std::string TextFromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    int n = DecodeUtf8(utf8, &cp);
    // Each bad byte gives its own '?': a text ending in E2h 82h, a character cut short, yields
    // two.
    if (n <= 0) {
      out += '?';
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(n);
    // Needed before the lookup, because the reverse map has no entry for byte 0 and couldn't bring
    // a NUL back.
    if (cp == 0x2400) {
      out += '\0';
    } else if (auto b = ByteForCodePoint(cp)) {
      out += static_cast<char>(*b);
    } else {
      out += '?';
    }
  }
  return out;
}

bool IsUtf8Text(std::string_view bytes) {
  bool multibyte = false;
  while (!bytes.empty()) {
    char32_t cp = 0;
    int used = DecodeUtf8(bytes, &cp);
    if (used <= 0) return false;
    multibyte = multibyte || used > 1;
    bytes.remove_prefix(static_cast<size_t>(used));
  }
  // Pure ASCII gives false. For printable text that does no harm, as TextToUtf8 leaves it
  // unchanged.
  return multibyte;
}

std::string TextForReading(std::string_view bytes) {
  // The text is cut at its end mark before the test, so that bytes after the mark can't make a
  // UTF-8 file look like a code page one.
  const std::string_view part = TextPart(bytes);
  std::string text = IsUtf8Text(part) ? std::string(part) : TextToUtf8(part);
  std::erase(text, '\r');
  return text;
}

std::string ScreenTextFromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    int used = DecodeUtf8(utf8, &cp);
    if (used <= 0) {
      out += '?';
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(static_cast<size_t>(used));
    if (auto byte = ByteForCodePoint(cp)) {
      out += static_cast<char>(*byte);
    } else {
      // A width of 0 adds nothing, which is how a combining accent disappears without shifting the
      // columns after it.
      out.append(static_cast<size_t>(CharacterColumns(cp)), '?');
    }
  }
  return out;
}

std::string OneScreenLine(std::string_view utf8, size_t limit) {
  std::string line;
  for (char c : TextFromUtf8(utf8)) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    // Drops leading blanks and all but the first of a run: "open:\r\n\tfile" becomes "open: file".
    if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // The text is already one byte per character here, so cutting by bytes can't split a character.
  if (line.size() > limit) line.resize(limit);
  return line;
}

}  // namespace vemko
