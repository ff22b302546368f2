// The journal as the screens write it: after the change itself has been
// made, a journal line that cannot be written goes to the error handler.
#pragma once

#include <string_view>

#include "app/app.h"
#include "database/journal.h"

namespace vemko {

void Journal(App& app, const JournalEntry& entry);

// The journal line of a Write of the change screen.
void JournalProfileWrite(App& app, int record, std::string_view before, std::string_view after);

}  // namespace vemko
