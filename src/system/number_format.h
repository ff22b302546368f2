// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the system prints and reads them.
#pragma once

#include <string>
#include <string_view>

namespace vemko {

// The printed number form: a blank in place of the sign (a minus sign for
// negative numbers), the digits in their shortest form, and one trailing
// blank. Single precision keeps at most 7 significant digits, double 16.
// 80 gives " 80 ", 0.5 gives " .5 ", -2 gives "-2 ".
std::string FormatNumber(double value, bool single_precision = true);

// The same without the two blanks: "80", ".5", "-2".
std::string FormatNumberBare(double value, bool single_precision = true);

// A number with `decimals` places, the same in every locale, "0.00" for a
// negative value that rounds to zero; "-" when it is not finite.
std::string FormatFixed(double value, int decimals);

// The numeric value of a text: the number at its start, blanks skipped
// anywhere (as in "1 3" = 13); 0 when the text does not begin with one.
double NumericValue(std::string_view text);

// Whether the text's start holds a number at all (a sign alone does not).
bool BeginsWithNumber(std::string_view text);

// Trims blanks (code 32) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace vemko
