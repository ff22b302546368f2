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

}  // namespace vemko::cli
