// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen_journal.h"

namespace vemko {

// Shows a journal line's error code on row 25, waits for a key and puts the screen, colours and
// cursor position back; the two functions below append a line and either hand its code straight
// here or return it to be told later.
void TellJournalFailure(App& app, int code) {
  if (code == 0) return;
  Console& con = app.con;
  const Screen before = con.screen();
  const int row = con.raw_row(), column = con.CurrentColumn();
  const int fg = con.foreground(), bg = con.background();
  std::string line = std::string(kJournalFile) + " not written: Error Number " + std::to_string(code);
  // Cuts or pads to 80 columns, so nothing of the old row stays beside the message.
  line.resize(80, ' ');
  con.Locate(25, 1);
  con.SetColor(4, 7);
  con.PrintText(line);
  ++app.errors.shown_count;
  app.errors.last_code = code;
  con.WaitKey();
  con.screen() = before;
  con.SetColor(fg, bg);
  con.Locate(row, column);
}

void Journal(App& app, const JournalEntry& entry) { TellJournalFailure(app, AppendJournal(entry)); }

int JournalProfileWrite(App& app, int record, std::string_view before, std::string_view after) {
  return AppendJournal({"write", record, JournalNameOf(record), ProfileChanges(before, after, app.tests)});
}

}  // namespace vemko
