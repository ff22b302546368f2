// SPDX-License-Identifier: GPL-3.0-or-later
#include "upkeep/encyclopedia.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/loading.h"
#include "app/outside_commands.h"
#include "app/text_file.h"
#include "engine/candidate_order.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/number_format.h"
#include "upkeep/name_list_order.h"
#include "views/browse_list.h"

namespace vemko {
namespace {

constexpr int kReadMode = 1;

std::string FitToList(std::string text) {
  text.resize(kListWidth, ' ');
  return text;
}

// Runs an outside program's command line. One that could not start says
// so on the screen; a key is waited for, so that the words can be read
// before the screen is drawn over.
void RunOutside(App& app, const std::string& line) {
  Screen before = app.con.screen();
  int shown = app.errors.shown_count;
  RunCommand(app, line);
  if (app.errors.shown_count == shown && !(app.con.screen() == before)) app.con.WaitKey();
}

class EncyclopediaScreen {
 public:
  explicit EncyclopediaScreen(App& app) : app_(app), con_(app.con) {}

  void Run() {
    con_.DrawWindow(3, 16, 35, 18, 0, 1);
    LoadNames(app_, NameForm::kList);
    SortNameList(app_, "temp1");
    RemoveWorkFile(app_, "temp");
    RemoveWorkFile(app_, "temp1");
    ListView view{3, 16, 1, 19, 0, 1};
    for (;;) {
      int bound = app_.table.bacteriumCount;
      BrowseList(app_, view, bound);
      if (view.Current == 0) {
        con_.DrawWindow(3, 16, 35, 18, 0, 0);
        app_.BarPosition = 1;
        return;
      }
      Choose(view.Current);
    }
  }

 private:
  // The record kept beside the entry; by its name only when the sort left
  // none, so a name cut in the list is still found.
  int NumberOf(int k) {
    int record = app_.table.RecordOf(k);
    if (record != 0) return record;
    return FindBacteriumNumber(app_, app_.table.names.get(k));
  }

  void Choose(int k) {
    int number = NumberOf(k);
    if (number == 0) {
      // A row that names no record of "index": nothing to open.
      con_.Beep();
      return;
    }
    con_.SaveScreen();
    int row = con_.CurrentRow(), column = con_.CurrentColumn();
    std::string file = std::to_string(number) + ".BAK";
    if (app_.EncyclopediaMode == kReadMode) {
      Read(k, file);
      con_.Locate(row, column);
    } else {
      Edit(file);
    }
  }

  void Read(int k, const std::string& file) {
    TextFile text(app_.errors);
    app_.errors.Expect();
    text.OpenInput(file);
    if (!app_.errors.Succeeded()) {
      con_.Locate(25, 5);
      con_.SetColor(4, 7);
      con_.PlayErrorTune("t180 l20 ab");
      con_.PrintText("File not found : ");
      con_.SetColor(0);
      con_.PrintText(std::string(TrimBlanks(app_.table.names.get(k))) + ", (" + file + ")");
      con_.WaitKey();
      RestartProgram();
    }
    text.Close();
    RunOutside(app_, "okuma " + file);
    con_.RestoreScreen();
    RemoveWorkFile(app_, "scr.scr");
  }

  [[noreturn]] void Edit(const std::string& chosen) {
    // Written afresh: a "file.tmp" that an earlier run left (read-only, or
    // naming another file) never steers the editor.
    RemoveWorkFile(app_, "file.tmp");
    TextFile carry(app_.errors);
    carry.OpenOutput("file.tmp");
    carry.WriteLine(chosen);
    carry.Close();
    // Nothing but the file name is carried across to the editor.
    app_.table = BacteriumTable{};
    con_.PlayTune("t180 l20 cdcd");
    // The name is read back as the DOS program read it (a failure is
    // reported), but the editor gets the chosen text whatever the file
    // holds, and never any other file.
    if (carry.OpenInput("file.tmp")) carry.ReadLine();
    carry.Close();
    RunOutside(app_, "editor " + chosen);
    con_.PlayTune("t180 l20 cdcd");
    RemoveWorkFile(app_, "file.tmp");
    RestartProgram();
  }

  App& app_;
  Console& con_;
};

}  // namespace

std::vector<int> SortNameList(App& app, const std::string& work) {
  BacteriumTable& table = app.table;
  const int count = std::max(table.bacteriumCount, 0);
  std::vector<int> origin(count + 1, 0);
  for (int k = 1; k <= count; ++k) origin[k] = k;
  if (count > 0) table.names[static_cast<size_t>(count)];  // every slot there

  // The names are sorted where they lie, and moved only into their order.
  const std::span<std::string> names = table.names.span(1, static_cast<size_t>(count));
  auto join = [&](auto&& line_of) {
    std::string lines;
    size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size() + 2;
    lines.reserve(bytes);
    for (int j = 0; j < count; ++j) lines.append(line_of(j)).append("\r\n");
    return lines;
  };
  int err = WriteWorkFile(work, join([&](int j) -> const std::string& { return names[static_cast<size_t>(j)]; }));
  if (err != 0) {
    app.errors.Handle(err);
    return origin;
  }
  // What "sort<work>temp" leaves: the lines in the name order.
  const std::vector<uint32_t> order = ListNameOrder(names, Capitals());
  err = WriteWorkFile("temp", join([&](int j) -> const std::string& { return names[order[static_cast<size_t>(j)]]; }));
  if (err != 0) app.errors.Handle(err);

  std::vector<int> records(count + 1, 0);
  std::vector<std::string> sorted(static_cast<size_t>(count));
  for (int j = 1; j <= count; ++j) {
    origin[j] = static_cast<int>(order[static_cast<size_t>(j - 1)]) + 1;
    records[j] = table.RecordOf(origin[j]);
    sorted[static_cast<size_t>(j - 1)] = std::move(names[static_cast<size_t>(origin[j] - 1)]);
  }
  for (int j = 1; j <= count; ++j) {
    table.names[j] = FitToList(std::move(sorted[static_cast<size_t>(j - 1)]));
    table.SetRecord(j, records[j]);
  }
  return origin;
}

void RunEncyclopedia(App& app) { EncyclopediaScreen(app).Run(); }

}  // namespace vemko
