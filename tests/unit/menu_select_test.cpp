// SPDX-License-Identifier: GPL-3.0-or-later
// The pull-down menu selector: drawing, the highlight ring, hot letters,
// the result codes, the refusal tone and Alt+X.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/menu_select.h"
#include "fake_platform.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

class MenuSelectTest : public ::testing::Test {
 protected:
  // A window at (2, 27) with the given items, as the Utility pull-down.
  int Run(const std::vector<std::string>& items) {
    h.console.SetColor(1, 7);
    h.console.ClearScreen();
    h.console.DrawWindow(2, 27, 15, static_cast<int>(items.size()), 12, 1);
    for (size_t i = 0; i < items.size(); ++i) list[i + 1] = items[i];
    int count = static_cast<int>(items.size());
    MenuSelect(h.console, list, 2, 27, count);
    return count;
  }
  // The attribute of item i's first cell.
  uint8_t ItemAttr(int i) const { return h.Attr(2 + i, 28); }

  Harness h;
  SlotList list;
};

const std::vector<std::string> kUtility = {" Add new one     ", " Change old one  "};

TEST_F(MenuSelectTest, KeysAndResults) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
    std::vector<std::string> keys;
    int result;
    int highlighted;  // item drawn black on green at the end
    int tones;        // 800 Hz refusals
  } cases[] = {
      {"one item, up and down stay", {" Bacteria "}, {Ext(72), Ext(80), "\r"}, 1, 1, 0},
      {"up on the first wraps to the last", kUtility, {Ext(72), "\r"}, 2, 2, 0},
      {"down on the last wraps to the first", kUtility, {Ext(80), Ext(80), "\r"}, 1, 1, 0},
      {"small hot letter, highlight stays", kUtility, {"c"}, 2, 1, 0},
      {"capital hot letter", kUtility, {"C"}, 2, 1, 0},
      {"first of two with one hot letter", {" Read  ", " Remove"}, {Ext(80), "r"}, 1, 2, 0},
      {"left", kUtility, {Ext(80), Ext(75)}, 2001, 2, 0},
      {"right", kUtility, {Ext(77)}, 2000, 1, 0},
      {"esc", kUtility, {Ext(80), "\x1b"}, 0, 2, 0},
      {"others refused", kUtility, {"1", "\t", " ", Ext(71), Ext(59), "\x1b"}, 0, 1, 5},
      {"too short for a hot letter", {" ", " Xy"}, {" ", "\r"}, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.sink.events.clear();
    h.keys.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(Run(c.items), c.result);
    EXPECT_TRUE(h.keys.keys.empty());
    for (int i = 1; i <= static_cast<int>(c.items.size()); ++i)
      EXPECT_EQ(ItemAttr(i), i == c.highlighted ? 0x20 : 0x70) << i;
    ASSERT_EQ(h.sink.events.size(), static_cast<size_t>(c.tones));
    for (const auto& e : h.sink.events) EXPECT_EQ(e, (ToneEvent{800, 1 / 18.2, 0}));
  }
}

TEST_F(MenuSelectTest, ItemsInsideTheWindowCursorHidden) {
  h.keys.Type({Ext(80), "\x1b"});
  Run(kUtility);
  EXPECT_EQ(h.Row(3), "                          ║ Add new one     ║░");
  EXPECT_EQ(h.Row(4), "                          ║ Change old one  ║░");
  EXPECT_EQ(h.Attr(3, 27), 0x7C);  // the frame keeps its colour
  EXPECT_EQ(h.Attr(4, 44), 0x20);  // the highlight fills the inner row
  EXPECT_EQ(h.Attr(4, 45), 0x7C);
  EXPECT_FALSE(h.console.cursor_visible());
  EXPECT_EQ(h.console.attribute(), 0x20);  // left in black on green
}

TEST_F(MenuSelectTest, KeyTypedBeforeTheCallIsTaken) {
  h.keys.Type({"\r"});
  h.keys.Barrier();
  h.keys.Type({"\x1b"});
  EXPECT_EQ(Run(kUtility), 1);
}

TEST_F(MenuSelectTest, AltXClearsToGreyOnBlackAndEnds) {
  h.keys.Type({Ext(80), Ext(45)});
  EXPECT_THROW(Run(kUtility), ExitRequest);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(h.Row(r), "") << r;
    EXPECT_EQ(h.Attr(r, 1), 0x07) << r;
  }
}

}  // namespace
}  // namespace vemko
