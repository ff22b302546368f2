// SPDX-License-Identifier: GPL-3.0-or-later
// The quick keys of every list leave the screen cell for cell as the DOS
// keys that reach the same entry: Home, End, PgUp, PgDn and typed letters
// in the candidate list, the encyclopedia list, Change old one's list and
// the test grid, each from several places, against Up or Down pressed as
// often as the entry is away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "upkeep/change_bacterium.h"
#include "upkeep/encyclopedia.h"
#include "views/browse_list.h"
#include "views/profile_grid.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;
using test::WriteFile;

const std::string kUp = Ext(keys::kUp), kDown = Ext(keys::kDown);
constexpr int kCount = 40;

// Names whose first letters the typed keys find: sorted as "index" has them.
std::string NameOf(int k) {
  const char* genus = k <= 12 ? "Acinetobacter" : k <= 24 ? "Enterobacter" : k <= 35 ? "Klebsiella" : "Yersinia";
  return std::string(genus) + (k % 2 ? " enterocolitica biogr. " : " sp. ") + (k < 10 ? "0" : "") +
         std::to_string(k);
}

void WriteDatabase() {
  std::string index, bak, ident;
  for (int k = 1; k <= kCount; ++k) {
    index += " " + std::to_string(k) + " \r\n " + NameOf(k) + "\r\n";
    bak += " " + std::to_string(k) + " \r\n" + std::string(61, static_cast<char>(150)) + "\r\n";
  }
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
  WriteFile("ident", ident);
}

// A list as one screen shows it: how it is started in a fresh harness, its
// entries, and whether it takes typed letters.
struct List {
  const char* name;
  std::function<void(Harness&)> run;
  int last;
  bool letters;
  // The first letter of entry k (for the typed keys' expected entry).
  std::function<char(int)> initial;
};

// Candidate lines of three widths: "100%" lines are cut at the window's
// edge, "85%" ones fill it, "5%" ones end one column short of it.
void RunCandidates(Harness& h) {
  App& app = *h.app;
  for (int k = 1; k <= kCount; ++k) {
    std::string list_name = " " + NameOf(k);
    list_name.resize(kListWidth, ' ');
    const char* similarity = k % 3 == 0 ? "100%" : k % 3 == 1 ? "85%" : "5%";
    app.table.names[k] = similarity + list_name.substr(0, 34);
  }
  app.con.DrawWindow(3, 16, 35, 18, 1, 1);
  app.ModeByte() = 5;
  int bound = kCount + 1;
  ListView view{3, 16, 1, std::min(19, bound), -1, 1};
  BrowseList(app, view, bound);
  view.Current = 0;
  BrowseList(app, view, bound);
}

void RunGrid(Harness& h) {
  App& app = *h.app;
  for (int t = 1; t <= 61; ++t) {
    std::string name = std::string(t <= 20 ? "Arginine " : t <= 40 ? "Lysine " : "Urease ") + std::to_string(t);
    name.resize(20, ' ');
    app.tests.entries[t] = name;
  }
  app.tests.test_count = 61;
  app.SampleProfile = std::string(kProfileLength, ' ');
  app.con.DrawWindow(3, 57, 20, 18, 3, 1);
  ListView view{3, 57, 1, 19, 0, 1};
  EditProfileGrid(app, view);
}

const List kLists[] = {
    {"candidate list", RunCandidates, kCount, false, nullptr},
    {"encyclopedia list",
     [](Harness& h) {
       WriteDatabase();
       RunEncyclopedia(*h.app);
     },
     kCount, true, [](int k) { return NameOf(k)[0]; }},
    {"Change old one's list",
     [](Harness& h) {
       WriteDatabase();
       ChangeBacterium(*h.app);
     },
     kCount, true, [](int k) { return NameOf(k)[0]; }},
    {"test grid", RunGrid, 61, true, [](int t) { return t <= 20 ? 'A' : t <= 40 ? 'L' : 'U'; }},
};

// The screen when the list waits after `keys`.
Screen ScreenAfter(const List& list, const std::vector<std::string>& keys) {
  Harness h;
  Screen last;
  h.keys.on_wait = [&] { last = h.console.screen(); };
  h.keys.keys.assign(keys.begin(), keys.end());
  EXPECT_THROW(list.run(h), test::ScriptEnded) << list.name;
  return last;
}

