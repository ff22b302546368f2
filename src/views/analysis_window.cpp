// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/analysis_window.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/screen_identification.h"
#include "console/console.h"
#include "database/database_files.h"
#include "engine/analysis.h"
#include "views/analysis_record.h"
#include "views/answer_wording.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// The window: frame rows 2-22 and its shadow on row 23 (a shadow on row 24
// would scroll the screen), text in columns 5-74. One that needs more rows
// takes rows 2-24, frame and all, without a shadow: on a terminal of 24
// rows, where row 25 holds the grid's legend, row 1 is the one left out.
constexpr int kTop = 2, kLeft = 3, kWidth = 70, kHeight = 19;
constexpr int kTallTop = 2, kTallHeight = 21;
constexpr int kTextColumn = 5, kTextWidth = 70;
constexpr int kFrameColour = 1, kTextColour = 0, kTitleColour = 4, kHeadColour = 1, kGoodColour = 2;
constexpr size_t kMostBacteria = 7;
constexpr int kNameWidth = 34;
constexpr int kTestNameWidth = 19;
// Text rows from the top: the title, the bacteria's heading, the bacteria,
// Wb, the answer and what it rests on, the next tests; from the bottom: a
// status, then what the best rests on in two rows.
constexpr int kBottomRows = 3;

