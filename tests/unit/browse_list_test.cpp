// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/browse_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "identify/report.h"
#include "system/files.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

constexpr uint8_t kEntryAttr = 0x7A;      // 10 on 7
constexpr uint8_t kHighlightAttr = 0x20;  // 0 on 10, shown as 0 on 2
constexpr uint8_t kLeftAttr = 0x70;       // 0 on 7

std::string Entry(int k) {
  std::string text = " Entry " + std::to_string(k);
  text.resize(kListWidth, ' ');
  return text;
}

class BrowseListTest : public ::testing::Test {
 protected:
  App& app() { return *h.app; }

  // Entries 1..n in slots 1..n, record 100 + k beside each.
  void Fill(int n) {
    for (int k = 1; k <= n; ++k) {
      app().table.names[k] = Entry(k);
      app().table.SetRecord(k, 100 + k);
    }
  }

  int Tones(double frequency) const {
    return static_cast<int>(std::count_if(h.sink.events.begin(), h.sink.events.end(),
                                          [&](const ToneEvent& e) { return e.frequency == frequency; }));
  }

  // The entry text shown on list row r.
  std::string ListRow(int r) const { return h.RowBytes(3 + r).substr(16, kListWidth); }

  Harness h;
};

TEST_F(BrowseListTest, CurrentMinusOneDrawsOnlyAndKeepsEverything) {
  Fill(5);
  app().ModeByte() = 5;
  ListView view{3, 16, 2, 5, -1, 1};
  int bound = 6;
  BrowseList(app(), view, bound);
  EXPECT_EQ(view, (ListView{3, 16, 2, 5, -1, 1}));
  EXPECT_EQ(app().ModeByte(), 5);
  EXPECT_EQ(ListRow(1), Entry(2));
  EXPECT_EQ(ListRow(3), Entry(4));
  EXPECT_EQ(h.Attr(4, 17), kEntryAttr);
  EXPECT_EQ(h.RowBytes(7).substr(16, 5), std::string(5, ' '));
  EXPECT_TRUE(h.sink.events.empty());
}

// Thirty entries scroll until entries 13 to 30 are shown, whichever end
// rule the mode uses, and come back to the top.
TEST_F(BrowseListTest, ThirtyEntriesScrollToTheEndAndStop) {
  struct Case {
    uint8_t mode;
    int bound;
  };
  for (Case c : {Case{0, 30}, Case{5, 31}}) {
    SCOPED_TRACE(c.mode);
    h.console.ClearScreen();
    Fill(30);
    app().ModeByte() = c.mode;
    ListView view{3, 16, 1, 19, 0, 1};
    int bound = c.bound;
    for (int i = 0; i < 40; ++i) h.keys.Type({Ext(keys::kDown)});
    h.keys.Type({"\r"});
    BrowseList(app(), view, bound);
    EXPECT_EQ(view, (ListView{3, 16, 13, 31, 30, 18}));
    EXPECT_EQ(ListRow(1), Entry(13));
    EXPECT_EQ(ListRow(18), Entry(30));
    EXPECT_EQ(h.Attr(21, 17), kHighlightAttr);
    EXPECT_EQ(bound, c.bound);

    app().ModeByte() = c.mode;
    for (int i = 0; i < 40; ++i) h.keys.Type({Ext(keys::kUp)});
    h.keys.Type({"\r"});
    BrowseList(app(), view, bound);
    EXPECT_EQ(view, (ListView{3, 16, 1, 19, 1, 1}));
    EXPECT_EQ(ListRow(1), Entry(1));
    EXPECT_EQ(ListRow(18), Entry(18));
  }
}

// A list shorter than the window never scrolls and the highlight stops on
// its last entry, also in plain mode where the window spans 18 rows.
TEST_F(BrowseListTest, ShortListStopsOnLastEntry) {
  struct Case {
    uint8_t mode;
    int end_index;
    int bound;
  };
  for (Case c : {Case{0, 19, 5}, Case{5, 6, 6}}) {
    SCOPED_TRACE(c.mode);
    Fill(5);
    app().ModeByte() = c.mode;
    ListView view{3, 16, 1, c.end_index, 0, 1};
    int bound = c.bound;
    for (int i = 0; i < 10; ++i) h.keys.Type({Ext(keys::kDown)});
    h.keys.Type({"\r"});
    BrowseList(app(), view, bound);
    EXPECT_EQ(view.Current, 5);
    EXPECT_EQ(view.CurrentRow, 5);
    EXPECT_EQ(view.TopIndex, 1);
  }
}

