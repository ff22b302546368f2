#pragma once

#include <string>

#include "app/app.h"
#include "views/list_view.h"

namespace vemko {

// The test grid over app.tests and app.SampleProfile, in identification
// mode (ModeByte 0) or percentage mode (ModeByte 1).
void EditProfileGrid(App& app, ListView& view);
void DrawTestLine(App& app, const std::string& entry);

}  // namespace vemko
