// SPDX-License-Identifier: GPL-3.0-or-later
// A headless machine for the fuzz targets: keys that never run out, no
// sound, no outside programs, and a private data directory.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace vemko::fuzz {

// The App of the current run, freshly built; the current directory is a
// private data directory emptied of the previous run's files.
App& FreshApp();
// Writes one file of the data directory.
void PutFile(const std::string& name, std::string_view bytes);

}  // namespace vemko::fuzz