std::string RightAligned(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Fitted(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The percentage of positive strains for a test, or "-" when unknown.
std::string Percentage(std::string_view profile, int test) {
  int code = TestCode(profile, test);
  // Codes 100 to 200 stand for 0 to 100 percent, so 137 gives "37%". Anything else, a blank
  // included, has no percentage.
  if (code < 100 || code > 200) return "-";
  return std::to_string(code - 100) + "%";
}

// Splits "Rests on: a; b; c" over at most `rows` rows of `width`.
std::vector<std::string> Wrapped(const std::string& head, const std::vector<std::string>& items,
                                 size_t width, size_t rows) {
  std::vector<std::string> lines{head};
  for (size_t i = 0; i < items.size(); ++i) {
    // Test names hold commas ("Lactose, acid"): the items are kept apart by ";".
    std::string item = items[i] + (i + 1 < items.size() ? ";" : "");
    // The 1 is the blank put before each item.
    if (lines.back().size() + 1 + item.size() > width) {
      if (lines.size() == rows) {
        std::string& last = lines.back();
        // The last row gives up its end to make room for the four characters of " ...": at width
        // 70 at most 66 are kept. The remaining items are dropped.
        last = last.substr(0, std::min(last.size(), width - 4)) + " ...";
        return lines;
      }
      // Later rows are indented by the length of the head, so that the items line up below each
      // other.
      lines.push_back(std::string(head.size(), ' '));
    }
    lines.back() += " " + item;
  }
  return lines;
}

// One line of the window: its colour and text.
struct TextLine {
  int colour;
  std::string text;
};

void AddWrapped(std::vector<TextLine>& lines, int colour, const std::string& text) {
  for (std::string& l : WrapWords(text, kTextWidth)) lines.push_back({colour, std::move(l)});
}

class AnalysisWindow {
 public:
  explicit AnalysisWindow(App& app) : app_(app), con_(app.con) {}

  void Show() {
    const Screen saved = con_.screen();
    const int row = con_.raw_row(), column = con_.CurrentColumn();
    const bool visible = con_.cursor_visible();
    const int fg = con_.foreground(), bg = con_.background();

    sample_ = AnalyseSample(app_, SIZE_MAX);
    std::vector<TextLine> top = TopLines();
    const int wanted = 1 + static_cast<int>(top.size()) + kBottomRows;
    if (wanted > kHeight) {
      top_ = kTallTop;
      height_ = kTallHeight;
      DrawTallFrame();
    } else {
      con_.DrawWindow(kTop, kLeft, kWidth, kHeight, kFrameColour, 1);
    }
    Line(1, kTitleColour, "Probabilistic identification (Willcox), beside the similarity");
    int r = 2;
    for (const TextLine& l : top) {
      if (r > height_ - kBottomRows) break;
      Line(r++, l.colour, l.text);
    }
    RestsOn();
    KeyRow();
    // P prints the record, S saves it; the window stays. Any other key closes it.
    for (;;) {
      const std::string key = con_.WaitKey();
      RecordNote note;
      if (key == "p" || key == "P") {
        note = PrintWindowRecord(app_, [this](std::string_view text) {
          Status(kTextColour, text);
          con_.Flush();
        });
      } else if (key == "s" || key == "S") {
        note = SaveWindowRecord(app_);
      } else {
        break;
      }
      Status(note.done ? 2 : 4, note.text);
    }

    con_.screen() = saved;
    con_.Locate(row, column, visible ? CursorState::kBlock : CursorState::kHidden);
    con_.SetColor(fg, bg);
  }

 private:
  // Row r of the text area, from 1.
  void Line(int r, int colour, std::string_view text) {
    con_.Locate(top_ + r, kTextColumn, CursorState::kHidden);
    con_.SetColor(colour, 7);
    con_.PrintText(Fitted(text, kTextWidth));
  }

  // Rows 2-24 framed as DrawWindow frames, without the shadow that would
  // fall past them.
  void DrawTallFrame() {
    con_.SetColor(kFrameColour, 7);
    con_.Locate(top_, kLeft);
    con_.PrintText("\xC9" + std::string(kWidth + 2, '\xCD') + "\xBB");
    for (int i = 1; i <= height_; ++i) {
      con_.Locate(top_ + i, kLeft);
      con_.PrintText("\xBA" + std::string(kWidth + 2, ' ') + "\xBA");
    }
    con_.Locate(top_ + height_ + 1, kLeft);
    con_.PrintText("\xC8" + std::string(kWidth + 2, '\xCD') + "\xBC");
  }

  // The keys, on the frame's bottom row: each key in the title's colour,
  // its meaning in the frame's.
  void KeyRow() {
    static constexpr struct {
      std::string_view text;
      bool key;
    } kPieces[] = {{" P", true}, {" print  ", false}, {"S", true}, {" save  ", false},
                   {"any other key", true}, {" back ", false}};
    con_.Locate(top_ + height_ + 1, kTextColumn, CursorState::kHidden);
    for (const auto& piece : kPieces) {
      con_.SetColor(piece.key ? kTitleColour : kFrameColour, 7);
      con_.PrintText(piece.text);
    }
  }

  // What a key of the window did (printed, saved, or why not), on the row
  // above the rests-on lines.
  void Status(int colour, std::string_view text) { Line(height_ - 2, colour, text); }

  // The lines under the title, bacteria to next tests; as many bacteria
  // as leave room for the rest.
  std::vector<TextLine> TopLines() {
    const std::vector<BacteriumEntry>& bacteria = sample_.bacteria;
    const Analysis& a = sample_.analysis;
    std::vector<TextLine> lines;
    if (bacteria.empty()) {
      lines.push_back({kTextColour, ""});
      lines.push_back({kTextColour, "The database holds no bacteria: nothing to compare with."});
      return lines;
    }
    if (a.used_tests == 0 || a.ranked.empty()) {
      lines.push_back({kTextColour, ""});
      lines.push_back({kTextColour, std::string(VerdictText(Verdict::kNoTests)) + "."});
      lines.push_back({kTextColour, "Enter + or - for the tests done on the sample, then press F3 again."});
      return lines;
    }
    std::vector<TextLine> rest;
    // Wb of the best, under the W column.
    const Score& best = a.ranked.front();
    rest.push_back({kHeadColour, Fitted("    Wb, with an average bacterium:", 4 + kNameWidth) + " " +
                                     RightAligned(FormatFixed(best.Wb * 100, 2), 7)});
    std::vector<double> w(bacteria.size(), 0.0);
    for (const Score& s : a.ranked) w[s.index] = s.W;
    const AnswerWording words = WordAnswer(sample_.answer, bacteria, w, a.atypical,
                                           [this](int t) { return TestName(app_.tests.entries.get(t)); });
    for (size_t k = 0; k < words.sentences.size(); ++k) {
      const bool answer = k == 0;
      AddWrapped(rest, answer ? (words.accepted ? kGoodColour : 4) : kTextColour, words.sentences[k]);
    }
    NextTests(rest);

    const size_t room = static_cast<size_t>(std::max(0, kTallHeight - kBottomRows - 2 - static_cast<int>(rest.size())));
    const size_t shown = std::min({kMostBacteria, a.ranked.size(), std::max<size_t>(room, 1)});
    lines.push_back({kHeadColour, "    Bacterium                            W %      d      z   n"});
    for (size_t k = 0; k < shown; ++k) {
      const Score& s = a.ranked[k];
      // A bacterium with no test in common has no share to show.
      std::string text = RightAligned(std::to_string(k + 1), 2) + ". " + Fitted(TrimBlanks(bacteria[s.index].name), kNameWidth) +
                         " " + RightAligned(s.n > 0 ? FormatFixed(s.W * 100, 2) : "-", 7) + " " +
                         RightAligned(s.n > 0 ? FormatFixed(s.d, 3) : "-", 6) + " " +
                         RightAligned(s.n > 0 ? FormatFixed(s.z, 2) : "-", 6) + " " +
                         RightAligned(std::to_string(s.n), 3);
      lines.push_back({kTextColour, text});
    }
    for (TextLine& l : rest) lines.push_back(std::move(l));
    return lines;
  }

  // Each test worth doing next, its gain, and the two bacteria it parts:
  // the best and, of the others, the one whose difference from it weighs
  // most (W times the difference of their percentages, a blank at 50 as
  // the analysis scores it; shown "-").
  void NextTests(std::vector<TextLine>& lines) {
    const Analysis& a = sample_.analysis;
    const std::vector<BacteriumEntry>& bacteria = sample_.bacteria;
    if (a.next_tests.empty()) {
      lines.push_back({kHeadColour, "Next tests: " + std::string(kNoNextTestText) + "."});
      return;
    }
    lines.push_back({kHeadColour, Fitted("Next tests", kTestNameWidth) + "    gain   parts"});
    auto percent = [&](size_t k, int test) {
      const int code = TestCode(bacteria[a.ranked[k].index].profile, test);
      return code < 100 || code > 200 ? 50 : code - 100;
    };
    for (const NextTest& t : a.next_tests) {
      std::string text = Fitted(TestName(app_.tests.entries.get(t.test)), kTestNameWidth) + " " +
                         RightAligned(FormatFixed(t.gain, 3), 7);
      size_t other = SIZE_MAX;
      double weight = 0;
      for (size_t k = 1; k < a.ranked.size(); ++k) {
        const double wk = a.ranked[k].W * std::abs(percent(k, t.test) - percent(0, t.test));
        if (wk > weight) {
          weight = wk;
          other = k;
        }
      }
      for (size_t k : {size_t{0}, other}) {
        if (k == SIZE_MAX) continue;
        text += "  " + RightAligned(std::to_string(k + 1) + ".", 4) +
                RightAligned(Percentage(bacteria[a.ranked[k].index].profile, t.test), 5);
      }
      lines.push_back({kTextColour, text});
    }
  }

  void RestsOn() {
    const Analysis& a = sample_.analysis;
    if (sample_.bacteria.empty() || a.used_tests == 0 || a.ranked.empty()) return;
    std::vector<std::string> flips;
    for (int t : a.rests_on) flips.push_back(TestName(app_.tests.entries.get(t)));
    std::vector<std::string> rests =
        flips.empty() ? std::vector<std::string>{"Rests on: no single result changes the answer"}
                      : Wrapped("Rests on:", flips, kTextWidth, 2);
    for (size_t i = 0; i < rests.size(); ++i) Line(height_ - 1 + static_cast<int>(i), kTextColour, rests[i]);
  }

  App& app_;
  Console& con_;
  SampleAnalysis sample_;
  int top_ = kTop, height_ = kHeight;
};

}  // namespace

SampleAnalysis AnalyseSample(App& app, size_t top_k) {
  SampleAnalysis out;
  const ScreenIdentification& held = IdentifySample(app, LastThreshold());
  // The entries view texts of their own here, laid out as the engine
  // reads them.
  const std::vector<BacteriumEntry>& engine = held.db->engine;
  out.names.reserve(engine.size());
  out.remapped.reserve(engine.size());
  for (const BacteriumEntry& b : engine) {
    const std::string& name = out.names.emplace_back(b.name);
    const std::string& profile = out.remapped.emplace_back(b.profile);
    out.bacteria.push_back({b.record, name, profile});
  }
  out.analysis = held.result.analysis;
  if (out.analysis.ranked.size() > top_k) out.analysis.ranked.resize(top_k);
  out.answer = held.result.answer;
  return out;
}

void ShowAnalysisWindow(App& app) { AnalysisWindow(app).Show(); }

}  // namespace vemko
