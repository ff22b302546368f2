// SPDX-License-Identifier: GPL-3.0-or-later
// JSON texts and numbers for the tools' output.
#pragma once

#include <string>
#include <string_view>

namespace vemko::cli {

// A JSON string of UTF-8 text, quotes included.
std::string JsonString(std::string_view utf8);
// The shortest text that reads back as the same double; "null" for NaN
// and the infinities.
std::string JsonNumber(double value);
// The shortest text that reads back as the same double, "-" where it is
// not a number.
std::string ShortestNumber(double value);
// The shortest text of a finite double, appended to out: a batch of a
// million results makes no string for each number.
void AppendShortestNumber(std::string* out, double value);
// JsonNumber appended to out.
void AppendJsonNumber(std::string* out, double value);

}  // namespace vemko::cli
