// SPDX-License-Identifier: GPL-3.0-or-later
// The second opinion's line on row 24 of the identification screen: the
// answer a lab can sign (a species, a species group, a genus, either of
// two, or not identified with the closest two), its own score and band,
// after each ranking, so that the similarity list is never the only answer
// shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "console/screen.h"
#include "database/answer.h"
#include "engine/analysis.h"

namespace vemko {

inline constexpr int kSecondOpinionRow = 24;

// What heads the candidate list beside the line.
enum class ListHead { kNoList, kInAnswer, kOther };

// "Second opinion (F3): ANSWER SCORE % BAND", with ", not first in the
// list" (another bacterium heads a list) and ", atypical" as they apply;
// for an answer of no kind "Not identified: " and the closest two. Fitted to
// `width` by shortening, in turn: each genus of a species to its initial,
// the list's note to ", not 1st in list", then the names. Empty with no
// result.
std::string SecondOpinionText(const LabAnswer& answer, bool atypical, ListHead head,
                              size_t width = Screen::kColumns);

// The words of an answer on row 24 and in F3 ("Yersinia enterocolitica
// group", "genus Kluyvera", "Escherichia coli or Enterobacter pulveris").
std::string AnswerWords(const LabAnswer& answer, bool initials = false);

// The line on the screen, and the cells it covers, given back when it goes.
class SecondOpinionRow {
 public:
  // Shows the line for the sample's identification; `first_record` is the
  // record of the similarity list's first candidate, 0 for no list.
  void Show(App& app, int first_record);
  void Hide(Console& con);

 private:
  std::vector<Cell> under_;
};

}  // namespace vemko
