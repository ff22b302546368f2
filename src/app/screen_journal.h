// SPDX-License-Identifier: GPL-3.0-or-later
// The journal as the screens write it: the line goes out as soon as the
// change itself is made, and one that cannot be written is told as the
// journal's (never as the change's) once the change has been shown as
// made ("Saved Ok!", the tune of a Write, the new threshold).
#pragma once

#include <string_view>

#include "app/app.h"
#include "database/journal.h"

namespace vemko {

// "journal.txt not written: Error Number N" on the bottom row until a key,
// then the screen as it was; nothing for 0 (the line was written).
void TellJournalFailure(App& app, int code);

// Writes the line and tells a failure at once: for a change that the
// screen has shown as made already.
void Journal(App& app, const JournalEntry& entry);

// The journal line of a Write of the change screen: 0, or the DOS code
// for TellJournalFailure.
int JournalProfileWrite(App& app, int record, std::string_view before, std::string_view after);

}  // namespace vemko
