// SPDX-License-Identifier: GPL-3.0-or-later
// The sample identified as the screens hold the database: the names of
// "index" as last loaded, each with the profile of its record, the test
// catalogue and the threshold of the ranking. The candidate window, row
// 24 and the analysis window take this one result, as the tools and the
// record take Identify's; it is worked out once for a sample and the
// tables it was made from.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "database/database.h"
#include "database/sample_identification.h"

namespace vemko {

struct ScreenIdentification {
  std::unique_ptr<Database> db;  // the held tables, as Identify reads them
  Identification result;         // the candidates whole, the first bacteria by W
};

// app.SampleProfile identified against the held tables, with the
// threshold given (the ranking's; the analysis window gives the last one).
const ScreenIdentification& IdentifySample(App& app, float threshold);

// The threshold of the last identification of the held tables; 80 before any.
float LastThreshold();

}  // namespace vemko
