// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/journal.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "database/database_files.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/number_format.h"
#include "system/record_clock.h"

namespace vemko {
namespace {

// Every field through the screens' glyph rule: no tab or line break can
// split the line, and nothing in it acts on a terminal that shows it.
void AppendField(std::string& line, std::string_view field) { line += ControlsAsGlyphs(field); }

// A blank is no value, 100 to 200 stand for 0 to 100 percent, and any other byte is shown as its
// number: 150 gives "50", 99 gives "code 99". The code comes in unsigned, so that bytes above 127
// don't turn negative.
std::string ValueText(unsigned char code) {
  if (code == ' ') return "blank";
  if (code >= 100 && code <= 200) return std::to_string(code - 100);
  return "code " + std::to_string(code);
}

}  // namespace

std::string JournalText(std::string_view cp857) { return GlyphsUtf8(cp857); }

std::string JournalTime(std::time_t when) { return LocalTimeWithZone(when, "%Y-%m-%dT%H:%M:%S", true); }

// Goes by the effective user id, not the real one. A missing or empty account name falls through
// to LOGNAME, and a missing or empty LOGNAME to the bare number, so the answer is never empty.
std::string JournalUser() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  if (const char* login = std::getenv("LOGNAME"); login && *login) return login;
  return "uid " + std::to_string(::geteuid());
}

std::string JournalLine(const JournalEntry& entry, std::string_view time, std::string_view user) {
  std::string line;
  AppendField(line, time);
  line += '\t';
  AppendField(line, user);
  line += '\t';
  AppendField(line, entry.action);
  line += '\t';
  // Record 0 leaves the field empty but keeps both tabs, so the name is the fifth field of every
  // line.
  if (entry.record != 0) line += std::to_string(entry.record);
  line += '\t';
  AppendField(line, entry.name);
  for (const std::string& detail : entry.details) {
    line += '\t';
    AppendField(line, detail);
  }
  line += '\n';
  return line;
}

int AppendJournal(const JournalEntry& entry, std::string_view dir) {
  // Made like "index": a lab's shared folder keeps its group and mode.
  return AppendLine(dir, kJournalFile, JournalLine(entry, JournalTime(std::time(nullptr)), JournalUser()), "index");
}

// Reads "index" anew on each call; where two lines bear the same number, the first one wins.
std::string JournalNameOf(int record) {
  for (const NumberedRecord& r : ReadIndex().parsed.records)
    if (RecordSubscript(r.number) == record) return JournalText(TrimBlanks(r.text));
  return {};
}

std::vector<std::string> ProfileChanges(std::string_view before, std::string_view after,
                                        const TestCatalogue& tests) {
  // Past its end a profile reads as blanks, so a short profile and the same one padded with blanks
  // show no change.
  auto at = [](std::string_view p, size_t i) { return static_cast<unsigned char>(i < p.size() ? p[i] : ' '); };
  std::vector<std::string> changes;
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // loop bound.
  const size_t count = static_cast<size_t>(std::max(tests.test_count, 0));
  const size_t length = std::max({before.size(), after.size(), count});
  auto compare = [&](size_t pos, const std::string& label) {
    unsigned char old_code = at(before, pos), new_code = at(after, pos);
    if (old_code != new_code) changes.push_back(label + ": " + ValueText(old_code) + " -> " + ValueText(new_code));
  };
  // The tests in catalogue order; positions past the tests by their number.
  for (size_t x = 1; x <= count; ++x)
    compare(TestIndex(static_cast<int>(x), static_cast<int>(count)), JournalText(TestName(tests.entries.get(x))));
  // Counted from 1 for the reader: with 61 tests, index 61 is "position 62".
  for (size_t pos = count; pos < length; ++pos) compare(pos, "position " + std::to_string(pos + 1));
  return changes;
}

}  // namespace vemko
