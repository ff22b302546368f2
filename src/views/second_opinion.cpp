// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/second_opinion.h"

#include <algorithm>
#include <cmath>

#include "app/screen_identification.h"
#include "engine/taxon_names.h"
#include "system/number_format.h"
#include "views/analysis_window.h"

namespace vemko {
namespace {

// The candidate list's key hint's colours: the key red, the rest black, on grey.
constexpr uint8_t kKeyAttr = 0x74, kTextAttr = 0x70;
// Show searches this text for F3 to place the red cells, so the key must stay in it.
constexpr std::string_view kHead = "Second opinion (F3): ";

// Cut, not rounded: a score below 1 never shows as 100.00.
std::string Percent(double fraction) { return FormatFixed(std::floor(fraction * 1e4 + 1e-6) / 100, 2) + " %"; }

// The answer's names, each cut to at most `cut` characters.
std::vector<std::string> Names(const LabAnswer& a, bool initials, size_t cut) {
  std::vector<std::string> names;
  for (const std::string& n : a.names) {
    // A genus answer keeps its name whole even when initials are asked for, as the genus is the
    // answer itself.
    std::string name = initials && a.level != AnswerLevel::kGenus ? WithGenusInitial(n) : n;
    if (name.size() > cut) name.resize(cut);
    names.push_back(std::move(name));
  }
  return names;
}

// Needs at least one name in the answer, and two for kEither; SecondOpinionText turns away an
// answer without names before it calls this.
std::string Line(const LabAnswer& a, bool atypical, ListHead head, bool initials,
                 bool short_note, size_t cut) {
  const std::vector<std::string> names = Names(a, initials, cut);
  std::string text(kHead);
  if (a.level == AnswerLevel::kNone) {
    // The closest two; their W are in F3.
    text += "Not identified: " + names[0];
    if (names.size() > 1) text += " or " + names[1];
  } else {
    switch (a.level) {
      case AnswerLevel::kSpeciesGroup: text += names[0] + " group"; break;
      case AnswerLevel::kGenus: text += "genus " + names[0]; break;
      case AnswerLevel::kEither: text += names[0] + " or " + names[1]; break;
      default: text += names[0]; break;
    }
    // A score of 0.99996 becomes floor(9999.6) / 100 and shows as 99.99.
    text += " " + Percent(a.score) + " " + std::string(BandText(a.band));
  }
  if (head == ListHead::kOther) text += short_note ? ", not 1st in list" : ", not first in the list";
  if (atypical) text += ", atypical";
  return text;
}

}  // namespace

std::string AnswerWords(const LabAnswer& a, bool initials) {
  // With npos as the cut the names stay whole. For kNone none of them is read, so that answer may
  // come without names.
  const std::vector<std::string> names = Names(a, initials, std::string::npos);
  switch (a.level) {
    case AnswerLevel::kSpecies: return names[0];
    case AnswerLevel::kSpeciesGroup: return names[0] + " group";
    case AnswerLevel::kGenus: return "genus " + names[0];
    case AnswerLevel::kEither: return names[0] + " or " + names[1];
    case AnswerLevel::kNone: break;
  }
  return "not identified";
}

std::string SecondOpinionText(const LabAnswer& a, bool atypical, ListHead head,
                              size_t width) {
  if (a.band == Verdict::kNoTests || a.names.empty()) return {};
  size_t longest = 0;
  for (const std::string& n : a.names) longest = std::max(longest, n.size());
  // Step 0 tries the full text, step 1 the genus initials, step 2 the short note as well; the
  // first that fits is taken.
  for (int step = 0; step < 3; ++step) {
    std::string text = Line(a, atypical, head, step >= 1, step >= 2, longest);
    if (text.size() <= width) return text;
  }
  // The names cut, the longest first, down to one character.
  for (size_t cut = longest; cut > 1; --cut) {
    // Names of 20 and 12 characters are tried at 19 first, and the shorter one loses nothing until
    // the cut reaches 11. The longest is measured before the initials go in, so the first cuts may
    // change nothing.
    std::string text = Line(a, atypical, head, true, true, cut - 1);
    if (text.size() <= width) return text;
  }
  // The fixed words alone can be wider than the row, so the end is cut off here.
  return Line(a, atypical, head, true, true, 1).substr(0, width);
}

// The old line goes first, so that under_ takes the screen's own cells and not those of an earlier
// line. Each early return then leaves the row without a line.
void SecondOpinionRow::Show(App& app, int first_record) {
  Hide(app.con);
  // The held identification itself: the row reads a few of its entries.
  const ScreenIdentification& held = IdentifySample(app, LastThreshold());
  const LabAnswer& answer = held.result.answer;
  if (answer.names.empty()) return;
  ListHead head = ListHead::kNoList;
  if (first_record != 0) {
    head = ListHead::kOther;
    // Members are indexes into the engine's entries, so each is turned into its record number
    // before it is compared.
    for (size_t m : answer.members) {
      if (held.db->engine[m].record == first_record) head = ListHead::kInAnswer;
    }
  }
  const std::string text = SecondOpinionText(answer, held.result.analysis.atypical, head);
  Screen& screen = app.con.screen();
  if (text.empty() || screen.rows() < kSecondOpinionRow) return;
  Cell* row = &screen.at(kSecondOpinionRow, 1);
  under_.assign(row, row + Screen::kColumns);
  // F3 stands at offset 16 of the head, so cells 16 and 17 are red. Blanks fill the row after the
  // text.
  const size_t key = kHead.find("F3");
  for (size_t c = 0; c < Screen::kColumns; ++c) {
    const char ch = c < text.size() ? text[c] : ' ';
    row[c] = Cell{static_cast<uint8_t>(ch), c >= key && c < key + 2 ? kKeyAttr : kTextAttr};
  }
}

// An empty under_ means that no line is shown, so a second call changes nothing.
void SecondOpinionRow::Hide(Console& con) {
  if (under_.empty()) return;
  std::copy(under_.begin(), under_.end(), &con.screen().at(kSecondOpinionRow, 1));
  under_.clear();
}

}  // namespace vemko