std::string Differences(const Screen& a, const Screen& b) {
  std::string out;
  for (int r = 1; r <= a.rows(); ++r)
    for (int c = 1; c <= Screen::kColumns; ++c)
      if (!(a.at(r, c) == b.at(r, c)))
        out += " (" + std::to_string(r) + "," + std::to_string(c) + "): '" + static_cast<char>(a.at(r, c).ch) + "' " +
               std::to_string(a.at(r, c).attr) + " against '" + static_cast<char>(b.at(r, c).ch) + "' " +
               std::to_string(b.at(r, c).attr);
  return out;
}

// The entry the typed letters reach from `current`: each letter the next
// entry after the one before that begins with it, round to the start.
int TypedEntry(const List& list, int current, const std::string& typed) {
  int at = current;
  for (char letter : typed) {
    for (int i = 1; i <= list.last; ++i) {
      const int k = (at - 1 + i) % list.last + 1;
      if (list.initial(k) == static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))) {
        at = k;
        break;
      }
    }
  }
  return at;
}

TEST(QuickKeysScreen, EachLeavesTheScreenAsTheArrowsToTheSameEntry) {
  // Where the list stands before the key: Down so often from the first
  // entry, then Up so often.
  struct Start {
    int down, up;
  } starts[] = {{0, 0}, {7, 0}, {30, 12}, {39, 0}, {39, 30}};
  // A quick key, pressed `times` in a row (a letter within the second):
  // the screen after the last press against the arrows from where the
  // press before left the list.
  struct Quick {
    const char* name;
    std::string key;
    int times;
    std::function<int(const List&, int current)> entry;  // where a press goes
  } quick[] = {
      {"Home", Ext(keys::kHome), 1, [](const List&, int) { return 1; }},
      {"End", Ext(keys::kEnd), 1, [](const List& l, int) { return l.last; }},
      {"PgDn", Ext(keys::kPgDn), 1, [](const List& l, int c) { return std::min(l.last, c + 18); }},
      {"PgUp", Ext(keys::kPgUp), 1, [](const List&, int c) { return std::max(1, c - 18); }},
      {"PgDn twice", Ext(keys::kPgDn), 2, [](const List& l, int c) { return std::min(l.last, c + 18); }},
      {"PgUp twice", Ext(keys::kPgUp), 2, [](const List&, int c) { return std::max(1, c - 18); }},
      {"e", "e", 1, [](const List& l, int c) { return TypedEntry(l, c, "e"); }},
      {"l", "l", 1, [](const List& l, int c) { return TypedEntry(l, c, "l"); }},
      {"u", "u", 1, [](const List& l, int c) { return TypedEntry(l, c, "u"); }},
      // The same letter again within the second: on to the next.
      {"k k", "k", 2, [](const List& l, int c) { return TypedEntry(l, c, "k"); }},
      {"A A", "A", 2, [](const List& l, int c) { return TypedEntry(l, c, "a"); }},
      {"y y y", "y", 3, [](const List& l, int c) { return TypedEntry(l, c, "y"); }},
  };
  int compared = 0;
  for (const List& list : kLists) {
    for (const Start& s : starts) {
      for (const Quick& q : quick) {
        const bool letter = q.key.size() == 1;
        if (letter && !list.letters) continue;
        std::vector<std::string> before(static_cast<size_t>(s.down), kDown);
        before.insert(before.end(), static_cast<size_t>(s.up), kUp);
        int current = std::min(1 + s.down, list.last) - s.up;
        for (int i = 1; i < q.times; ++i) {
          before.push_back(q.key);
          current = q.entry(list, current);
        }
        const int entry = q.entry(list, current);
        // A typed text no entry begins with is refused: nothing moves.
        if (letter && list.initial(entry) != std::toupper(static_cast<unsigned char>(q.key[0]))) continue;
        std::vector<std::string> quickly = before, arrows = before;
        quickly.push_back(q.key);
        arrows.insert(arrows.end(), static_cast<size_t>(std::abs(entry - current)), entry > current ? kDown : kUp);
        const Screen a = ScreenAfter(list, quickly), b = ScreenAfter(list, arrows);
        EXPECT_TRUE(a == b) << list.name << ", from " << current << ", " << q.name << " to " << entry << ":"
                            << Differences(a, b);
        ++compared;
      }
    }
  }
  std::printf("table: quick keys against the arrows | %d screens compared | cell for cell\n", compared);
}

}  // namespace
}  // namespace vemko
