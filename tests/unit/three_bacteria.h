// SPDX-License-Identifier: GPL-3.0-or-later
// A small database for the identification screen's tests: Escherichia
// coli (1), Salmonella enterica (2) and Shigella sonnei (5), and 61 tests
// named "Test 1" to "Test 61". E. coli and Shigella are + on tests 1-5
// (test 6 at 90 % and 10 %), Salmonella - on them.
#pragma once

#include <string>

#include "database/tables.h"
#include "engine/bacteria.h"
#include "fake_platform.h"

namespace vemko::test {

inline const char kPlus = static_cast<char>(kPositiveCode);
inline const char kMinus = static_cast<char>(kNegativeCode);

// Tests 1-5 set to `code`, test 6 to `six`, the rest unknown.
inline std::string ThreeBacteriaProfile(char code, char six = ' ') {
  std::string p(kProfileLength, ' ');
  for (int t = 1; t <= 5; ++t) p[ProfileIndex(t)] = code;
  p[ProfileIndex(6)] = six;
  return p;
}

inline void WriteThreeBacteria() {
  WriteFile("index", " 1 \r\n Escherichia coli\r\n 2 \r\n Salmonella enterica\r\n 5 \r\n Shigella sonnei\r\n");
  WriteFile("bak.bak", " 1 \r\n" + ThreeBacteriaProfile(kPlus, static_cast<char>(190)) + "\r\n 2 \r\n" +
                           ThreeBacteriaProfile(kMinus) + "\r\n 5 \r\n" +
                           ThreeBacteriaProfile(kPlus, static_cast<char>(110)) + "\r\n");
  std::string ident;
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  WriteFile("ident", ident);
}

}  // namespace vemko::test
