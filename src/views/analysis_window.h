// SPDX-License-Identifier: GPL-3.0-or-later
// The second opinion beside the similarity: the probabilistic analysis of
// the sample, in a window over the current screen (F3 in the test grid and
// in the candidate list).
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "engine/analysis.h"
#include "database/answer.h"
#include "engine/bacteria.h"

namespace vemko {

// The analysis of app.SampleProfile and its answer, with the bacteria
// they were made from (the names of "index" as last loaded, each with its
// profile from the table, laid out as the engine reads them): the one
// identification of the screens, cut to the first top_k by W.
// The entries view the texts held here: it moves, it is not copied.
struct SampleAnalysis {
  SampleAnalysis() = default;
  SampleAnalysis(SampleAnalysis&&) = default;
  SampleAnalysis& operator=(SampleAnalysis&&) = default;
  SampleAnalysis(const SampleAnalysis&) = delete;
  SampleAnalysis& operator=(const SampleAnalysis&) = delete;

  std::vector<std::string> names, remapped;
  std::vector<BacteriumEntry> bacteria;
  Analysis analysis;
  LabAnswer answer;
};
SampleAnalysis AnalyseSample(App& app, size_t top_k);

// Shows the analysis of app.SampleProfile and waits for a key; the screen
// comes back cell for cell.
void ShowAnalysisWindow(App& app);

}  // namespace vemko
