// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace vemko {

// Writes "sil.sil" for candidate K of the B - 1 candidates in names. True
// when it is written whole; after a failure (shown as it happened) no
// "sil.sil" is left.
bool WriteIdentificationReport(App& app, int B, int K);

}  // namespace vemko
