// The second opinion's line on row 24 of the identification screen: the
// best bacterium by Willcox score, its W and the verdict, after each
// ranking, so that the similarity list is never the only answer shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "console/screen.h"
#include "engine/analysis.h"

namespace vemko {

inline constexpr int kSecondOpinionRow = 24;

// "Second opinion (F3): NAME W % BAND", with ", not first in the list" and
// ", atypical" as they apply; the name is cut so that the line keeps
// within `width` columns. Empty when the analysis has nothing to say.
std::string SecondOpinionText(const Analysis& a, std::string_view best_name, bool first_in_list,
                              size_t width = Screen::kColumns);

// The line on the screen, and the cells it covers, given back when it goes.
class SecondOpinionRow {
 public:
  // Analyses app.SampleProfile and shows the line; `first_record` is the
  // record of the similarity list's first candidate, 0 for none.
  void Show(App& app, int first_record);
  void Hide(Console& con);

 private:
  std::vector<Cell> under_;
};

}  // namespace vemko
