// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "system/codepage.h"

namespace vemko::cli {

// Turns text and doubles into pieces of JSON. Strings are walked byte by byte: ASCII is copied or
// escaped, and a whole UTF-8 sequence is copied at once. Doubles go through AppendShortestNumber,
// and the other number functions test for NaN and the infinities before they call it.
std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (size_t at = 0; at < utf8.size(); ++at) {
    const char c = utf8[at];
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      // A C1 control escaped like the others; a byte that is no UTF-8 as
      // its glyph, so that the line stays JSON.
      char32_t cp = 0;
      int n = DecodeUtf8(utf8.substr(at), &cp);
      if (n <= 0) {
        AppendGlyphUtf8(out, b);
      } else if (cp < 0xA0) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(cp));
        out += esc;
        at += static_cast<size_t>(n) - 1;
      } else {
        out.append(utf8.substr(at, static_cast<size_t>(n)));
        at += static_cast<size_t>(n) - 1;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", b);
          out += esc;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

void AppendShortestNumber(std::string* out, double value) {
  // The longest shortest form of a double, such as -2.2250738585072014e-308, has 24 characters, so
  // to_chars cannot run out of room.
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  out->append(text, result.ptr);
}

std::string ShortestNumber(double value) {
  if (!std::isfinite(value)) return "-";
  std::string text;
  AppendShortestNumber(&text, value);
  return text;
}

std::string JsonNumber(double value) { return std::isfinite(value) ? ShortestNumber(value) : "null"; }

void AppendJsonNumber(std::string* out, double value) {
  if (std::isfinite(value)) AppendShortestNumber(out, value);
  else out->append("null");
}

}  // namespace vemko::cli
