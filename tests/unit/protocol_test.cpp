// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fake_platform.h"

namespace vemko {
namespace {

// An answer is read by its leading digits, so "12abc" gives 12 and "007" gives 7, and the number
// becomes the file name. Text with no leading digits counts as zero, while an exponent or a
// fraction is refused. After "@:" the rest is the name itself, refused if empty or if it holds a
// path separator, a tab or byte FFh.
TEST(ProtocolAnswerTest, NamesAndRefusals) {
  using K = ProtocolAnswer::Kind;
  struct Case {
    std::string answer;
    K kind;
    std::string file;
    // True just for an accepted "@:" name; a refused one leaves it false and the file name empty.
    bool named;
  };
  const Case cases[] = {
      {"12", K::kFile, "12.HST", false},
      {"12abc", K::kFile, "12.HST", false},
      {"007", K::kFile, "7.HST", false},
      {"-5", K::kFile, "-5.HST", false},
      {"99999999", K::kFile, "99999999.HST", false},
      {"1e3", K::kRefused, "", false},
      {"1D2", K::kRefused, "", false},
      {"1.5", K::kRefused, "", false},
      {"0", K::kZero, "", false},
      {"", K::kZero, "", false},
      {"abc", K::kZero, "", false},
      {"\x1b", K::kZero, "", false},
      {"@:foo", K::kFile, "foo.HST", true},
      {"@:\x9E" "ahin", K::kFile, "\x9E" "ahin.HST", true},
      {"@:../x", K::kRefused, "", false},
      {"@:a/b", K::kRefused, "", false},
      {"@:a\\b", K::kRefused, "", false},
      {"@:", K::kRefused, "", false},
      {"@:a\tb", K::kRefused, "", false},
      {"@:ab\xFF", K::kRefused, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ProtocolAnswer a = ReadProtocolAnswer(c.answer);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.file_name, c.file);
    EXPECT_EQ(a.named, c.named);
  }
}

TEST(ProtocolFileTest, OneLineOfTheProfile) {
  test::Harness h;
  std::string profile(kProfileLength, ' ');
  // Codes above 127 need the cast, as plain char may be signed.
  profile[0] = static_cast<char>(200);
  profile[60] = static_cast<char>(150);
  h.app->SampleProfile = profile;
  ASSERT_TRUE(WriteProtocolFile(*h.app, "77.HST"));
  EXPECT_EQ(test::ReadFile("77.HST"), profile + "\r\n");
}

// A protocol of a catalogue of another size puts each character in the
// cell of its test: test t at index test_count - t, as the grid wrote it.
TEST(ProtocolFileTest, CellsFollowTheCataloguesLayout) {
  for (int count : {12, 61, 70}) {
    SCOPED_TRACE(count);
    test::Harness h;
    h.app->tests.test_count = count;
    for (int t = 1; t <= count; ++t) h.app->tests.entries[t] = std::string(20, ' ');
    // With 12 tests the line is still kProfileLength long, its tail blank and belonging to no
    // test; a larger catalogue can lengthen it.
    std::string line(std::max(count, kProfileLength), ' ');
    // For 12 tests, test 1 is at index 11, test 3 at 9 and test 12 at 0.
    line[static_cast<size_t>(count - 1)] = static_cast<char>(200);  // test 1
    line[static_cast<size_t>(count - 3)] = static_cast<char>(100);  // test 3
    line[0] = static_cast<char>(150);                                // the last test
    test::WriteFile("4.HST", line + "\r\n");
    ASSERT_TRUE(LoadProtocolFile(*h.app, "4.HST"));
    EXPECT_EQ(h.app->SampleProfile, line);
    for (int t = 1; t <= count; ++t) {
      const int want = t == 1 ? 200 : t == 3 ? 100 : t == count ? 150 : ' ';
      // Index 19 is the last of the entry's 20 characters, where the test's code is kept.
      EXPECT_EQ(static_cast<unsigned char>(h.app->tests.entries[t][19]), want) << "test " << t;
    }
  }
}

// An empty file fails its read: the profile and the cells stay as they were.
TEST(ProtocolFileTest, EmptyFileKeepsTheProfile) {
  test::Harness h;
  h.app->tests.test_count = 61;
  for (int t = 1; t <= 61; ++t) h.app->tests.entries[t] = std::string(20, ' ');
  std::string profile(kProfileLength, ' ');
  profile[60] = static_cast<char>(200);
  h.app->SampleProfile = profile;
  // Test 1 of 61 is at profile index 60, so cell and profile agree before the load and a change to
  // either would show.
  h.app->tests.entries[1][19] = static_cast<char>(200);
  test::WriteFile("9.HST", "");
  h.keys.Type({"x"});  // answers the error message
  // The result is true even though the read fails; the failure shows in last_code alone.
  EXPECT_TRUE(LoadProtocolFile(*h.app, "9.HST"));
  EXPECT_EQ(h.app->errors.last_code, 62);
  EXPECT_EQ(h.app->SampleProfile, profile);
  EXPECT_EQ(static_cast<unsigned char>(h.app->tests.entries[1][19]), 200);
}

}  // namespace
}  // namespace vemko
