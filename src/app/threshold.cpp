#include "app/threshold.h"

#include <string>

#include "app/screen_journal.h"
#include "app/text_file.h"
#include "database/database_files.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko {

float OpenThreshold(App& app) {
  TextFile file(app.errors);
  app.errors.Expect();
  file.OpenInput("sinir");
  if (!app.errors.Succeeded()) {
    // Only a missing file is made; one that is there but cannot be read
    // is kept as it is, and its error shown.
    if (app.errors.last_code == 53) {
      WriteThreshold(app, kDefaultThreshold);
    } else {
      app.errors.Handle(app.errors.last_code);
    }
    return static_cast<float>(kDefaultThreshold);
  }
  std::string line = file.ReadLine();
  file.Close();
  return ThresholdValue(line);
}

bool WriteThreshold(App& app, double value, int* journal) {
  std::string old;
  const bool had_file = ReadTextFile("sinir", &old) == 0;
  TextFile file(app.errors);
  if (!file.OpenOutput("sinir")) return false;
  const std::string written = FormatNumber(value, /*single_precision=*/false);
  file.WriteLine(written);
  if (!file.Close()) return false;
  std::string before = had_file ? FormatNumberBare(ThresholdValue(old.substr(0, old.find_first_of("\r\n")))) : "none";
  const int journalled = AppendJournal({"threshold", 0, "", {"threshold: " + before + " -> " + std::string(TrimBlanks(written))}});
  if (journal) {
    *journal = journalled;
  } else {
    TellJournalFailure(app, journalled);
  }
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
