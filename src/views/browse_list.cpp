// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/browse_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/outside_commands.h"
#include "console/console.h"
#include "system/files.h"
#include "views/analysis_window.h"
#include "views/quick_moves.h"

namespace vemko {
namespace {

constexpr int kResultMode = 5;
constexpr int kFrameRow = 3, kFrameColumn = 16, kFrameWidth = 35, kFrameHeight = 18;
// The list area, zero-based, for the scrolling calls.
constexpr int kAreaTop = 3, kAreaLeft = 16, kAreaBottom = 20, kAreaRight = 52;
constexpr int kMaxRows = 18;
// The keys of the candidate list, on the status line while it has them:
// key names in red, the rest in black, on light grey.
constexpr int kHintRow = 25, kHintColumn = 3;
constexpr struct {
  const char* text;
  bool key;
} kHint[] = {
    {"F1", true},  {" report, ", false},       {"Del", true}, {" remove, ", false},
    {"Enter", true}, {" encyclopedia, ", false}, {"F3", true}, {" analysis, ", false},
    {"Tab", true}, {" grid", false},
};
// Where the candidates are more than the window shows, the paging keys in
// the room left on the row (Home and End do not fit beside them).
constexpr struct {
  const char* text;
  bool key;
} kPagingHint[] = {{", ", false}, {"PgUp", true}, {" ", false}, {"PgDn", true}};
// Said where a line has the mark, when it fits.
constexpr struct {
  const char* text;
  bool key;
} kFewTestsHint[] = {{", ", false}, {"~", true}, {" few tests", false}};
constexpr uint8_t kHintKeyAttr = 0x74, kHintTextAttr = 0x70;

class ListBrowser {
 public:
  ListBrowser(App& app, ListView& view, int& bound, int* candidate_count, ReportWriter write_report)
      : app_(app),
        con_(app.con),
        v_(view),
        bound_(bound),
        candidate_count_(candidate_count),
        write_report_(write_report) {}

  void Run() {
    start_index_ = v_.TopIndex;
    if (v_.Current == 0) v_.Current = v_.CurrentRow;
    DrawRows();
    if (v_.Current == -1) return;
    if (ResultMode()) ShowHint();
    for (;;) {
      con_.PlayTune("o0 l28 t180 a o4");
      if (HasEntries()) WriteCurrent(0, 10);
      std::string key = con_.WaitKey();
      // Any other key ends the name being typed.
      const bool typing = !ResultMode() && key.size() == 1 &&
                          typed_.Takes(static_cast<unsigned char>(key[0]), con_.key_source().Now());
      if (!typing) typed_.Clear();
      if (keys::IsExtended(key, keys::kUp)) {
        Up();
      } else if (keys::IsExtended(key, keys::kDown)) {
        Down();
      } else if (key == "\x1b" || key == "\t") {
        if (HasEntries()) WriteCurrent(0, 7);
        v_.Current = 0;
        app_.ModeByte() = 0;
        HideHint();
        return;
      } else if (key == "\r") {
        if (!HasEntries()) {
          con_.PlayRefusal(800, 1);
          continue;
        }
        con_.PlayTune("b");
        app_.ModeByte() = 0;
        HideHint();
        return;
      } else if (keys::IsExtended(key, keys::kF1)) {
        if (!ResultMode()) continue;
        if (!HasEntries()) {
          con_.PlayRefusal(800, 1);
        } else if (write_report_ != nullptr) {
          HandOffReport();
        }
      } else if (keys::IsExtended(key, keys::kF3) && ResultMode()) {
        ShowAnalysisWindow(app_);
      } else if (keys::IsExtended(key, keys::kDel)) {
        if (ResultMode() && HasEntries()) {
          RemoveCurrent();
        } else {
          con_.PlayRefusal(800, 1);
        }
      } else if (IsPageKey(key)) {
        PageMove(key);
      } else if (typing) {
        JumpToTyped(static_cast<unsigned char>(key[0]));
      } else {
        con_.PlayRefusal(800, 1);
      }
    }
  }

