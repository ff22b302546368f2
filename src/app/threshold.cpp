// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/threshold.h"

#include <string>

#include "app/screen_journal.h"
#include "app/text_file.h"
#include "database/database_files.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko {

// Reads, replaces and shows the threshold. OpenThreshold falls back to the default on a file error
// and makes a missing file through WriteThreshold, which writes by way of TextFile and then
// journals the old and new values. WriteThresholdTitle only prints, at a fixed place.
float OpenThreshold(App& app) {
  ThresholdFile sinir = ReadThreshold();
  if (sinir.file.error != 0) {
    // Only a missing file is made; one that is there but cannot be read
    // is kept as it is, and its error shown.
    if (sinir.file.error == 53) {
      WriteThreshold(app, kDefaultThreshold);
    } else {
      app.errors.Handle(sinir.file.error);
    }
    return static_cast<float>(kDefaultThreshold);
  }
  ReportProblems(app.errors, sinir.problems);
  return sinir.value;
}

bool WriteThreshold(App& app, double value, int* journal) {
  // Read before the file is replaced, as the journal line needs the old value; a file that gave an
  // error is journalled as "none".
  const ThresholdFile old = ReadThreshold();
  TextFile file(app.errors);
  if (!file.OpenOutput("sinir")) return false;
  const std::string written = FormatNumber(value, /*single_precision=*/false);
  file.WriteLine(written);
  if (!file.Close()) return false;
  std::string before = old.file.error == 0 ? FormatNumberBare(old.value) : "none";
  const int journalled = AppendJournal({"threshold", 0, "", {"threshold: " + before + " -> " + std::string(TrimBlanks(written))}});
  if (journal) {
    *journal = journalled;
  } else {
    TellJournalFailure(app, journalled);
  }
  // A failed journal line still gives true: the threshold itself was written by then.
  return true;
}

void WriteThresholdTitle(App& app, std::string_view label, double value) {
  Console& con = app.con;
  con.Locate(3, 22);
  con.SetColor(11, 4);
  con.PrintText(label);
  con.PrintNumber(value);
  con.PrintText("% ");
}

}  // namespace vemko
