// SPDX-License-Identifier: GPL-3.0-or-later
// PgUp, PgDn, Home, End and the typed first letters: the moves on a view,
// the letters folded as the sort folds them, and the lists that use them.
#include "views/quick_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "views/browse_list.h"
#include "views/profile_grid.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

// A window of 18 rows, as every list and the grid have.
ListView At(int top, int current) { return ListView{3, 16, top, top + 18, current, current - top + 1}; }

// PgUp and PgDn move the highlight a window's height and stop at the first
// or the last entry; the window ends where Up or Down pressed as often
// leave it.
TEST(QuickMoves, PageKeysMoveAWindowAndStopWhereDownStops) {
  struct Case {
    const char* what;
    char key;
    int last;
    ListView from;
    int top, current;  // after the key
    bool scrolled;
  } cases[] = {
      {"PgDn: 18 on, on the bottom row as Down leaves it", keys::kPgDn, 61, At(1, 5), 6, 23, true},
      {"PgDn near the end: still 18 on", keys::kPgDn, 61, At(20, 37), 38, 55, true},
      {"PgDn in a list of 24: from 1 to 19", keys::kPgDn, 24, At(1, 1), 2, 19, true},
      {"PgDn at the end goes to the last", keys::kPgDn, 61, At(44, 48), 44, 61, false},
      {"PgUp: 18 back, on the top row as Up leaves it", keys::kPgUp, 61, At(44, 61), 43, 43, true},
      {"PgUp stops at the first", keys::kPgUp, 61, At(10, 12), 1, 1, true},
      {"PgUp at the top goes to the first", keys::kPgUp, 61, At(1, 7), 1, 1, false},
      {"Home", keys::kHome, 61, At(30, 40), 1, 1, true},
      {"End", keys::kEnd, 61, At(1, 1), 44, 61, true},
      {"End within the window", keys::kEnd, 20, At(3, 4), 3, 20, false},
      {"short list: PgDn to its last", keys::kPgDn, 5, At(1, 2), 1, 5, false},
      {"short list: End", keys::kEnd, 5, At(1, 1), 1, 5, false},
      {"short list: PgUp to its first", keys::kPgUp, 5, At(1, 4), 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListView v = c.from;
    bool scrolled = !c.scrolled;
    ASSERT_TRUE(PageKey(Ext(c.key), v, c.last, &scrolled));
    EXPECT_EQ(v, At(c.top, c.current));
    EXPECT_EQ(scrolled, c.scrolled);
  }
  ListView v = At(1, 1);
  bool scrolled = false;
  for (std::string other : {Ext(keys::kUp), Ext(keys::kDel), std::string("a"), std::string("+")}) {
    EXPECT_FALSE(PageKey(other, v, 61, &scrolled));
  }
  // An empty list: still the key, and nothing moves.
  EXPECT_TRUE(PageKey(Ext(keys::kEnd), v, 0, &scrolled));
  EXPECT_EQ(v, At(1, 1));
  EXPECT_FALSE(scrolled);
}

TEST(QuickMoves, TypedLettersFoldAsTheSortAndWrapRound) {
  // Names as the lists hold them, leading blank included; the Turkish
  // letters in code page 857 (9Eh s-cedilla, 9Fh S-cedilla, 8Dh dotless i,
  // 98h dotted capital I).
  std::vector<std::string> names = {"",
                                    " Aeromonas hydrophila",
                                    " Escherichia albertii",
                                    " Escherichia coli",
                                    " Enterobacter cloacae",
                                    " \x9F" "igella x",
                                    " \x98stanbul y",
                                    " Vibrio"};
  auto name_of = [&](int k) { return std::string_view(names[k]); };
  const int last = static_cast<int>(names.size()) - 1;
  struct Case {
    const char* typed;
    int current;
    int found;
  } cases[] = {
      {"e", 1, 2},             // the next that begins with E
      {"e", 2, 3},             // typed again: the one after
      {"e", 4, 2},             // round to the start
      {"esch", 3, 3},          // more letters: the current one still fits
      {"ESCHERICHIA C", 1, 3},  // capitals, a blank of the name
      {"en", 1, 4},
      {"\x9E", 1, 5},          // small s-cedilla finds the capital
      {"\x8D", 1, 6},          // dotless small i finds dotted capital I, as the sort folds them
      {"v", 7, 7},             // the only one: found again
      {"x", 1, 0},
      {"vibrios", 1, 0},       // longer than the name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(FindTypedName(c.typed, c.current, last, name_of), c.found);
  }
  EXPECT_EQ(FindTypedName("a", 1, 0, name_of), 0);
}

TEST(QuickMoves, LettersOfASecondMakeOneText) {
  using Clock = TypedPrefix::Clock;
  TypedPrefix typed;
  Clock::time_point t{};
  EXPECT_EQ(typed.Add('e', t), "e");
  EXPECT_EQ(typed.Add('s', t + std::chrono::milliseconds(900)), "es");
  EXPECT_EQ(typed.Add('c', t + std::chrono::milliseconds(1800)), "esc");
  EXPECT_EQ(typed.Add('k', t + std::chrono::milliseconds(2900)), "k");
  // A letter typed again within the second stays one letter, so that it
  // goes on to the next name; a third letter after it makes two.
  EXPECT_EQ(typed.Add('K', t + std::chrono::milliseconds(3000)), "k");
  EXPECT_EQ(typed.Add('k', t + std::chrono::milliseconds(3100)), "k");
  EXPECT_EQ(typed.Add('l', t + std::chrono::milliseconds(3200)), "kl");
  EXPECT_EQ(typed.Add('l', t + std::chrono::milliseconds(3300)), "kll");
  EXPECT_EQ(typed.Add('k', t + std::chrono::milliseconds(2900 + 3300)), "k");
  // After a letter, within the second, a blank or a digit belongs to the
  // name; alone, or after a pause, it does not.
  EXPECT_TRUE(typed.Takes(' ', t + std::chrono::milliseconds(6800)));
  EXPECT_TRUE(typed.Takes('5', t + std::chrono::milliseconds(6800)));
  EXPECT_FALSE(typed.Takes(' ', t + std::chrono::milliseconds(7300)));
  EXPECT_FALSE(TypedPrefix().Takes(' ', t));
  EXPECT_FALSE(typed.Takes('\r', t + std::chrono::milliseconds(6800)));
  // ASCII and the twelve Turkish letters of code page 857 are letters;
  // the grid's response keys, digits and the box characters are not.
  for (int b : {int('a'), int('Z'), 0x80, 0x81, 0x87, 0x8D, 0x94, 0x98, 0x99, 0x9A, 0x9E, 0x9F, 0xA6, 0xA7})
    EXPECT_TRUE(IsNameLetter(static_cast<unsigned char>(b))) << b;
  for (int b : {0x20, 0x2B, 0x2D, 0x2A, 0x31, 0x25, 0xB0, 0x0D, 0xF1})
    EXPECT_FALSE(IsNameLetter(static_cast<unsigned char>(b))) << b;
}

class QuickListTest : public ::testing::Test {
 protected:
  App& app() { return *h.app; }
  void Fill(const std::vector<std::string>& list) {
    for (size_t k = 0; k < list.size(); ++k) {
      std::string name = " " + list[k];
      name.resize(kListWidth, ' ');
      app().table.names[k + 1] = name;
    }
  }
  std::string ListRow(int r) const { return h.RowBytes(3 + r).substr(17, 20); }
  int Tones(double frequency) const {
    return static_cast<int>(std::count_if(h.sink.events.begin(), h.sink.events.end(),
                                          [&](const ToneEvent& e) { return e.frequency == frequency; }));
  }
  Harness h;
};

// A name list of 40: the new keys move and scroll it, the letters typed
// within a second find a name, a pause starts a new text, and a text that
// no name begins with is refused with the list's tone.
TEST_F(QuickListTest, NameListTakesThePageKeysAndTypedNames) {
  std::vector<std::string> list;
  for (int k = 1; k <= 40; ++k) list.push_back((k < 30 ? "Aname " : "Kname ") + std::to_string(100 + k));
  list[34] = "Zymobacter";
  Fill(list);
  app().ModeByte() = 0;
  const auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  struct Step {
    std::string key;
    int ms;  // when it is typed
    int current, top;  // after it
  } steps[] = {
      {Ext(keys::kPgDn), 0, 19, 2}, {Ext(keys::kPgDn), 0, 37, 20}, {Ext(keys::kPgUp), 0, 19, 19},
      {Ext(keys::kEnd), 0, 40, 23},  {Ext(keys::kHome), 0, 1, 1},   {"k", 100, 30, 13},
      {"z", 200, 30, 13},  // "kz": no name
      {"z", 1300, 35, 18},  // a pause: "z" alone
      {"A", 2400, 1, 1},    // round to the start
  };
  ListView view{3, 16, 1, 19, 0, 1};
  std::vector<ListView> after;
  size_t next = 0;
  // Each wait for a key: the view as the key before left it, and the clock
  // of the key to come.
  h.keys.on_wait = [&] {
    if (next > 0) after.push_back(view);
    if (next < std::size(steps)) h.keys.clock = t + std::chrono::milliseconds(steps[next].ms);
    ++next;
  };
  for (const auto& s : steps) h.keys.Type({s.key});
  h.keys.Type({"\r"});
  int bound = 40;
  BrowseList(app(), view, bound);
  ASSERT_EQ(after.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].Current, steps[i].current);
    EXPECT_EQ(after[i].TopIndex, steps[i].top);
    EXPECT_EQ(after[i].EndIndex, steps[i].top + 18);
  }
  EXPECT_EQ(ListRow(1), app().table.names[1].substr(1, 20));
  EXPECT_EQ(ListRow(18), app().table.names[18].substr(1, 20));
  EXPECT_EQ(Tones(800), 1) << "only the text that no name begins with";
}

