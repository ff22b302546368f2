// The second opinion beside the similarity: the probabilistic analysis of
// the sample, in a window over the current screen (F3 in the test grid and
// in the candidate list).
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "engine/bacteria.h"

namespace vemko {

// The bacteria of "index" in its order, as the names were last loaded,
// each with its profile from the table; the texts live in `names`. No file
// is read.
std::vector<BacteriumEntry> DatabaseBacteria(App& app, std::vector<std::string>& names);

// Shows the analysis of app.SampleProfile and waits for a key; the screen
// comes back cell for cell.
void ShowAnalysisWindow(App& app);

}  // namespace vemko
