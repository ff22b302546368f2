// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/number_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vemko {
namespace {

// The conversions below never depend on the locale: a Turkish LC_NUMERIC
// writes and reads a decimal comma, and the files have points.
double ParseNumber(const char* first, const char* last) {
  if (first != last && *first == '+') ++first;
  double v = 0;
  if (std::from_chars(first, last, v).ec != std::errc()) return 0;
  return v;
}

// Shortest digits that give the value back at the given precision.
std::string ShortestDigits(double value, int max_digits, int* exponent10) {
  char buf[64];
  size_t length = 0;
  for (int digits = 1; digits <= max_digits; ++digits) {
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1).ptr;
    length = static_cast<size_t>(end - buf);
    double back = ParseNumber(buf, end);
    bool same = max_digits <= 7 ? static_cast<float>(back) == static_cast<float>(value)
                                : back == value;
    if (same || digits == max_digits) break;
  }
  // buf is d.ddde±XX
  std::string text(buf, length);
  auto e = text.find('e');
  *exponent10 = std::atoi(text.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

}  // namespace

std::string FormatNumberBare(double value, bool single_precision) {
  if (std::isnan(value)) return "NaN";
  if (single_precision) value = static_cast<float>(value);
  if (value == 0) return "0";
  std::string sign = value < 0 ? "-" : "";
  double magnitude = std::fabs(value);
  int max_digits = single_precision ? 7 : 16;
  if (std::isinf(magnitude)) return sign + "INF";
  int exp10 = 0;
  std::string digits = ShortestDigits(magnitude, max_digits, &exp10);
  int n = static_cast<int>(digits.size());
  std::string out;
  // Fixed form while it needs no more digits than the precision holds,
  // leading zeros after the point included: 1E-07 is .0000001, 1E-08 is not.
  bool fixed = exp10 >= 0 ? exp10 < max_digits : (-exp10 - 1) + n <= max_digits;
  if (!fixed) {
    // Exponent form, as 1E+07 or 1.5E-09.
    out = digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%c%02d", single_precision ? 'E' : 'D', exp10 < 0 ? '-' : '+',
                  std::abs(exp10));
    out += buf;
  } else if (exp10 >= 0) {
    if (n <= exp10 + 1) {
      out = digits + std::string(exp10 + 1 - n, '0');
    } else {
      out = digits.substr(0, exp10 + 1) + "." + digits.substr(exp10 + 1);
    }
  } else {
    out = "." + std::string(-exp10 - 1, '0') + digits;
  }
  return sign + out;
}

std::string FormatNumber(double value, bool single_precision) {
  std::string bare = FormatNumberBare(value, single_precision);
  if (bare[0] == '-') return bare + " ";
  return " " + bare + " ";
}

namespace {

// Copies the text without blanks, as the number reader sees it.
std::string Squeeze(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') out += c;
  return out;
}

// Length of the number at the start of s (0 when there is none).
size_t NumberPrefix(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissa_start = i;
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  }
  if (!digits) return 0;
  (void)mantissa_start;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t k = j;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
    if (k > j) i = k;
  }
  return i;
}

}  // namespace

bool BeginsWithNumber(std::string_view text) { return NumberPrefix(Squeeze(text)) > 0; }

double NumericValue(std::string_view text) {
  // The common number line first: blanks, at most 15 digits, blanks.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  const size_t first = i;
  double whole = 0;
  for (; i < text.size() && i - first < 15 && text[i] >= '0' && text[i] <= '9'; ++i)
    whole = whole * 10 + (text[i] - '0');
  if (i > first) {
    size_t j = i;
    while (j < text.size() && blank(text[j])) ++j;
    if (j == text.size()) return whole;
  }
  std::string s = Squeeze(text);
  size_t n = NumberPrefix(s);
  if (n == 0) return 0;
  std::string number = s.substr(0, n);
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'e';
  double v = ParseNumber(number.data(), number.data() + number.size());
  if (!std::isfinite(v)) return 0;
  return v;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "-";
  std::string text(buffer, end);
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace vemko