TEST_F(BrowseListTest, EscAndTabLeaveTheEntryBlackOnGrey) {
  for (std::string key : {"\x1b", "\t"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    Fill(5);
    app().ModeByte() = 5;
    ListView view{3, 16, 1, 6, 0, 1};
    int bound = 6;
    h.keys.Type({Ext(keys::kDown), key});
    BrowseList(app(), view, bound);
    EXPECT_EQ(view.Current, 0);
    EXPECT_EQ(view.CurrentRow, 2);
    EXPECT_EQ(app().ModeByte(), 0);
    EXPECT_EQ(h.Attr(5, 17), kLeftAttr);
    EXPECT_EQ(h.Attr(5, 53), kLeftAttr);
    EXPECT_EQ(h.Attr(4, 17), kEntryAttr);
  }
}

TEST_F(BrowseListTest, EnterChoosesAndKeepsHighlight) {
  Fill(5);
  app().ModeByte() = 5;
  ListView view{3, 16, 1, 6, 3, 3};
  int bound = 6;
  h.keys.Type({"\r"});
  BrowseList(app(), view, bound);
  EXPECT_EQ(view.Current, 3);
  EXPECT_EQ(app().ModeByte(), 0);
  EXPECT_EQ(h.Attr(6, 17), kHighlightAttr);
  EXPECT_EQ(h.RowBytes(6).substr(16, kListWidth), Entry(3));
}

TEST_F(BrowseListTest, UnknownKeysToneAndPlainF1IsSilent) {
  Fill(5);
  ListView view{3, 16, 1, 19, 0, 1};
  int bound = 5;
  // Letters and the paging keys move now; a digit and Right are still no
  // keys of the list.
  h.keys.Type({"7", Ext(keys::kF1), Ext(keys::kRight), "\r"});
  BrowseList(app(), view, bound);
  EXPECT_EQ(Tones(800), 2);
  EXPECT_EQ(view.Current, 1);
  EXPECT_TRUE(h.runner.runs.empty());
}

// Del drops the highlighted candidate; the later ones move up with their
// records, and the list starts again on its first row in a black frame.
TEST_F(BrowseListTest, DelRemovesCandidateWithItsRecord) {
  Fill(4);
  app().table.names[5] = " Beyond the candidates";
  app().ModeByte() = 5;
  ListView view{3, 16, 1, 5, 0, 1};
  int bound = 5, count = 5;
  h.keys.Type({Ext(keys::kDown), Ext(keys::kDel), "\x1b"});
  BrowseList(app(), view, bound, &count);
  EXPECT_EQ(bound, 4);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(view, (ListView{3, 16, 1, 4, 0, 1}));
  const BacteriumTable& t = app().table;
  EXPECT_EQ(t.names.get(1), Entry(1));
  EXPECT_EQ(t.names.get(2), Entry(3));
  EXPECT_EQ(t.names.get(3), Entry(4));
  EXPECT_EQ(t.RecordOf(1), 101);
  EXPECT_EQ(t.RecordOf(2), 103);
  EXPECT_EQ(t.RecordOf(3), 104);
  EXPECT_EQ(ListRow(3), Entry(4));
  EXPECT_EQ(h.RowBytes(7).substr(16, kListWidth), std::string(kListWidth, ' '));
  EXPECT_EQ(h.console.screen().at(3, 16).ch, 0xC9);
  EXPECT_EQ(h.Attr(3, 16), 0x70);
}

// Del on a scrolled list starts it again from the start index, the window
// as long as the shortened list allows.
TEST_F(BrowseListTest, DelOnScrolledListStartsAgainAtTheTop) {
  struct Case {
    int candidates;
    int end_index;
  };
  for (Case c : {Case{20, 19}, Case{5, 5}}) {
    SCOPED_TRACE(c.candidates);
    h.console.ClearScreen();
    Fill(c.candidates);
    app().ModeByte() = 5;
    ListView view{3, 16, 1, 19, 0, 1};
    int bound = c.candidates + 1, count = bound;
    for (int i = 0; i < 25; ++i) h.keys.Type({Ext(keys::kDown)});
    h.keys.Type({Ext(keys::kDel), "\r"});
    BrowseList(app(), view, bound, &count);
    EXPECT_EQ(bound, c.candidates);
    EXPECT_EQ(count, c.candidates);
    EXPECT_EQ(view, (ListView{3, 16, 1, c.end_index, 1, 1}));
    EXPECT_EQ(ListRow(1), Entry(1));
    EXPECT_EQ(h.Attr(4, 17), kHighlightAttr);
    // The last row shown holds the new last candidate or the row below it
    // is blank.
    EXPECT_EQ(ListRow(c.end_index - 1), Entry(c.end_index - 1));
    if (c.end_index < 19) {
      EXPECT_EQ(ListRow(c.end_index), std::string(kListWidth, ' '));
    }
    EXPECT_EQ(app().table.names.get(c.candidates - 1), Entry(c.candidates - 1));
  }
}

// Once the last candidate is gone, Enter, F1 and Del only sound the tone
// and nothing is highlighted; Esc still leaves.
TEST_F(BrowseListTest, EmptyCandidateListOnlyTones) {
  Fill(1);
  app().ModeByte() = 5;
  ListView view{3, 16, 1, 2, 0, 1};
  int bound = 2, count = 2;
  h.keys.Type({Ext(keys::kDel), "\r", Ext(keys::kF1), Ext(keys::kDel), "\x1b"});
  BrowseList(app(), view, bound, &count);
  EXPECT_EQ(bound, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(view.Current, 0);
  EXPECT_EQ(Tones(800), 3);
  EXPECT_EQ(h.RowBytes(4).substr(16, kListWidth), std::string(kListWidth, ' '));
  EXPECT_EQ(h.Attr(4, 17), kLeftAttr);
  EXPECT_FALSE(test::FileExists("sil.sil"));
  EXPECT_FALSE(test::FileExists("scr.scr"));
}

// F1 writes a fresh report for the highlighted candidate, hands it to the
// viewer and puts the screen back as it was.
TEST_F(BrowseListTest, F1HandsTheReportToTheViewer) {
  Fill(3);
  std::string index;
  for (int k = 1; k <= 3; ++k) {
    app().table.names[k] = std::to_string(90 - k) + "%" + Entry(k).substr(0, 34);
    app().table.profiles[100 + k] = std::string(kProfileLength, static_cast<char>(100 + 40 * k));
    index += " " + std::to_string(100 + k) + " \r\n" + Entry(k) + "\r\n";
  }
  app().tests.entries[1] = "Test one            ";
  app().tests.test_count = 1;
  test::WriteFile("index", index);
  app().SampleProfile = std::string(kProfileLength, ' ');
  test::WriteFile("sil.sil", "old report");
  h.console.Locate(1, 1);
  h.console.PrintText("marker");
  app().ModeByte() = 5;
  ListView view{3, 16, 1, 4, 0, 1};
  int bound = 4;
  h.keys.Type({Ext(keys::kDown), Ext(keys::kF1)});
  h.keys.Barrier();  // keys left pending when the viewer ends are dropped
  h.keys.Type({"\r"});
  BrowseList(app(), view, bound, nullptr, WriteIdentificationReport);
  EXPECT_EQ(view.Current, 2);
  EXPECT_EQ(h.app->errors.shown_count, 0);
  ASSERT_EQ(h.runner.runs.size(), 1u);
  EXPECT_EQ(std::filesystem::path(h.runner.runs[0].back()).filename(), "sil.sil");
  std::string report = test::ReadFile("sil.sil");
  EXPECT_NE(report.find("Report for absolute identification of 88% Entry 2\r\r\n"), std::string::npos);
  EXPECT_NE(report.find("selection from  Entry 3 only"), std::string::npos);
  EXPECT_TRUE(test::FileExists("scr.scr"));
  EXPECT_EQ(h.Row(1), "marker");
  EXPECT_EQ(h.Attr(5, 17), kHighlightAttr);
  EXPECT_EQ(h.console.scroll_bottom(), 25);
}

// A failure at any step of the hand-off (before its call or after it):
// the viewer only ever gets the whole report; a report cut short is shown
// as its error, then the list comes back, and no part of it is left.
TEST_F(BrowseListTest, AReportCutShortIsNeverShown) {
  std::string index;
  for (int k = 1; k <= 3; ++k) {
    index += " " + std::to_string(100 + k) + " \r\n" + Entry(k) + "\r\n";
  }
  auto prepare = [&] {
    h.Fresh();
    h.runner.runs.clear();
    Fill(3);
    for (int k = 1; k <= 3; ++k) {
      app().table.names[k] = std::to_string(90 - k) + "%" + Entry(k).substr(0, 34);
      app().table.profiles[100 + k] = std::string(kProfileLength, static_cast<char>(100 + 40 * k));
    }
    app().tests.entries[1] = "Test one            ";
    app().tests.test_count = 1;
    app().SampleProfile = std::string(kProfileLength, ' ');
    test::WriteFile("index", index);
    std::filesystem::remove("sil.sil");
    h.console.Locate(1, 1);
    h.console.PrintText("marker");
    app().ModeByte() = 5;
    h.keys.keys.clear();
    // Keys for the messages; a barrier before each, since the keys left
    // pending when a viewer ends are dropped.
    h.keys.Type({Ext(keys::kF1)});
    for (int i = 0; i < 40; ++i) {
      h.keys.Barrier();
      h.keys.Type({"x"});
    }
    h.keys.Barrier();
    h.keys.Type({"\x1b"});
  };
  std::string whole;
  h.runner.hook = [&](const std::vector<std::string>& argv, std::string*) {
    whole = test::ReadFile(argv.back());
    return 0;
  };
  prepare();
  SetWriteFaults({});
  ListView view{3, 16, 1, 4, 0, 1};
  int bound = 4;
  BrowseList(app(), view, bound, nullptr, WriteIdentificationReport);
  const int steps = WriteStepCount();
  ASSERT_FALSE(whole.empty());
  int refused = 0;
  for (bool after : {false, true}) {
    for (int step = 1; step <= steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step) + (after ? ", after its call" : ""));
      prepare();
      std::string shown;
      h.runner.hook = [&](const std::vector<std::string>& argv, std::string*) {
        shown = test::ReadFile(argv.back());
        return 0;
      };
      SetWriteFaults({.fail_at = step, .fail_errno = ENOSPC, .fail_after = after});
      view = ListView{3, 16, 1, 4, 0, 1};
      bound = 4;
      BrowseList(app(), view, bound, nullptr, WriteIdentificationReport);
      SetWriteFaults({});
      if (h.runner.runs.empty()) {
        ++refused;
        EXPECT_GE(app().errors.shown_count, 1);
        EXPECT_FALSE(test::FileExists("sil.sil"));
      } else {
        EXPECT_EQ(shown, whole);
      }
      EXPECT_EQ(h.Row(1), "marker");
    }
  }
  EXPECT_GE(refused, steps / 2);  // most steps make the report itself
  std::cout << "table: a failure at each step of a report hand-off, before or after its call (ENOSPC) | "
            << 2 * steps << " | the viewer gets the whole report or none; no part left\n";
}

