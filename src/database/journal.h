// SPDX-License-Identifier: GPL-3.0-or-later
// The change journal: every change that Vemko makes to a database appends
// one line to "journal.txt" in the data directory. UTF-8, tab-separated:
// time (ISO 8601 with zone), user, action, record, name, then for a Write
// each changed test as "test: old -> new". A line is one write(2) on a file
// opened for appending, so a killed program leaves whole lines only.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "database/tables.h"

namespace vemko {

inline constexpr std::string_view kJournalFile = "journal.txt";

struct JournalEntry {
  std::string action;                // "add", "write", "text", "threshold", "import", "record"
  long long record = 0;              // 0: none (a bacterium's record, a protocol number)
  std::string name;                  // UTF-8
  std::vector<std::string> details;  // UTF-8, one field each
};

// A database text (code page 857) for the journal: every byte its glyph,
// so that no tab or line break of a name can split the line.
std::string JournalText(std::string_view cp857);

// "2024-05-01T14:03:22+03:00", local time.
std::string JournalTime(std::time_t when);
// The user's login name (getpwuid, else LOGNAME), else "uid N".
std::string JournalUser();
// The whole line with its LF; the control characters of its fields (tabs
// and line breaks too) become their glyphs.
std::string JournalLine(const JournalEntry& entry, std::string_view time, std::string_view user);

// Appends the entry's line to "journal.txt" in `dir` (the data directory
// when empty). 0, or the DOS error code.
int AppendJournal(const JournalEntry& entry, std::string_view dir = {});


// The name of a record of "index" in the data directory, UTF-8; empty
// when there is none. Reports nothing.
std::string JournalNameOf(int record);

// The tests whose value differs between two profiles, "test: old -> new"
// (a percentage, "blank" for no value, "code N" for any other byte).
std::vector<std::string> ProfileChanges(std::string_view before, std::string_view after,
                                        const TestCatalogue& tests);

}  // namespace vemko
