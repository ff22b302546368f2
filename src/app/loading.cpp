// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/loading.h"

#include <algorithm>

#include "app/text_file.h"
#include "database/database_files.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// Damaged records, told one by one only up to a few: then one line says
// how many more were skipped, so that a badly damaged file costs a few
// keys, not one per record.
class DamagedRecords {
 public:
  static constexpr int kShown = 3;
  DamagedRecords(App& app, std::string_view file) : app_(app), file_(file) {}
  void Found(int code) {
    if (++count_ <= kShown) app_.errors.Handle(code);
  }
  void Finish() {
    if (count_ > kShown)
      app_.errors.Tell(" " + std::to_string(count_ - kShown) + " more damaged records in " + file_ + " skipped");
  }

 private:
  App& app_;
  std::string file_;
  int count_ = 0;
};

// The readers' problems: damaged records (9) through `damaged`, the
// others as they come.
void Report(App& app, const std::vector<FileProblem>& problems, DamagedRecords& damaged) {
  for (const FileProblem& p : problems) {
    if (p.code == 9) {
      damaged.Found(p.code);
    } else {
      app.errors.Handle(p.code);
    }
  }
  damaged.Finish();
}

// Made at its width at once: a copy grown to it would be made twice.
std::string FitTo(std::string_view text, size_t width) {
  std::string fitted(width, ' ');
  text.copy(fitted.data(), std::min(width, text.size()));
  return fitted;
}

// A file that could not be read is told first, then what its parse met.
void ReportRead(App& app, const DatabaseFile& file) {
  if (file.error != 0) app.errors.Handle(file.error);
}

}  // namespace

// The readers of database_files.h parse; a read that cannot succeed (file
// missing, record cut short) is reported after the records are stored.

void LoadProfiles(App& app) {
  IndexFile read = ReadProfiles();
  ReportRead(app, read.file);
  RecordFile& file = read.parsed;
  for (NumberedRecord& r : file.records) app.table.profiles[RecordSubscript(r.number)] = std::move(r.text);
  DamagedRecords damaged(app, "bak.bak");
  Report(app, file.problems, damaged);
}

void LoadNames(App& app, NameForm form) {
  // Texts that other uses left in the slots (a pull-down's items) are no
  // names: a list shorter than them shows blank rows below its last name.
  app.table.names.clear();
  app.table.name_records.clear();
  app.table.few_tests.clear();
  app.table.index.clear();
  IndexFile read = ReadIndex();
  ReportRead(app, read.file);
  // Only the parsed records are needed from here on.
  std::string().swap(read.file.bytes);
  RecordFile& file = read.parsed;
  int k = 1;
  app.table.index.reserve(file.records.size());
  app.table.names.reserve(file.records.size() + 1);
  app.table.name_records.reserve(file.records.size() + 1);
  for (NumberedRecord& r : file.records) {
    app.table.index.push_back({RecordSubscript(r.number), std::move(r.text)});
    const std::string& line = app.table.index.back().line;
    app.table.names[k] = form == NameForm::kList ? FitTo(line, kListWidth) : line;
    app.table.SetRecord(k, RecordSubscript(r.number));
    ++k;
  }
  app.table.bacteriumCount = k - 1;
  ReportProblems(app.errors, file.problems);
}

void LoadTests(App& app) {
  CatalogueFile read = ReadCatalogue();
  ReportRead(app, read.file);
  TestFile& file = read.parsed;
  int t = 1;
  for (std::string& line : file.lines) app.tests.entries[t++] = CatalogueEntry(std::move(line));
  app.tests.test_count = t - 1;
  ReportProblems(app.errors, file.problems);
}

int FindBacteriumNumber(App& app, std::string_view name) {
  std::string_view wanted = TrimBlanks(name);
  IndexFile read = ReadIndex();
  ReportRead(app, read.file);
  const RecordFile& file = read.parsed;
  // The scan stops at the first equal name; a failed read can only come
  // after the last record.
  for (const NumberedRecord& r : file.records)
    if (TrimBlanks(r.text) == wanted) return RecordSubscript(r.number);
  ReportProblems(app.errors, file.problems);
  return 0;
}

}  // namespace vemko
