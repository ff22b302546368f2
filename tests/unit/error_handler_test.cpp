// SPDX-License-Identifier: GPL-3.0-or-later
// The error handler: expected errors pass in silence and clear the flag;
// the others are shown at the cursor and wait for one key.
#include <gtest/gtest.h>

#include "app/text_file.h"
#include "fake_platform.h"

namespace vemko {
namespace {

using test::Harness;

TEST(ErrorHandler, ExpectedErrorIsSilentAndClearsTheFlag) {
  Harness h;
  h.keys.Type({"k"});
  Screen before = h.console.screen();
  TextFile file(h.app->errors);
  h.app->errors.ErrorExpected = true;
  EXPECT_FALSE(file.OpenInput("missing"));
  EXPECT_FALSE(h.app->errors.ErrorExpected);
  EXPECT_EQ(h.console.screen(), before);
  EXPECT_EQ(h.keys.keys.size(), 1u);  // no key taken
  EXPECT_TRUE(h.sink.events.empty());
}

TEST(ErrorHandler, GuardedSuccessLeavesTheFlagForTheGuardToClear) {
  Harness h;
  test::WriteFile("there", "x\r\n");
  TextFile file(h.app->errors);
  h.app->errors.Expect();
  EXPECT_TRUE(file.OpenInput("there"));
  EXPECT_TRUE(h.app->errors.Succeeded());
  EXPECT_FALSE(h.app->errors.ErrorExpected);
}

TEST(ErrorHandler, OtherErrorsShowTheCodeAtTheCursorAndWaitForOneKey) {
  struct Case {
    int row, column, fg, bg;
  } cases[] = {{10, 5, 14, 1}, {3, 70, 7, 0}};
  for (const auto& c : cases) {
    Harness h;
    h.keys.Type({"k", "rest"});
    h.console.Locate(c.row, c.column);
    h.console.SetColor(c.fg, c.bg);
    TextFile file(h.app->errors);
    file.OpenInput("missing");
    // " Error Number" + " 53 " and a line end; a message past column 80 wraps.
    std::string shown = h.RowBytes(c.row).substr(c.column - 1) + h.RowBytes(c.row + 1);
    EXPECT_EQ(shown.substr(0, 17), " Error Number 53 ");
    EXPECT_EQ(h.Attr(c.row, c.column), (c.bg % 8) * 16 + c.fg);
    EXPECT_EQ(h.console.CurrentColumn(), 1);
    EXPECT_EQ(h.keys.keys.size(), 1u);  // exactly one key
    EXPECT_EQ(h.console.foreground(), c.fg);
  }
}

TEST(ErrorHandler, FlagCoversOneErrorOnly) {
  Harness h;
  h.keys.Type({"k"});
  h.console.Locate(2, 1);
  TextFile file(h.app->errors);
  h.app->errors.Expect();
  file.OpenInput("missing");
  EXPECT_EQ(h.Row(2), "");
  file.ReadLine();  // not open: 52, shown
  EXPECT_EQ(h.Row(2), " Error Number 52");
  EXPECT_TRUE(h.keys.keys.empty());
}

TEST(ErrorHandler, MessageOnTheLastRowsScrolls) {
  for (int row : {24, 25}) {
    Harness h;
    h.keys.Type({"k"});
    h.console.Locate(1, 1);
    h.console.PrintText("top");
    h.console.Locate(row, 1);
    h.app->errors.Handle(62);
    EXPECT_EQ(h.Row(1), "") << row;
    EXPECT_EQ(h.Row(row == 24 ? 23 : 25), " Error Number 62") << row;  // row 25 stays put
  }
}

}  // namespace
}  // namespace vemko
