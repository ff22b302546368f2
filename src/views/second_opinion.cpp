#include "views/second_opinion.h"

#include <algorithm>

#include "system/number_format.h"
#include "views/analysis_window.h"

namespace vemko {
namespace {

// The candidate list's key hint's colours: the key red, the rest black, on grey.
constexpr uint8_t kKeyAttr = 0x74, kTextAttr = 0x70;
constexpr std::string_view kHead = "Second opinion (F3): ";

}  // namespace

std::string SecondOpinionText(const Analysis& a, std::string_view best_name, bool first_in_list, size_t width) {
  if (a.verdict == Verdict::kNoTests || a.ranked.empty()) return {};
  std::string tail = " " + FormatFixed(a.ranked.front().W * 100, 2) + " % " + std::string(BandText(a.verdict));
  if (!first_in_list) tail += ", not first in the list";
  if (a.atypical) tail += ", atypical";
  const size_t room = width > kHead.size() + tail.size() ? width - kHead.size() - tail.size() : 0;
  return std::string(kHead) + std::string(best_name.substr(0, room)) + tail;
}

void SecondOpinionRow::Show(App& app, int first_record) {
  Hide(app.con);
  SampleAnalysis s = AnalyseSample(app, 1);
  if (s.analysis.ranked.empty()) return;
  const Score& best = s.analysis.ranked.front();
  const std::string text = SecondOpinionText(s.analysis, TrimBlanks(s.bacteria[best.index].name),
                                             first_record != 0 && first_record == best.record);
  Screen& screen = app.con.screen();
  if (text.empty() || screen.rows() < kSecondOpinionRow) return;
  Cell* row = &screen.at(kSecondOpinionRow, 1);
  under_.assign(row, row + Screen::kColumns);
  const size_t key = kHead.find("F3");
  for (size_t c = 0; c < Screen::kColumns; ++c) {
    const char ch = c < text.size() ? text[c] : ' ';
    row[c] = Cell{static_cast<uint8_t>(ch), c >= key && c < key + 2 ? kKeyAttr : kTextAttr};
  }
}

void SecondOpinionRow::Hide(Console& con) {
  if (under_.empty()) return;
  std::copy(under_.begin(), under_.end(), &con.screen().at(kSecondOpinionRow, 1));
  under_.clear();
}

}  // namespace vemko
