// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/profile_grid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "app/protocol.h"
#include "app/screen_journal.h"
#include "app/text_file.h"
#include "app/threshold.h"
#include "console/console.h"
#include "console/edit_field.h"
#include "engine/bacteria.h"
#include "system/number_format.h"
#include "views/analysis_window.h"
#include "views/quick_moves.h"

namespace vemko {
namespace {

constexpr int kPercentageMode = 1;
constexpr int kEntryWidth = 20;  // 19 characters of name, then the StateCell
// The grid window's inside, zero-based, for the scrolling calls.
constexpr int kAreaTop = 3, kAreaLeft = 57, kAreaBottom = 20, kAreaRight = 76;

constexpr char kPositive = static_cast<char>(kPositiveCode);
constexpr char kNegative = static_cast<char>(kNegativeCode);
constexpr char kVariable = static_cast<char>(kVariableCode);

bool PercentageMode(App& app) { return app.ModeByte() == kPercentageMode; }

std::string PaddedEntry(const std::string& entry) {
  std::string e = entry;
  if (e.size() < kEntryWidth) e.resize(kEntryWidth, ' ');
  return e;
}

// The symbol shown for a profile code.
char SymbolOf(unsigned char code) {
  if (code == ' ') return ' ';
  if (code < 111) return '-';
  if (code <= 189) return '\xF1';  // ±
  return '+';
}

// Any answer that sorts after the one-character text of code 200.
bool SortsAfterCode200(std::string_view answer) {
  return std::string_view(answer).compare(std::string_view("\xC8", 1)) > 0;
}

// The answers the percentage dialog asks again for: zeros written otherwise
// than "0", texts without a number, arrow keys on an empty field, and
// values outside 0 to 100.
bool PercentageRefused(const std::string& answer) {
  if (answer == "\x1b") return false;
  double value = NumericValue(answer);
  if (answer != "0" && value == 0) return true;
  if (SortsAfterCode200(answer)) return true;
  return value > 100 || value < 0;
}

class ProfileGrid {
 public:
  ProfileGrid(App& app, ListView& view, const std::function<void()>& when_cleared)
      : app_(app), con_(app.con), v_(view), when_cleared_(when_cleared) {}

  void Run() {
    // A message on row 25 would scroll the grid's frame away with its line
    // end: the screen is put back after its key.
    struct RestoreAfterMessages {
      explicit RestoreAfterMessages(ErrorHandler& e) : errors(e), was(e.restore_after_key) {
        errors.restore_after_key = true;
      }
      ~RestoreAfterMessages() { errors.restore_after_key = was; }
      ErrorHandler& errors;
      bool was;
    } restore(app_.errors);
    // Moving and scrolling keep Current on TopIndex + CurrentRow - 1, so a
    // grid left with Esc comes back on the test it showed.
    if (v_.Current == 0) v_.Current = v_.TopIndex + v_.CurrentRow - 1;
    saved_row_ = con_.raw_row();
    saved_column_ = con_.CurrentColumn();
    for (;;) {
      DrawLegend();
      DrawLines();
      if (KeyLoop()) break;
    }
    con_.Locate(25, 1);
    con_.PrintText(std::string(80, ' '));
    con_.Locate(saved_row_, saved_column_, CursorState::kHidden);
  }

 private:
  int TestCount() { return app_.tests.test_count; }

  void PadProfile(size_t length) {
    if (app_.SampleProfile.size() < length) app_.SampleProfile.resize(length, ' ');
  }

  void DrawLegend() {
    static constexpr struct {
      std::string_view text;
      bool key;
    } kPieces[] = {
        {"  + ", true},      {"Positive", false},       {"   - ", true},
        {"Negative", false}, {"   * ", true},           {"Variable(\xF1)", false},
        {"   Spc ", true},   {"Clear", false},          {"    F1 ", true},
        {"Load  ", false},   {" (<Ent>)      ", true},
    };
    con_.Locate(25, 1, CursorState::kHidden);
    for (const auto& piece : kPieces) {
      con_.SetColor(piece.key ? 12 : 11, 1);
      con_.PrintText(piece.text);
    }
  }

