// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "console/console.h"

namespace vemko {

// Reads one line typed at (row, column), at most limit - 2 characters.
// Enter: the text trimmed; Esc: character 27 alone; Down/Up: the text with
// character 255/254 appended. row and column follow the cursor.
void EditField(Console& con, std::string& text, int& row, int& column, int limit);

}  // namespace vemko
