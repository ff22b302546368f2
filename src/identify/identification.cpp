// SPDX-License-Identifier: GPL-3.0-or-later
#include "identify/identification.h"

#include <algorithm>
#include <string>

#include "app/loading.h"
#include "app/outside_commands.h"
#include "app/protocol.h"
#include "app/threshold.h"
#include "console/console.h"
#include "database/database_files.h"
#include "identify/rank.h"
#include "identify/report.h"
#include "system/files.h"
#include "system/number_format.h"
#include "views/browse_list.h"
#include "views/profile_grid.h"
#include "views/second_opinion.h"

namespace vemko {
namespace {

constexpr int kResultMode = 5;

class IdentificationScreen {
 public:
  explicit IdentificationScreen(App& app) : app_(app), con_(app.con) {}

  [[noreturn]] void Run() {
    LoadProfiles(app_);
    LoadNames(app_, NameForm::kList);
    LoadTests(app_);
    app_.SampleProfile = std::string(kProfileLength, ' ');
    DrawCandidateWindow();
    float threshold = OpenThreshold(app_);
    WriteThresholdTitle(app_, kOpeningThresholdLabel, threshold);
    con_.DrawWindow(3, 57, 18, 18, 12, 1);
    grid_ = ListView{3, 57, 1, 19, 0, 1};
    for (;;) {
      app_.ModeByte() = 0;
      EditProfileGrid(app_, grid_, [this] { second_opinion_.Hide(con_); });
      if (grid_.Current == 0) {
        Leave();
      } else if (app_.ModeByte() != 0) {
        app_.ModeByte() = 0;
        if (count_ != 0) BrowseCandidates();
      } else {
        Identify();
      }
    }
  }

 private:
  void DrawCandidateWindow() { con_.DrawWindow(3, 16, 35, 18, 1, 1); }

  // The candidate list with the bound n + 1 of the last ranking.
  ListView CandidateView(int current) {
    // Five candidates give the bound 6; 18 or more give 19, one past the 18 rows of the window.
    return ListView{3, 16, 1, std::min(19, count_), current, 1};
  }

  void Browse(ListView& view) {
    int bound = count_;
    app_.ModeByte() = kResultMode;
    BrowseList(app_, view, bound, &count_, WriteIdentificationReport);
    app_.ModeByte() = 0;
  }

  void Identify() {
    LoadNames(app_, NameForm::kList);
    float threshold = 0;
    RankBacteria(app_, count_, &threshold);
    DrawCandidateWindow();
    ListView view = CandidateView(-1);
    Browse(view);
    if (count_ <= 1) SayWhyEmpty(threshold);
    second_opinion_.Show(app_, count_ > 1 ? app_.table.RecordOf(1) : 0);
  }

  // An empty candidate window says why, and how to change it; on two rows
  // where one does not hold it.
  void SayWhyEmpty(float threshold) {
    std::string value = FormatNumber(threshold);
    value = value.substr(1, value.size() - 2);  // without the sign's blank and the trailing one
    const std::string why = "No bacterium at or above " + value + " %:";
    const std::string how = "F2 changes the threshold";
    con_.SetColor(1, 7);
    con_.Locate(4, 17, CursorState::kHidden);
    if (why.size() + 1 + how.size() <= size_t(kListWidth)) {
      con_.PrintText(why + " " + how);
      return;
    }
    con_.PrintText(why.substr(0, kListWidth));
    con_.Locate(5, 17, CursorState::kHidden);
    con_.PrintText(how);
  }

  void BrowseCandidates() {
    for (;;) {
      ListView view = CandidateView(0);
      Browse(view);
      if (view.Current == 0) return;
      ShowEncyclopedia(view.Current);
    }
  }

  // The record kept beside the candidate line; by its name only when the
  // ranking left none.
  int RecordOfCandidate(int k) {
    int record = app_.table.RecordOf(k);
    if (record != 0) return record;
    const std::string& line = app_.table.names.get(k);
    size_t percent = line.find('%');
    // "87%ABC" gives "ABC"; a line without a percent sign is looked up whole.
    std::string name = percent == std::string::npos ? line : line.substr(percent + 1);
    return FindBacteriumNumber(app_, name);
  }

  void ShowEncyclopedia(int k) {
    con_.SaveScreen();
    con_.ClearScreen();
    int number = RecordOfCandidate(k);
    if (number == 0) {
      con_.Locate(24, 26);
      con_.PrintText("File Error.: Bad location of EOF.");
      con_.Beep();
      con_.WaitKey();
      RestartProgram();
    }
    RunCommand(app_, "okuma " + EncyclopediaFileName(number));
    con_.RestoreScreen();
    if (int err = RemoveDataFile("scr.scr"); err != 0) app_.errors.Handle(err);
  }

  // The save question; returns to the grid unless the program restarts.
  // A sample that the analysis window saved, unchanged since, is not asked
  // about again.
  void Leave() {
    if (!app_.SavedByRecord.empty() && app_.SavedByRecord == app_.SampleProtocol &&
        ProtocolHoldsSample(app_, app_.SampleProtocol))
      RestartProgram();
    con_.Locate(25, 20);
    con_.SetColor(4);
    con_.PrintText(" Do you want to save ? y/n");
    std::string key = con_.WaitKey();
    if (key == "\x1b") return;
    if (key != "y" && key != "Y") RestartProgram();
    for (;;) {
      ProtocolAnswer protocol = ReadProtocolAnswer(AskProtocolNumber(app_));
      if (protocol.kind == ProtocolAnswer::kZero) return;
      if (protocol.kind == ProtocolAnswer::kRefused) continue;
      // A numbered protocol is never replaced.
      if (!protocol.named && DataFileExists(protocol.file_name)) continue;
      // A file that could not be written keeps the profile and asks again.
      if (WriteProtocolFile(app_, protocol.file_name)) RestartProgram();
    }
  }

  App& app_;
  Console& con_;
  ListView grid_;
  // Row 24: the best by Willcox score beside the list.
  SecondOpinionRow second_opinion_;
  // n + 1 of the last ranking; 0 while none has run.
  int count_ = 0;
};

}  // namespace

void RunIdentification(App& app) { IdentificationScreen(app).Run(); }

}  // namespace vemko
