// SPDX-License-Identifier: GPL-3.0-or-later
#include "upkeep/change_bacterium.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/loading.h"
#include "app/screen_journal.h"
#include "app/text_file.h"
#include "database/database_files.h"
#include "console/menu_select.h"
#include "system/files.h"
#include "system/number_format.h"
#include "upkeep/encyclopedia.h"
#include "views/browse_list.h"
#include "views/profile_grid.h"

namespace vemko {
namespace {

constexpr int kListRow = 3, kListColumn = 16, kListWindowWidth = 35, kListHeight = 18;
constexpr int kMenuRow = 12, kMenuColumn = 30;

class ChangeScreen {
 public:
  explicit ChangeScreen(App& app) : app_(app), con_(app.con) {}

  [[noreturn]] void Run() {
    LoadNames(app_, NameForm::kRaw);
    LoadProfiles(app_);
    LoadTests(app_);
    const int count = app_.table.bacteriumCount;
    std::vector<std::string> raw(count + 1);
    std::vector<int> records(count + 1);
    for (int k = 1; k <= count; ++k) {
      raw[k] = app_.table.names.get(k);
      records[k] = app_.table.RecordOf(k);
    }

    con_.SaveScreen();
    con_.DrawWindow(kListRow, kListColumn, kListWindowWidth, kListHeight, 0, 1);
    // "sil" keeps the names in the order of "index".
    std::vector<int> origin = SortNameList(app_, "sil");
    RemoveWorkFile(app_, "temp");
    ListView list{3, 16, 1, 19, 0, 1};
    int bound = count;
    BrowseList(app_, list, bound);
    if (list.Current == 0) RestartProgram();
    std::string chosen(TrimBlanks(app_.table.names.get(list.Current)));
    con_.DrawWindow(kListRow, kListColumn, kListWindowWidth, kListHeight, 0, 0);

    // The position kept beside the entry; by the name in "sil" only when
    // the sort left none.
    int i = list.Current < static_cast<int>(origin.size()) ? origin[list.Current] : 0;
    if (i == 0) i = FindInSil(chosen, count);
    RemoveWorkFile(app_, "sil");
    if (i == 0) {
      con_.Locate(24, 30);
      con_.PrintText("Uncorrected file");
      con_.Beep();
      con_.WaitKey();
      RestartProgram();
    }
    // The bacterium is its record number, which is its position only in an
    // "index" numbered without gaps.
    bacterium_ = ProfileNumber(records[i], static_cast<size_t>(i));
    con_.RestoreScreen();
    RemoveWorkFile(app_, "scr.scr");

    std::string title(TrimBlanks(raw[i]));
    con_.SetColor(16, 11);
    con_.Locate(24, static_cast<int>((80 - static_cast<int>(title.size())) / 2) - 3);
    con_.PrintText(title + " (" + std::to_string(bacterium_) + ")");
    con_.DrawWindow(3, 57, 18, 18, 12, 1);

    StartEditing();
    for (;;) {
      app_.ModeByte() = 1;
      EditProfileGrid(app_, grid_);
      app_.ModeByte() = 0;
      // Esc and the arrows show the menu again.
      int choice;
      do {
        choice = Menu();
      } while (choice < 1 || choice > 4);
      if (choice == 2) StartEditing();
      if (choice == 3) Write();
      if (choice == 4) RestartProgram();
    }
  }

 private:
  int FindInSil(const std::string& chosen, int count) {
    TextFile sil(app_.errors);
    if (!sil.OpenInput("sil")) return 0;
    for (int j = 1; j <= count && !sil.Eof(); ++j)
      if (TrimBlanks(sil.ReadLine()) == chosen) return j;
    return 0;
  }

  // The stored values into the state cells and the working profile. A
  // profile missing from "bak.bak" or cut short counts as blanks, so that
  // its edits are kept.
  void StartEditing() {
    std::string stored = app_.table.profiles.get(bacterium_);
    if (stored.size() < kProfileLength) stored.resize(kProfileLength, ' ');
    const int tests = app_.tests.test_count;
    for (int x = 1; x <= tests; ++x) {
      std::string& entry = app_.tests.entries[x];
      size_t pos = TestIndex(x, tests);
      if (entry.size() >= 20 && pos < stored.size()) entry[19] = stored[pos];
    }
    app_.SampleProfile = stored;
    grid_ = ListView{3, 57, 1, 19, 0, 1};
  }

  int Menu() {
    con_.DrawWindow(kMenuRow, kMenuColumn, 7, 4, 12, 1);
    SlotList& items = app_.table.names;
    items[1] = " Continue";
    items[2] = " Restore ";
    items[3] = " Write   ";
    items[4] = " Quit    ";
    int choice = 4;
    MenuSelect(con_, items, kMenuRow, kMenuColumn, choice);
    con_.DrawWindow(kMenuRow, kMenuColumn, 7, 4, 12, 0);
    return choice;
  }

  // "bak.bak" with the working profile in place of the stored one. It is
  // replaced whole; nothing is written when it cannot be read whole.
  [[noreturn]] void Write() {
    struct Record {
      double number;
      std::string profile;
    };
    const DatabaseFile file = ReadDatabaseFile({}, "bak.bak");
    if (file.error != 0) {
      app_.errors.Handle(file.error);
      RestartProgram();
    }
    // The records after a mark in the middle were never read.
    if (size_t at = HiddenTailAt(file.bytes); at != std::string::npos) {
      TellHiddenTail(app_.errors, "bak.bak", at);
      RestartProgram();
    }
    // An empty "bak.bak" holds no records (its load has reported it); one
    // whose last record is cut short is not written.
    const DataFileText text = file.Text();
    RecordFile parsed = ParseIndex(text);
    if (!text.text.empty() && !parsed.problems.empty()) {
      ReportProblems(app_.errors, parsed.problems);
      RestartProgram();
    }
    std::vector<Record> records;
    if (!text.text.empty())
      for (NumberedRecord& r : parsed.records) records.push_back({std::nearbyint(r.number), std::move(r.text)});

    bool stored = false;
    for (Record& r : records) {
      if (r.number != bacterium_) continue;
      r.profile = app_.SampleProfile;
      stored = true;
    }
    // A bacterium that "index" holds but "bak.bak" lacks gets its record,
    // in number order.
    if (!stored) {
      auto at = records.begin();
      while (at != records.end() && at->number < bacterium_) ++at;
      records.insert(at, Record{static_cast<double>(bacterium_), app_.SampleProfile});
    }
    std::string out;
    for (const Record& r : records) out += FormatNumber(r.number) + "\r\n" + r.profile + "\r\n";
    if (int err = WriteFileAtomic("bak.bak", out); err != 0) {
      app_.errors.Handle(err);
      RestartProgram();
    }
    const int journal = JournalProfileWrite(app_, bacterium_, app_.table.profiles.get(bacterium_), app_.SampleProfile);
    con_.PlayTune("abc");
    TellJournalFailure(app_, journal);
    RestartProgram();
  }

  App& app_;
  Console& con_;
  int bacterium_ = 0;
  ListView grid_;
};

}  // namespace

void ChangeBacterium(App& app) { ChangeScreen(app).Run(); }

}  // namespace vemko
