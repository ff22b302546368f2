// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "app/app.h"
#include "views/list_view.h"

namespace vemko {

// The test grid over app.tests and app.SampleProfile, in identification
// mode (ModeByte 0) or percentage mode (ModeByte 1). `when_cleared` runs
// when Space takes away the last result the profile held.
void EditProfileGrid(App& app, ListView& view, const std::function<void()>& when_cleared = {});
void DrawTestLine(App& app, const std::string& entry);

}  // namespace vemko
