#include "app/screen_journal.h"

namespace vemko {

void Journal(App& app, const JournalEntry& entry) {
  if (int err = AppendJournal(entry); err != 0) app.errors.Handle(err);
}

void JournalProfileWrite(App& app, int record, std::string_view before, std::string_view after) {
  Journal(app, {"write", record, JournalNameOf(record), ProfileChanges(before, after, app.tests)});
}

}  // namespace vemko
