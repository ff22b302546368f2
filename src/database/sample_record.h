// SPDX-License-Identifier: GPL-3.0-or-later
// The identification record of a sample identified against the database,
// the same for the analysis window's P and S and for `vemko identify
// --format record`.
#pragma once

#include <string>
#include <string_view>

#include "database/database.h"
#include "database/identification_record.h"
#include "database/sample_identification.h"

namespace vemko {

// The record's head: the lab's lines of "lab.txt" in the database's folder,
// now with the zone, the user as the journal names them, the program's
// version, the folder as `dir_label` gives it and the database's hash.
// `sample` is the protocol number or the sample's name (UTF-8; empty: not
// saved).
RecordHeader SampleRecordHeader(const Database& db, std::string dir_label, std::string sample);

// The record of `sample` (laid out as the grid keeps it), identified with
// at least kRecordBest of each list.
std::string SampleRecordText(const Database& db, std::string_view sample, const Identification& identified,
                             const RecordHeader& header);

}  // namespace vemko
