#include "views/analysis_window.h"

#include <algorithm>
#include <string_view>

#include "app/screen_identification.h"
#include "console/console.h"
#include "database/database_files.h"
#include "engine/analysis.h"
#include "views/analysis_record.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// The window: frame rows 2-22 and its shadow on row 23 (a shadow on row 24
// would scroll the screen), text in columns 5-74.
constexpr int kTop = 2, kLeft = 3, kWidth = 70, kHeight = 19;
constexpr int kTextColumn = 5, kTextWidth = 70;
constexpr int kFrameColour = 1, kTextColour = 0, kTitleColour = 4, kHeadColour = 1;
constexpr int kMostBacteria = 7;
constexpr int kNameWidth = 34;
constexpr int kTestNameWidth = 19;
// Text rows: the bacteria 3-9, Wb 10, the verdict 11 and the background's
// line 12, the next tests 13-16, a status 17, what the answer rests on 18-19.
constexpr int kWbRow = 10, kVerdictRow = 11, kLoweredRow = 12, kStatusRow = 17;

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
    if (lines.back().size() + 1 + item.size() > width) {
      if (lines.size() == rows) {
        std::string& last = lines.back();
        last = last.substr(0, std::min(last.size(), width - 4)) + " ...";
        return lines;
      }
      lines.push_back(std::string(head.size(), ' '));
    }
    lines.back() += " " + item;
  }
  return lines;
}

class AnalysisWindow {
 public:
  explicit AnalysisWindow(App& app) : app_(app), con_(app.con) {}

  void Show() {
    const Screen saved = con_.screen();
    const int row = con_.raw_row(), column = con_.CurrentColumn();
    const bool visible = con_.cursor_visible();
    const int fg = con_.foreground(), bg = con_.background();

    con_.DrawWindow(kTop, kLeft, kWidth, kHeight, kFrameColour, 1);
    Line(1, kTitleColour, "Probabilistic identification (Willcox), beside the similarity");
    Fill();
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
  // Row r of the text area, 1-19.
  void Line(int r, int colour, std::string_view text) {
    con_.Locate(kTop + r, kTextColumn, CursorState::kHidden);
    con_.SetColor(colour, 7);
    con_.PrintText(Fitted(text, kTextWidth));
  }

  // The keys, on the frame's bottom row: each key in the title's colour,
  // its meaning in the frame's.
  void KeyRow() {
    static constexpr struct {
      std::string_view text;
      bool key;
    } kPieces[] = {{" P", true}, {" print  ", false}, {"S", true}, {" save  ", false},
                   {"any other key", true}, {" back ", false}};
    con_.Locate(kTop + kHeight + 1, kTextColumn, CursorState::kHidden);
    for (const auto& piece : kPieces) {
      con_.SetColor(piece.key ? kTitleColour : kFrameColour, 7);
      con_.PrintText(piece.text);
    }
  }

  // What a key of the window did (printed, saved, or why not), on the row
  // between the next tests and the rests-on lines.
  void Status(int colour, std::string_view text) { Line(kStatusRow, colour, text); }

  void Fill() {
    sample_ = AnalyseSample(app_, kMostBacteria);
    const std::vector<BacteriumEntry>& bacteria = sample_.bacteria;
    const Analysis& a = sample_.analysis;
    if (bacteria.empty()) {
      Line(3, kTextColour, "The database holds no bacteria: nothing to compare with.");
      return;
    }
    if (a.used_tests == 0 || a.ranked.empty()) {
      Line(3, kTextColour, std::string(VerdictText(Verdict::kNoTests)) + ".");
      Line(4, kTextColour, "Enter + or - for the tests done on the sample, then press F3 again.");
      return;
    }
    Line(2, kHeadColour, "    Bacterium                            W %      d      z   n");
    int r = 3;
    for (size_t k = 0; k < a.ranked.size(); ++k, ++r) {
      const Score& s = a.ranked[k];
      const BacteriumEntry& b = bacteria[s.index];
      std::string text = RightAligned(std::to_string(k + 1), 2) + ". " +
                         Fitted(TrimBlanks(b.name), kNameWidth) + " " +
                         RightAligned(FormatFixed(s.W * 100, 2), 7) + " " +
                         RightAligned(s.n > 0 ? FormatFixed(s.d, 3) : "-", 6) + " " +
                         RightAligned(s.n > 0 ? FormatFixed(s.z, 2) : "-", 6) + " " +
                         RightAligned(std::to_string(s.n), 3);
      Line(r, kTextColour, text);
    }
    // Wb of the best, under the W column.
    const Score& best = a.ranked.front();
    Line(kWbRow, kHeadColour,
         Fitted("    Wb, with an average bacterium:", 4 + kNameWidth) + " " + RightAligned(FormatFixed(best.Wb * 100, 2), 7));
    std::string verdict(VerdictText(a.verdict));
    if (a.atypical) verdict += ", " + std::string(kAtypicalText);
    verdict += "  (" + std::to_string(a.used_tests) + (a.used_tests == 1 ? " test used)" : " tests used)");
    Line(kVerdictRow, IsAccepted(a.verdict) ? 2 : 4, verdict);
    if (LoweredByBackground(a)) Line(kLoweredRow, 4, kLoweredText);

    if (a.next_tests.empty()) {
      Line(13, kHeadColour, "Next tests: " + std::string(kNoNextTestText) + ".");
    } else {
      std::string head = Fitted("Next tests", kTestNameWidth) + "    gain";
      size_t shown = std::min<size_t>(3, a.ranked.size());
      for (size_t k = 0; k < shown; ++k) head += RightAligned(std::to_string(k + 1) + ".", 6);
      Line(13, kHeadColour, head);
      int nr = 14;
      for (const NextTest& t : a.next_tests) {
        std::string text = Fitted(TestName(app_.tests.entries.get(t.test)), kTestNameWidth) + " " +
                           RightAligned(FormatFixed(t.gain, 3), 7);
        for (size_t k = 0; k < shown; ++k)
          text += RightAligned(Percentage(bacteria[a.ranked[k].index].profile, t.test), 6);
        Line(nr++, kTextColour, text);
      }
    }

    std::vector<std::string> flips;
    for (int t : a.rests_on) flips.push_back(TestName(app_.tests.entries.get(t)));
    std::vector<std::string> rests =
        flips.empty() ? std::vector<std::string>{"Rests on: no single result changes the answer"}
                      : Wrapped("Rests on:", flips, kTextWidth, 2);
    for (size_t i = 0; i < rests.size(); ++i) Line(18 + static_cast<int>(i), kTextColour, rests[i]);
  }

  App& app_;
  Console& con_;
  SampleAnalysis sample_;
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