  void DrawLine(int row, int test) {
    con_.Locate(v_.RowBase + row, v_.ColBase + 1, CursorState::kHidden);
    DrawTestLine(app_, app_.tests.entries[test]);
  }

  void DrawLines() {
    con_.SetColor(0, 7);
    for (int k = 1; k <= v_.EndIndex - v_.TopIndex; ++k) DrawLine(k, v_.TopIndex + k - 1);
  }

  void NormalLine() {
    con_.SetColor(0, 7);
    DrawLine(v_.CurrentRow, v_.Current);
  }

  // Returns true when the grid is left, false to start it again.
  bool KeyLoop() {
    for (;;) {
      con_.PlayTune("o0 l28 t180 a o4");
      con_.SetColor(11, 10);
      DrawLine(v_.CurrentRow, v_.Current);
      std::string key = con_.WaitKey();
      const bool response = key == "+" || key == "-" || key == "*" || key == " ";
      // Any other key ends the name being typed.
      const bool typing = !response && key.size() == 1 &&
                          typed_.Takes(static_cast<unsigned char>(key[0]), con_.key_source().Now());
      if (!typing) typed_.Clear();
      if (keys::IsExtended(key, keys::kUp)) {
        Up();
      } else if (keys::IsExtended(key, keys::kDown)) {
        Down();
      } else if (response) {
        con_.PlayTune("b");
        char code = key == "+" ? kPositive : key == "-" ? kNegative : key == "*" ? kVariable : ' ';
        Store(v_.Current, code);
        if (code == ' ' && when_cleared_ && app_.SampleProfile.find_first_not_of(' ') == std::string::npos) {
          when_cleared_();
        }
      } else if (key == "\r") {
        if (!PercentageMode(app_)) return true;
        PercentageDialog();
      } else if (key == "\t") {
        NormalLine();
        app_.ModeByte() = 1;
        return true;
      } else if (key == "\x1b") {
        v_.Current = 0;
        return true;
      } else if (keys::IsExtended(key, keys::kF2)) {
        ThresholdDialog();
      } else if (keys::IsExtended(key, keys::kF1)) {
        if (!LoadProtocol()) return false;
      } else if (keys::IsExtended(key, keys::kF3) && !PercentageMode(app_)) {
        ShowAnalysisWindow(app_);
      } else if (PageMove(key)) {
      } else if (typing) {
        JumpToTyped(static_cast<unsigned char>(key[0]));
      } else {
        con_.PlayRefusal(800, 1);
      }
    }
  }

  void Up() {
    NormalLine();
    if (MoveUp(v_)) {
      con_.ScrollRegionDown(kAreaTop, kAreaLeft, kAreaBottom, kAreaRight);
      DrawLines();
    }
  }

  void Down() {
    NormalLine();
    if (v_.CurrentRow < v_.EndIndex - v_.TopIndex) {
      // A catalogue shorter than the window has no tests on its last rows.
      if (v_.Current < TestCount()) {
        ++v_.CurrentRow;
        ++v_.Current;
      }
    } else if (v_.EndIndex <= TestCount()) {
      con_.ScrollRegionUp(kAreaTop, kAreaLeft, kAreaBottom, kAreaRight);
      ++v_.TopIndex;
      ++v_.EndIndex;
      v_.CurrentRow = v_.EndIndex - v_.TopIndex;
      v_.Current = v_.EndIndex - 1;
      DrawLines();
    }
  }

  // PgUp, PgDn, Home, End; false for any other key.
  bool PageMove(const std::string& key) {
    ListView moved = v_;
    bool scrolled = false;
    if (!PageKey(key, moved, TestCount(), &scrolled)) return false;
    NormalLine();
    const int top = v_.TopIndex;
    v_ = moved;
    if (scrolled) DrawScrolledFrom(top);
    return true;
  }

  // The lines after a jump, cell for cell as Up or Down would leave them.
  void DrawScrolledFrom(int top) {
    ScrollAsTheArrows(con_, top, v_.TopIndex, kAreaTop, kAreaLeft, kAreaBottom, kAreaRight);
    DrawLines();
  }

