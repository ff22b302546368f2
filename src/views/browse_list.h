#pragma once

#include "app/app.h"
#include "views/list_view.h"

namespace vemko {

// The scrolling list over app.table.names. In result mode (ModeByte 5) Del
// removes a candidate (shrinking ListBound and *candidate_count) and F1
// writes and shows the report of the highlighted candidate.
void BrowseList(App& app, ListView& view, int& ListBound, int* candidate_count = nullptr);

}  // namespace vemko
