/*
 * Turns text and doubles into JSON tokens, and doubles into plain text for other output.
 */
#include "cli/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vemko::cli {

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    auto b = static_cast<unsigned char>(c);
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

std::string ShortestNumber(double value) {
  if (!std::isfinite(value)) return "-";
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating zero, so the length comes from result.ptr.
  return std::string(text, result.ptr);
}

std::string JsonNumber(double value) { return std::isfinite(value) ? ShortestNumber(value) : "null"; }

}  // namespace vemko::cli
