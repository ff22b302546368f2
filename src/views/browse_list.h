// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"
#include "views/list_view.h"

namespace vemko {

// The candidate window's mark, in the blank after the percentage, on a
// line that rests on fewer than half of the tests entered.
inline constexpr char kFewTestsMark = '~';

// Writes the report of candidate K of the B - 1 candidates in names; true
// when it is written whole. The identification screens give theirs.
using ReportWriter = bool (*)(App& app, int B, int K);

// The scrolling list over app.table.names. In result mode (ModeByte 5) Del
// removes a candidate (shrinking ListBound and *candidate_count) and F1
// writes the report of the highlighted candidate with `write_report` and
// shows it.
void BrowseList(App& app, ListView& view, int& ListBound, int* candidate_count = nullptr,
                ReportWriter write_report = nullptr);

}  // namespace vemko