// Two reports in a row: the second replaces the first, for its own
// candidate, and the viewer is started for each.
TEST_F(BrowseListTest, SecondReportReplacesTheFirst) {
  std::string index;
  for (int k = 1; k <= 3; ++k) {
    app().table.names[k] = std::to_string(90 - k) + "%" + Entry(k).substr(0, 34);
    app().table.SetRecord(k, 100 + k);
    app().table.profiles[100 + k] = std::string(kProfileLength, static_cast<char>(100 + 40 * k));
    index += " " + std::to_string(100 + k) + " \r\n" + Entry(k) + "\r\n";
  }
  app().tests.entries[1] = "Test one            ";
  app().tests.test_count = 1;
  test::WriteFile("index", index);
  app().SampleProfile = std::string(kProfileLength, ' ');
  std::vector<std::string> shown;
  h.runner.hook = [&](const std::vector<std::string>& argv, std::string*) {
    shown.push_back(test::ReadFile(argv.back()));
    return 0;
  };
  app().ModeByte() = 5;
  ListView view{3, 16, 1, 4, 0, 1};
  int bound = 4;
  h.keys.Type({Ext(keys::kF1)});
  h.keys.Barrier();
  h.keys.Type({Ext(keys::kDown), Ext(keys::kDown), Ext(keys::kF1)});
  h.keys.Barrier();
  h.keys.Type({"\x1b"});
  BrowseList(app(), view, bound, nullptr, WriteIdentificationReport);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("identification of 89% Entry 1\r"), std::string::npos);
  EXPECT_NE(shown[1].find("identification of 87% Entry 3\r"), std::string::npos);
  EXPECT_EQ(shown[1].find("Entry 1\r"), std::string::npos);
  EXPECT_EQ(test::ReadFile("sil.sil"), shown[1]);
  EXPECT_EQ(view.Current, 0);
  EXPECT_EQ(view.CurrentRow, 3);
}

