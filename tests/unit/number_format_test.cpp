// SPDX-License-Identifier: GPL-3.0-or-later
// The printed number form and the numeric value of a text.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "system/number_format.h"

namespace vemko {
namespace {

// Seven digits decide the form: 1234567 is printed in full, 12345678 is rounded to 1.234568E+07.
// Below 1, 1e-7 still fits as .0000001, while 1e-8 and -1.5e-7, which need eight places, take an
// exponent.
TEST(NumberFormat, PrintedForm) {
  struct Case {
    double value;
    const char* printed;
  } cases[] = {
      {80, " 80 "},        {0, " 0 "},           {-2, "-2 "},          {0.5, " .5 "},
      {-0.25, "-.25 "},    {250, " 250 "},       {1.0 / 3, " .3333333 "}, {2.0 / 3, " .6666667 "},
      {1234567, " 1234567 "}, {12345678, " 1.234568E+07 "}, {98.6, " 98.6 "}, {100.5, " 100.5 "},
      {0.05, " .05 "},     {1e-7, " .0000001 "}, {1e-8, " 1E-08 "},   {1.0 / 30000, " 3.333333E-05 "},
      {0.001234, " .001234 "}, {-1.5e-7, "-1.5E-07 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value), c.printed) << c.value;
    std::string bare = c.printed;
    // Only a blank in the sign place is removed; a minus stays, so "-2 " becomes "-2".
    bare.erase(0, bare[0] == ' ' ? 1 : 0);
    bare.pop_back();
    EXPECT_EQ(FormatNumberBare(c.value), bare) << c.value;
  }
}

TEST(NumberFormat, NumericValue) {
  struct Case {
    const char* text;
    double value;
    bool number;
  } cases[] = {
      {"80", 80, true},   {" 12 ", 12, true}, {"1 3", 13, true},  {"-4.5x", -4.5, true},
      {".5", 0.5, true},  {"abc", 0, false},  {"", 0, false},     {"-", 0, false},
      {"1E2", 100, true}, {"7%", 7, true},
      // Number lines of "index" and "bak.bak": digits between blanks, and
      // what only looks like that.
      {" 12 \t", 12, true}, {" 007 ", 7, true}, {" 12 3 ", 123, true}, {"12\r", 12, true},
      {"1234567890123456789", 1234567890123456789.0, true}, {" 123456789012345 ", 123456789012345.0, true},
      {" 5 e", 5, true}, {" 5e1 ", 50, true},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
    EXPECT_EQ(BeginsWithNumber(c.text), c.number) << c.text;
  }
}

// The fixed places of the analysis window and the record: no "-0.00",
// and a dash for what is not a number.
TEST(NumberFormat, FixedPlaces) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {99.9876, 2, "99.99"}, {0.5, 3, "0.500"},  {-1.26, 1, "-1.3"}, {-0.001, 2, "0.00"},
      {-0.0, 0, "0"},        {80, 0, "80"},      {1.0 / 0.0, 2, "-"}, {0.0 / 0.0, 2, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
}

// The program takes the user's locale; a Turkish one has a decimal comma,
// and numbers must still be written and read with a point.
TEST(NumberFormat, DecimalCommaLocale) {
  // Copied into a string, since a later setlocale call may overwrite the text behind the returned
  // pointer.
  std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char* found = nullptr;
  for (const char* name : {"tr_TR.UTF-8", "tr_TR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if ((found = std::setlocale(LC_NUMERIC, name))) break;
  if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
  std::string printed = FormatNumber(98.6), half = FormatNumber(-1.5e-7);
  double read = NumericValue("0.5"), big = NumericValue("1.25E2");
  // Restored before the checks, so that neither they nor later tests run under the foreign locale.
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(printed, " 98.6 ");
  EXPECT_EQ(half, "-1.5E-07 ");
  EXPECT_DOUBLE_EQ(read, 0.5);
  EXPECT_DOUBLE_EQ(big, 125);
}

}  // namespace
}  // namespace vemko
