// SPDX-License-Identifier: GPL-3.0-or-later
#include "upkeep/add_bacterium.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/loading.h"
#include "app/screen_journal.h"
#include "app/text_file.h"
#include "console/edit_field.h"
#include "database/addition_intent.h"
#include "database/tables.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko {
namespace {

constexpr int kWindowRow = 12, kWindowColumn = 2, kWindowWidth = 47, kWindowHeight = 1;
constexpr double kMaxNewNumber = 1'000'000;

// The number of an encyclopedia file's name ("12.bak", any case), else 0.
double TextFileNumber(std::string_view name) {
  if (name.size() < 5) return 0;
  std::string_view ext = name.substr(name.size() - 4);
  if (ext[0] != '.' || (ext[1] | 0x20) != 'b' || (ext[2] | 0x20) != 'a' || (ext[3] | 0x20) != 'k') return 0;
  std::string_view digits = name.substr(0, name.size() - 4);
  double n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// One database file, read once.
struct OldFile {
  explicit OldFile(const char* file) : name(file) {}
  const char* name;
  bool existed = false;
  std::string bytes;
};

class Addition {
 public:
  Addition(App& app, const std::string& name) : app_(app) { intent_.name = name; }
  int number() const { return intent_.number; }

  // Reads "index" and "bak.bak" once each and finds the new number. False,
  // with the reason shown, when nothing may be added; a duplicate name
  // restarts the program after its message.
  bool Prepare() {
    if (!Read(index_) || !Read(profiles_)) return false;
    std::string_view index_text = TextPart(index_.bytes);
    std::string_view profile_text = TextPart(profiles_.bytes);
    // The number must be free in every file that numbers bacteria.
    const NumbersInUse in_use = ReadNumbersInUse(index_text, profile_text, intent_.name);
    if (in_use.name_taken) Duplicate();
    // A record cut short: the read past its end fails.
    if (in_use.index_cut_short) {
      app_.errors.Handle(62);
      return false;
    }
    double highest = in_use.highest;
    for (const std::string& file : DataDirectoryNames()) highest = std::max(highest, TextFileNumber(file));
    if (highest + 1 > kMaxNewNumber) {
      app_.errors.Handle(9);
      return false;
    }
    intent_.number = static_cast<int>(highest) + 1;
    intent_.index = {index_text.size(), KeptHash(index_text),
                     !index_text.empty() && index_text.back() != '\n'};
    intent_.profiles = {profile_text.size(), KeptHash(profile_text),
                        !profile_text.empty() && profile_text.back() != '\n'};
    return true;
  }

  // The intent first, then "index", "bak.bak" and the encyclopedia file,
  // then the intent goes. True only when all of it is written; after a
  // failure the files written so far get their old bytes back.
  bool Write() {
    if (int err = WriteFileAtomic(kAdditionIntentFile, FormatIntent(intent_)); err != 0) {
      app_.errors.Handle(err);
      ForgetIntent();
      return false;
    }
    std::string_view index_text = TextPart(index_.bytes);
    std::string_view profile_text = TextPart(profiles_.bytes);
    if (int err = WriteFileAtomic(index_.name, std::string(index_text) + intent_.IndexTail()); err != 0)
      return TakeBack(err, {&index_});
    if (int err = WriteFileAtomic(profiles_.name, std::string(profile_text) + intent_.ProfileTail()); err != 0)
      return TakeBack(err, {&profiles_, &index_});
    const std::string text_file = intent_.TextFileName();
    if (int err = WriteNewFile(text_file, EncyclopediaText(intent_.name)); err != 0) {
      // Made, but not flushed for sure: it goes with the rest.
      if (err != 58 && DataFileExists(text_file)) {
        if (int removed = RemoveDataFile(text_file); removed != 0) app_.errors.Handle(removed);
      }
      return TakeBack(err, {&profiles_, &index_});
    }
    // Whole: a leftover intent is removed by the next start.
    if (int err = RemoveDataFile(kAdditionIntentFile); err != 0) app_.errors.Handle(err);
    return true;
  }

 private:
  bool Read(OldFile& file) {
    int err = ReadWholeFile(file.name, &file.bytes);
    file.existed = err == 0;
    // A missing file is an empty database: the first bacterium makes it.
    if (err != 0 && err != 53) {
      app_.errors.Handle(err);
      return false;
    }
    // What follows an end-of-file mark was never read: it is not dropped.
    if (size_t at = HiddenTailAt(file.bytes); at != std::string::npos) {
      TellHiddenTail(app_.errors, file.name, at);
      return false;
    }
    return true;
  }

  [[noreturn]] void Duplicate() {
    Console& con = app_.con;
    con.Locate(25, 24);
    con.SetColor(4);
    con.PrintText("CAUTION: NAME ALREADY EXIST");
    con.PlayErrorTune("t180 l20 abababa");
    con.WaitKey();
    RestartProgram();
  }

  // The intent goes (a write that failed may have left it).
  void ForgetIntent() {
    if (!DataFileExists(kAdditionIntentFile)) return;
    int err = RemoveDataFile(kAdditionIntentFile);
    if (err != 0 && err != 53) app_.errors.Handle(err);
  }

  // After the failure `err`: the files given get their old bytes back (a
  // file that was not there goes again), then the intent goes. Should one
  // of them fail as well, the intent stays, and the next start finishes
  // the addition instead.
  bool TakeBack(int err, std::initializer_list<OldFile*> files) {
    app_.errors.Handle(err);
    bool whole = true;
    for (OldFile* file : files) {
      // A write that failed before its rename left the old file.
      std::string now;
      int read = ReadWholeFile(file->name, &now);
      if (file->existed ? read == 0 && now == file->bytes : read == 53) continue;
      int undo = file->existed ? WriteFileAtomic(file->name, file->bytes) : RemoveDataFile(file->name);
      if (undo != 0) {
        app_.errors.Handle(undo);
        whole = false;
      }
    }
    if (whole) ForgetIntent();
    return false;
  }

  App& app_;
  AdditionIntent intent_;
  OldFile index_{"index"}, profiles_{"bak.bak"};
};

}  // namespace

void AddBacterium(App& app) {
  Console& con = app.con;
  con.DrawWindow(kWindowRow, kWindowColumn, kWindowWidth, kWindowHeight, 4, 1);
  con.SetColor(0);
  con.Locate(13, 3);
  con.PrintText("Name      :");
  std::string name;
  int row = 13, column = 14;
  EditField(con, name, row, column, 39);

  if (!AddTakesName(name)) {
    con.PlayTune("o4");
  } else {
    Addition addition(app, name);
    if (addition.Prepare() && addition.Write()) {
      const int journal = AppendJournal({"add", addition.number(), JournalText(name), {}});
      con.PlayTune("o1");
      con.Locate(25, 5);
      con.PrintText("Saved Ok!, select \xAE" "Change Old One\xAF ...");
      con.PlayTune("l29ca");
      con.WaitKey();
      con.Locate(25, 5);
      con.PrintText(std::string(49, ' '));
      TellJournalFailure(app, journal);
    } else {
      con.PlayTune("o4");
    }
  }
  con.PlayTune("l29ca");
  con.DrawWindow(kWindowRow, kWindowColumn, kWindowWidth, kWindowHeight, 4, 0);
  app.BarPosition = 2;
}

}  // namespace vemko
