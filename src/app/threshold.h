// SPDX-License-Identifier: GPL-3.0-or-later
// The similarity threshold in the file "sinir": one number in the printed
// form, CR LF.
#pragma once

#include <string_view>

#include "app/app.h"
#include "database/database_files.h"

namespace vemko {

// The label that the identification screen writes when it opens, and the
// one that the grid's threshold dialog writes (code page 857).
inline constexpr std::string_view kOpeningThresholdLabel = " Suscepted grp. >";
inline constexpr std::string_view kChangedThresholdLabel = " \x9E\x81pheli gurup  >";

// Reads the threshold. A missing "sinir" is created with 80; one that
// cannot be read shows its error and stays as it is (80 is used).
float OpenThreshold(App& app);

// Replaces "sinir" with the value. False when it could not be written.
// *journal gets the journal line's outcome, to be told (TellJournalFailure)
// once the new threshold shows; without it a failure is told at once.
bool WriteThreshold(App& app, double value, int* journal = nullptr);

// The candidate window's title at row 3, column 22: the label, the value as
// numbers are printed, "% ".
void WriteThresholdTitle(App& app, std::string_view label, double value);

}  // namespace vemko
