// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the ranking's work files "sil" and "sil1": a candidate's
// similarity and the start of its list-form name.
#pragma once

#include <string>

namespace vemko {

// The similarity in digits, "%", and the first 34 characters of the
// list-form name.
std::string CandidateLine(int similarity, const std::string& list_name);

}  // namespace vemko
