#include "database/database.h"

#include <algorithm>

#include "database/database_files.h"
#include "database/tables.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/number_format.h"
#include "system/sha256.h"

namespace vemko {
namespace {

std::string ProblemText(const FileProblem& p) {
  switch (p.code) {
    case 62: return "the last record is cut short";
    case 9: return "the record number is not one of 1 to 1000000; the record is left out";
    default: return "error " + std::to_string(p.code);
  }
}

void Warn(std::vector<std::string>* warnings, const std::string& path, const std::vector<FileProblem>& problems) {
  for (const FileProblem& p : problems) warnings->push_back(path + ":" + std::to_string(p.line) + ": " + ProblemText(p));
}

}  // namespace

std::string Database::TestName(int t) const {
  if (t < 1 || t > test_count()) return {};
  return vemko::TestName(entries[static_cast<size_t>(t - 1)]);
}

std::string DosErrorText(int code) {
  switch (code) {
    case 53: return "file not found";
    case 70: return "permission denied";
    case 75: return "not a plain file (a folder, or a file in use)";
    case 61: return "disk full";
    case 58: return "file already exists";
    case 76: return "path not found";
    case 57: return "input/output error";
    case 7: return "file too large";
    case 67: return "too many open files";
    case 64: return "bad file name";
    default: return "run-time error " + std::to_string(code);
  }
}

std::string Utf8Of(std::string_view cp857) { return GlyphsUtf8(cp857); }

void IndexDatabase(Database* db) {
  db->profiles.clear();
  db->list_names.clear();
  db->engine.clear();
  std::vector<std::string> list_names;
  list_names.reserve(db->bacteria.size());
  for (Bacterium& b : db->bacteria) {
    list_names.push_back(b.list_name);
    b.engine_profile = EngineProfile(b.profile, db->test_count());
    db->profiles.push_back(b.profile);
    db->list_names[db->profiles.size()] = b.list_name;
  }
  for (const Bacterium& b : db->bacteria) db->engine.push_back({b.record, b.name, b.engine_profile});
  db->order = CandidateOrder(list_names, Capitals());
}

bool LoadDatabase(const std::string& dir, Database* db, std::string* error,
                  std::vector<std::string>* warnings) {
  db->dir = dir;
  IndexFile index = ReadIndex(dir);
  IndexFile profiles = ReadProfiles(dir);
  CatalogueFile tests = ReadCatalogue(dir);
  const std::string paths[3] = {DataPath(dir, "index"), DataPath(dir, "bak.bak"), DataPath(dir, "ident")};
  const int errors[3] = {index.file.error, profiles.file.error, tests.file.error};
  for (int i = 0; i < 3; ++i) {
    if (errors[i] != 0) {
      *error = "cannot read " + paths[i] + ": " + DosErrorText(errors[i]);
      return false;
    }
  }
  db->hash = DatabaseHash(index.file.bytes, profiles.file.bytes, tests.file.bytes);
  Warn(warnings, paths[0], index.parsed.problems);
  Warn(warnings, paths[1], profiles.parsed.problems);
  Warn(warnings, paths[2], tests.parsed.problems);
  if (index.parsed.records.empty()) warnings->push_back(paths[0] + ": no bacteria");

  // Profiles by number, as the table's slots hold them; a later record of
  // the same number replaces an earlier one. Each name takes the profile of
  // its record (a name without one, the profile at its place), as the
  // ranking of the screens does.
  size_t highest = index.parsed.records.size();
  for (const NumberedRecord& r : index.parsed.records)
    highest = std::max(highest, static_cast<size_t>(RecordSubscript(r.number)));
  std::vector<const std::string*> by_number(highest + 1, nullptr);
  for (const NumberedRecord& r : profiles.parsed.records) {
    size_t n = static_cast<size_t>(RecordSubscript(r.number));
    if (n < by_number.size()) by_number[n] = &r.text;
  }
  for (std::string& line : tests.parsed.lines) db->entries.push_back(CatalogueEntry(std::move(line)));
  size_t slot = 1;
  for (NumberedRecord& r : index.parsed.records) {
    Bacterium b;
    b.record = RecordSubscript(r.number);
    b.name = std::string(TrimBlanks(r.text));
    b.list_name = r.text;
    b.list_name.resize(kListWidth, ' ');
    const auto held = static_cast<size_t>(ProfileNumber(b.record, slot));
    if (by_number[held]) b.profile = *by_number[held];
    db->bacteria.push_back(std::move(b));
    ++slot;
  }
  IndexDatabase(db);

  const std::string sinir_path = DataPath(dir, "sinir");
  ThresholdFile sinir = ReadThreshold(dir);
  if (sinir.file.error == 0) {
    db->threshold = sinir.value;
    if (!sinir.problems.empty()) warnings->push_back(sinir_path + ": empty; the threshold is 0, as the screens read it");
  } else if (sinir.file.error != 53) {
    // The screens write the default in its place.
    warnings->push_back("cannot read " + sinir_path + ": " + DosErrorText(sinir.file.error) + "; the threshold is 80");
  }
  return true;
}

}  // namespace vemko
