// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "database/database_files.h"

namespace vemko {

enum class NameForm { kList, kRaw };

void LoadProfiles(App& app);
void LoadNames(App& app, NameForm form = NameForm::kList);
void LoadTests(App& app);
// The number of the first record whose name equals `name` (blanks around
// both ignored, letter case significant), or 0 when none does.
int FindBacteriumNumber(App& app, std::string_view name);

}  // namespace vemko