  // The next test whose name begins with the letters typed in the last
  // second; a text no test begins with is refused like any other key.
  void JumpToTyped(unsigned char letter) {
    const std::string& typed = typed_.Add(letter, con_.key_source().Now());
    int found = FindTypedName(typed, v_.Current, TestCount(), [this](int t) {
      return std::string_view(app_.tests.entries[t]).substr(0, kEntryWidth - 1);
    });
    if (found == 0) {
      con_.PlayRefusal(800, 1);
      return;
    }
    NormalLine();
    const int top = v_.TopIndex;
    if (ShowEntry(v_, found, TestCount())) DrawScrolledFrom(top);
  }

  void Store(int test, char code) {
    if (test < 1 || test > TestCount()) return;
    std::string& entry = app_.tests.entries[test];
    entry = PaddedEntry(entry);
    entry[kEntryWidth - 1] = code;
    const size_t at = TestIndex(test, TestCount());
    PadProfile(at + 1);
    app_.SampleProfile[at] = code;
  }

  void PercentageDialog() {
    std::string answer;
    do {
      con_.DrawWindow(9, 27, 10, 2, 6, 1);
      con_.Locate(10, 28);
      con_.SetColor(0);
      con_.PrintText("+ Reaction%");
      int row = 11, column = 28;
      EditField(con_, answer, row, column, 5);
    } while (PercentageRefused(answer));
    con_.DrawWindow(9, 27, 10, 2, 6, 0);
    if (answer == "\x1b") return;
    // Halves go to the even code.
    double code = std::nearbyint(NumericValue(answer) + 100);
    Store(v_.Current, static_cast<char>(static_cast<int>(code)));
  }

  void ThresholdDialog() {
    con_.DrawWindow(10, 2, 9, 4, 0, 1);
    con_.SetColor(9);
    con_.Locate(11, 3);
    con_.PrintText("% positive ");
    con_.Locate(12, 3);
    con_.PrintText("limited :");
    std::string answer;
    int row = 13, column = 3;
    EditField(con_, answer, row, column, 5);
    double value = NumericValue(answer);
    // A threshold that could not be written is not shown as the one in use.
    int journal = 0;
    if (value > 0 && value < 100 && WriteThreshold(app_, value, &journal)) {
      WriteThresholdTitle(app_, kChangedThresholdLabel, value);
      TellJournalFailure(app_, journal);
    } else {
      con_.PlayRefusal(1000, 1);
    }
    con_.DrawWindow(10, 2, 9, 4, 0, 0);
  }

  // Returns false after Esc at the prompt (the grid starts again).
  bool LoadProtocol() {
    for (;;) {
      con_.SetColor(1);
      std::string answer = AskProtocolNumber(app_);
      if (answer == "\x1b") return false;
      ProtocolAnswer protocol = ReadProtocolAnswer(answer);
      // Names given with "@:" are for saving only.
      if (protocol.kind != ProtocolAnswer::kFile || protocol.named) continue;
      if (LoadProtocolFile(app_, protocol.file_name)) break;
    }
    con_.Locate(25, 1);
    con_.PrintText(std::string(79, ' '));
    DrawLines();
    return true;
  }

  App& app_;
  Console& con_;
  ListView& v_;
  const std::function<void()>& when_cleared_;
  int saved_row_ = 1, saved_column_ = 1;
  TypedPrefix typed_;
};

}  // namespace

void EditProfileGrid(App& app, ListView& view, const std::function<void()>& when_cleared) {
  ProfileGrid(app, view, when_cleared).Run();
}

void DrawTestLine(App& app, const std::string& entry) {
  Console& con = app.con;
  std::string e = PaddedEntry(entry);
  auto code = static_cast<unsigned char>(e[kEntryWidth - 1]);
  con.PrintText(std::string_view(e).substr(0, kEntryWidth - 1));
  con.PrintText(std::string(1, SymbolOf(code)));
  if (!PercentageMode(app)) return;
  int row = con.raw_row(), column = con.CurrentColumn();
  con.Locate(3, 70);
  con.SetColor(0, 7);
  if (code == ' ') {
    con.PrintText("    ");
  } else {
    con.PrintText(FormatNumber(code - 100) + "  ");
  }
  con.Locate(row, column);
}

}  // namespace vemko