// The grid: End, a test's first letters, and the DOS keys as they were
// (+ stores its code on the test jumped to and ends the text typed, so the
// next letter starts a new one).
TEST(QuickGrid, PageKeysAndTypedNamesBesideTheDosKeys) {
  Harness h;
  App& app = *h.app;
  for (int t = 1; t <= 61; ++t) {
    std::string name = t == 5 ? "Lysine decarbox." : t == 30 ? "Lipase" : "Test " + std::to_string(t);
    name.resize(20, ' ');
    app.tests.entries[t] = name;
  }
  app.tests.test_count = 61;
  app.SampleProfile = std::string(kProfileLength, ' ');
  ListView view{3, 57, 1, 19, 0, 1};
  std::vector<ListView> after;
  h.keys.on_wait = [&] { after.push_back(view); };
  h.keys.Type({Ext(keys::kEnd), "l", "i", "+", "l", Ext(keys::kPgUp), "\x1b"});
  EditProfileGrid(app, view);
  ASSERT_EQ(after.size(), 7u);
  auto at = [&](size_t i) { return std::pair(after[i].Current, after[i].TopIndex); };
  EXPECT_EQ(at(1), std::pair(61, 44)) << "End";
  EXPECT_EQ(at(2), std::pair(5, 5)) << "l: round to Lysine";
  EXPECT_EQ(at(3), std::pair(30, 13)) << "li: Lipase";
  EXPECT_EQ(at(4), std::pair(30, 13)) << "+ stays on the test";
  EXPECT_EQ(static_cast<unsigned char>(app.SampleProfile[61 - 30]), 200);
  EXPECT_EQ(at(5), std::pair(5, 5)) << "l after + : a new text";
  EXPECT_EQ(at(6), std::pair(1, 1)) << "PgUp near the top: the first";
  EXPECT_EQ(view.Current, 0) << "Esc";
  EXPECT_TRUE(std::none_of(h.sink.events.begin(), h.sink.events.end(),
                           [](const ToneEvent& e) { return e.frequency == 800; }));
}

}  // namespace
}  // namespace vemko