 private:
  bool ResultMode() { return app_.ModeByte() == kResultMode; }
  // The last entry of the list: the candidates end one below the bound.
  int LastEntry() { return ResultMode() ? bound_ - 1 : bound_; }
  bool HasEntries() { return LastEntry() >= 1 && v_.Current >= 1 && v_.Current <= LastEntry(); }
  // Both forms stop the scrolling once the last entry is on screen: for 29 entries the bound is 30
  // or 29, and either way EndIndex has to reach 30.
  bool EndShown() { return ResultMode() ? v_.EndIndex >= bound_ : v_.EndIndex > bound_; }

  // Written into the cells, so that the cursor and the colours stay as
  // the browser's steps leave them.
  void ShowHint() {
    Screen& screen = con_.screen();
    under_hint_.assign(&screen.at(kHintRow, 1), &screen.at(kHintRow, 1) + Screen::kColumns);
    int column = kHintColumn;
    auto write = [&](const char* text, bool key) {
      for (const char* p = text; *p && column <= Screen::kColumns; ++p)
        screen.at(kHintRow, column++) = Cell{static_cast<uint8_t>(*p), key ? kHintKeyAttr : kHintTextAttr};
    };
    for (const auto& piece : kHint) write(piece.text, piece.key);
    if (LastEntry() > kMaxRows)
      for (const auto& piece : kPagingHint) write(piece.text, piece.key);
    bool marked = false;
    for (int k = 1; k <= LastEntry(); ++k) marked = marked || app_.table.FewTests(static_cast<size_t>(k));
    size_t hint = 0;
    for (const auto& piece : kFewTestsHint) hint += std::string_view(piece.text).size();
    if (marked && column + static_cast<int>(hint) - 1 <= Screen::kColumns)
      for (const auto& piece : kFewTestsHint) write(piece.text, piece.key);
  }

  void HideHint() {
    // Nothing saved means no hint was drawn, as in the modes without one, so every way out may
    // call this.
    if (under_hint_.empty()) return;
    std::copy(under_hint_.begin(), under_hint_.end(), &con_.screen().at(kHintRow, 1));
    under_hint_.clear();
  }

  void DrawRows() {
    for (int r = 1; r <= v_.EndIndex - v_.TopIndex; ++r) {
      con_.Locate(v_.RowBase + r, v_.ColBase + 1, CursorState::kHidden);
      con_.SetColor(10, 7);
      con_.PrintText(RowText(v_.TopIndex + r - 1), true);
    }
  }

  void WriteCurrent(int foreground, int background) {
    con_.Locate(v_.RowBase + v_.CurrentRow, v_.ColBase + 1, CursorState::kHidden);
    con_.SetColor(foreground, background);
    con_.PrintText(RowText(v_.Current));
  }

  // An entry as its row shows it: nothing is drawn past the row, onto the
  // frame (a candidate line with a negative similarity is wider).
  // A candidate that rests on fewer than half of the tests entered has the
  // mark in the blank after its percentage.
  std::string RowText(int k) {
    std::string text = app_.table.names[k].substr(0, kListWidth);
    if (ResultMode() && app_.table.FewTests(static_cast<size_t>(k))) {
      const size_t at = text.find('%');
      if (at != std::string::npos && at + 1 < text.size() && text[at + 1] == ' ') text[at + 1] = kFewTestsMark;
    }
    return text;
  }

  void Up() {
    // The highlight is taken off before anything moves; otherwise scrolling would carry the
    // coloured row along.
    if (HasEntries()) WriteCurrent(10, 7);
    if (MoveUp(v_)) {
      con_.ScrollRegionDown(kAreaTop, kAreaLeft, kAreaBottom, kAreaRight);
      DrawRows();
    }
  }