// Entries wider than a row (a candidate line of a negative similarity,
// from damaged codes) are cut at the row's end: the frame stays whole.
TEST_F(BrowseListTest, NothingIsDrawnOutsideTheWindow) {
  h.console.DrawWindow(3, 16, 35, 18, 0, 1);
  const std::string frame_row = h.RowBytes(4);
  app().table.names[1] = "-155%" + Entry(1).substr(0, 34);
  app().table.names[2] = "-5%" + Entry(2).substr(0, 34);
  app().ModeByte() = 5;
  ListView view{3, 16, 1, 3, 0, 1};
  int bound = 3;
  h.keys.Type({Ext(keys::kDown), Ext(keys::kUp), "\x1b"});
  BrowseList(app(), view, bound);
  for (int row : {4, 5}) {
    EXPECT_EQ(h.RowBytes(row)[15], '\xBA') << row;
    EXPECT_EQ(h.RowBytes(row).substr(53), frame_row.substr(53)) << row;
  }
  EXPECT_EQ(ListRow(1), ("-155%" + Entry(1)).substr(0, kListWidth));
}

TEST_F(BrowseListTest, DelInPlainModeChangesNothing) {
  Fill(3);
  ListView view{3, 16, 1, 19, 0, 1};
  int bound = 3, count = 9;
  h.keys.Type({Ext(keys::kDel), "\r"});
  BrowseList(app(), view, bound, &count);
  EXPECT_EQ(Tones(800), 1);
  EXPECT_EQ(bound, 3);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(app().table.names.get(1), Entry(1));
  EXPECT_EQ(view.Current, 1);
}

