#pragma once

#include "app/app.h"

namespace vemko {

// Writes "sil.sil" for candidate K of the B - 1 candidates in names.
void WriteIdentificationReport(App& app, int B, int K);

}  // namespace vemko
