#include "app/loading.h"

#include <cmath>

#include "app/database_files.h"
#include "app/text_file.h"
#include "console/number_format.h"

namespace vemko {
namespace {

std::string FitTo(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// The readers of database_files.h parse; a read that cannot succeed (file
// missing, record cut short) is reported after the records are stored.

void LoadProfiles(App& app) {
  RecordFile file = ParseProfiles(ReadDataFileText(app.errors, "bak.bak"));
  for (NumberedRecord& r : file.records) app.table.profiles[RecordSubscript(r.number)] = std::move(r.text);
  ReportProblems(app.errors, file.problems);
}

void LoadNames(App& app, NameForm form) {
  // Texts that other uses left in the slots (a pull-down's items) are no
  // names: a list shorter than them shows blank rows below its last name.
  app.table.names.clear();
  app.table.name_records.clear();
  RecordFile file = ParseIndex(ReadDataFileText(app.errors, "index"));
  int k = 1;
  for (NumberedRecord& r : file.records) {
    app.table.names[k] = form == NameForm::kList ? FitTo(std::move(r.text), kListWidth) : std::move(r.text);
    app.table.SetRecord(k, RecordSubscript(r.number));
    ++k;
  }
  app.table.bacteriumCount = k - 1;
  ReportProblems(app.errors, file.problems);
}

void LoadTests(App& app) {
  TestFile file = ParseTests(ReadDataFileText(app.errors, "ident"));
  int t = 1;
  for (std::string& line : file.lines) app.tests.entries[t++] = CatalogueEntry(std::move(line));
  app.tests.test_count = t - 1;
  ReportProblems(app.errors, file.problems);
}

int FindBacteriumNumber(App& app, std::string_view name) {
  std::string_view wanted = TrimBlanks(name);
  RecordFile file = ParseIndex(ReadDataFileText(app.errors, "index"));
  // The scan stops at the first equal name; a failed read can only come
  // after the last record.
  for (const NumberedRecord& r : file.records)
    if (TrimBlanks(r.text) == wanted) return RecordSubscript(r.number);
  ReportProblems(app.errors, file.problems);
  return 0;
}

int NextBacteriumNumber(App& app) {
  RecordFile file = ParseIndex(ReadDataFileText(app.errors, "index"));
  int last = 0;
  for (const NumberedRecord& r : file.records) {
    int number = RecordSubscript(r.number);
    if (number == 0 && std::nearbyint(r.number) != 0) {
      app.errors.Handle(9);
      continue;
    }
    last = number;
  }
  ReportProblems(app.errors, file.problems);
  return last + 1;
}

std::string EncyclopediaFileName(int number) { return std::to_string(number) + ".bak"; }

}  // namespace vemko