// While the candidate list has the keys, the status line names them; left
// with Enter, Esc or Tab it is as it was, and plain lists leave it alone.
TEST_F(BrowseListTest, CandidateKeysOnTheStatusLineWhileTheListHasThem) {
  const std::string kHint = "  F1 report, Del remove, Enter encyclopedia, F3 analysis, Tab grid";
  struct Case {
    uint8_t mode;
    std::vector<std::string> keys;  // none: still waiting for a key
    std::string row25;
  };
  const std::vector<Case> cases = {
      {5, {}, kHint},
      {5, {Ext(keys::kDown), "\r"}, ""},
      {5, {Ext(keys::kDel), "\x1b"}, ""},
      {5, {"\t"}, ""},
      {0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SCOPED_TRACE(c.keys.size());
    h.console.SetColor(0, 7);
    h.console.ClearScreen();
    Fill(3);
    const std::string attrs_before = h.console.screen().RowAttrs(25);
    app().ModeByte() = c.mode;
    ListView view{3, 16, 1, 4, 0, 1};
    int bound = c.mode == 5 ? 4 : 3;
    for (const auto& k : c.keys) h.keys.Type({k});
    if (c.keys.empty()) {
      EXPECT_THROW(BrowseList(app(), view, bound), test::ScriptEnded);
    } else {
      BrowseList(app(), view, bound);
    }
    EXPECT_EQ(h.Row(25), c.row25);
    if (c.row25.empty()) {
      EXPECT_EQ(h.console.screen().RowAttrs(25), attrs_before);
    } else {
      EXPECT_EQ(h.Attr(25, 3), 0x74) << "key names in red on grey";
      EXPECT_EQ(h.Attr(25, 6), 0x70) << "the rest in black on grey";
    }
  }
}

}  // namespace
}  // namespace vemko