  void Down() {
    if (HasEntries()) WriteCurrent(10, 7);
    if (v_.CurrentRow + 1 <= v_.EndIndex - v_.TopIndex) {
      // Rows below the last entry of a short list are not entries.
      if (v_.Current + 1 <= LastEntry()) {
        ++v_.CurrentRow;
        ++v_.Current;
      }
    } else if (!EndShown()) {
      // From entries 1 to 18 with the highlight on row 18, TopIndex becomes 2 and EndIndex 20; the
      // row stays 18 and Current becomes 2 - 1 + 18 = 19.
      con_.ScrollRegionUp(kAreaTop, kAreaLeft, kAreaBottom, kAreaRight);
      ++v_.TopIndex;
      ++v_.EndIndex;
      v_.CurrentRow = v_.EndIndex - v_.TopIndex;
      v_.Current = v_.TopIndex - 1 + v_.CurrentRow;
      DrawRows();
    }
  }

  // PgUp, PgDn, Home, End: nothing moves in an empty list.
  void PageMove(const std::string& key) {
    if (!HasEntries()) return;
    WriteCurrent(10, 7);
    const int top = v_.TopIndex;
    bool scrolled = false;
    PageKey(key, v_, LastEntry(), &scrolled);
    if (scrolled) DrawScrolledFrom(top);
  }

  // The rows after a jump, cell for cell as Up or Down would leave them:
  // a row shorter than the window keeps what lay beyond it.
  void DrawScrolledFrom(int top) {
    ScrollAsTheArrows(con_, top, v_.TopIndex, kAreaTop, kAreaLeft, kAreaBottom, kAreaRight);
    DrawRows();
  }

  // The next name that begins with the letters typed in the last second; a
  // text no name begins with is refused like any other key.
  void JumpToTyped(unsigned char letter) {
    const std::string& typed = typed_.Add(letter, con_.key_source().Now());
    int found = HasEntries() ? FindTypedName(typed, v_.Current, LastEntry(), [this](int k) {
      return std::string_view(app_.table.names[k]);
    })
                             : 0;
    if (found == 0) {
      con_.PlayRefusal(800, 1);
      return;
    }
    WriteCurrent(10, 7);
    const int top = v_.TopIndex;
    if (ShowEntry(v_, found, LastEntry())) DrawScrolledFrom(top);
  }

  void HandOffReport() {
    app_.errors.Expect();
    if (int err = RemoveDataFile("sil.sil"); err != 0) app_.errors.Handle(err);
    app_.errors.Succeeded();
    con_.SaveScreen();
    con_.SetColor(7, 0);
    con_.ClearScreen();
    // A report cut short is not shown as if whole.
    if (write_report_(app_, bound_, v_.Current)) RunCommand(app_, "okuma sil.sil");
    con_.SetScrollArea(1, 25);
    con_.RestoreScreen();
  }

  // Drops the highlighted candidate; the later ones, with their record
  // numbers, move up one slot.
  void RemoveCurrent() {
    BacteriumTable& table = app_.table;
    for (int e = v_.Current; e <= bound_ - 1; ++e) {
      table.names[e] = table.names[e + 1];
      table.SetRecord(e, table.RecordOf(e + 1));
      if (static_cast<size_t>(e) + 1 < table.few_tests.size()) table.few_tests[e] = table.few_tests[e + 1];
    }
    if (candidate_count_ != nullptr) --*candidate_count_;
    --bound_;
    v_.EndIndex = std::min(kMaxRows + 1, bound_);
    v_.TopIndex = start_index_;
    v_.CurrentRow = 1;
    v_.Current = 1;
    con_.DrawWindow(kFrameRow, kFrameColumn, kFrameWidth, kFrameHeight, 0, 1);
    DrawRows();
  }

  App& app_;
  Console& con_;
  ListView& v_;
  int& bound_;
  int* candidate_count_;
  ReportWriter write_report_;
  int start_index_ = 1;
  std::vector<Cell> under_hint_;
  TypedPrefix typed_;
};

}  // namespace

void BrowseList(App& app, ListView& view, int& ListBound, int* candidate_count, ReportWriter write_report) {
  ListBrowser(app, view, ListBound, candidate_count, write_report).Run();
}

}  // namespace vemko
