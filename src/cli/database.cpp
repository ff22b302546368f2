/*
 * Loads a database directory into memory and prepares what the identification needs from it.
 * LoadDatabase finds the three required files in any letter case, hashes their raw bytes, parses
 * them and joins each name to its profile by record number. IndexDatabase then derives the profile
 * lists, the engine's input and the candidate order from the bacteria, so it has to run after the
 * bacteria and test entries are filled. Damaged records become warnings and loading goes on; a
 * required file that cannot be read ends it.
 */
#include "cli/database.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "database/database_files.h"
#include "database/tables.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/number_format.h"
#include "system/sha256.h"

namespace vemko::cli {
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

// Tests are numbered from 1 and entries from 0. A number outside 1 to test_count() gives an empty
// name.
std::string Database::TestName(int t) const {
  if (t < 1 || t > test_count()) return {};
  return vemko::TestName(entries[static_cast<size_t>(t - 1)]);
}

// Tries the exact name first, which spares reading the directory and prefers that spelling where
// several exist. Otherwise the first match in directory order wins. Without a match the exact path
// comes back, so the caller's attempt to read it reports the error under the expected name.
std::string DataFilePath(const std::string& dir, std::string_view name) {
  std::string exact = dir + "/" + std::string(name);
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return exact;
  std::string found = exact;
  while (dirent* e = ::readdir(d)) {
    if (SameNameIgnoringCase(e->d_name, name)) {
      found = dir + "/" + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string Utf8Of(std::string_view cp857) { return GlyphsUtf8(cp857); }

void IndexDatabase(Database* db) {
  // Everything derived is cleared first, so the function can be called again after the bacteria
  // have changed without doubling entries.
  db->profiles.clear();
  db->list_names.clear();
  db->engine.clear();
  std::vector<std::string> list_names;
  list_names.reserve(db->bacteria.size());
  for (Bacterium& b : db->bacteria) {
    list_names.push_back(b.list_name);
    b.engine_profile = EngineProfile(b.profile, db->test_count());
    db->profiles.push_back(b.profile);
    // The size is taken after the push, so the keys count from 1: the first bacterium's name is
    // under 1.
    db->list_names[db->profiles.size()] = b.list_name;
  }
  for (const Bacterium& b : db->bacteria) db->engine.push_back({b.record, b.name, b.engine_profile});
  db->order = CandidateOrder(list_names, Capitals());
}

// Expects an empty *db, since entries and bacteria are appended to what is there. On false, *error
// names the file, and *db may already be partly set.
bool LoadDatabase(const std::string& dir, Database* db, std::string* error,
                  std::vector<std::string>* warnings) {
  db->dir = dir;
  std::string raw[3];
  const char* names[3] = {"index", "bak.bak", "ident"};
  std::string paths[3];
  for (int i = 0; i < 3; ++i) {
    paths[i] = DataFilePath(dir, names[i]);
    if (int err = ReadWholeFile(paths[i], &raw[i]); err != 0) {
      *error = "cannot read " + paths[i] + ": " + DosErrorText(err);
      return false;
    }
  }
  // Taken over the raw bytes, before TextPart selects the text to parse. The threshold file
  // "sinir" is not part of the hash.
  db->hash = DatabaseHash(raw[0], raw[1], raw[2]);
  auto text = [&](int i) { return DataFileText{true, std::string(TextPart(raw[i]))}; };

  RecordFile index = ParseIndex(text(0));
  RecordFile profiles = ParseProfiles(text(1));
  TestFile tests = ParseTests(text(2));
  Warn(warnings, paths[0], index.problems);
  Warn(warnings, paths[1], profiles.problems);
  Warn(warnings, paths[2], tests.problems);
  if (index.records.empty()) warnings->push_back(paths[0] + ": no bacteria");

  // Profiles by number, as the table's slots hold them; a later record of
  // the same number replaces an earlier one. Each name takes the profile of
  // its record (a name without one, the profile at its place), as the
  // ranking of the screens does.
  size_t highest = index.records.size();
  for (const NumberedRecord& r : index.records)
    highest = std::max(highest, static_cast<size_t>(RecordSubscript(r.number)));
  // The pointers lead into profiles.records, which must not change until the texts have been
  // copied into the bacteria.
  std::vector<const std::string*> by_number(highest + 1, nullptr);
  for (const NumberedRecord& r : profiles.records) {
    size_t n = static_cast<size_t>(RecordSubscript(r.number));
    // A profile numbered above every slot is skipped, as no name can refer to it.
    if (n < by_number.size()) by_number[n] = &r.text;
  }
  for (std::string& line : tests.lines) db->entries.push_back(CatalogueEntry(std::move(line)));
  size_t slot = 1;
  for (NumberedRecord& r : index.records) {
    Bacterium b;
    b.record = RecordSubscript(r.number);
    b.name = std::string(TrimBlanks(r.text));
    b.list_name = r.text;
    // resize cuts a longer text as well as padding a shorter one, so each list name is exactly
    // kListWidth bytes; name keeps the full text without its outer blanks.
    b.list_name.resize(kListWidth, ' ');
    const auto held = static_cast<size_t>(ProfileNumber(b.record, slot));
    // A bacterium without a profile record keeps an empty profile and still takes its place in the
    // list, so the numbering of the others does not shift.
    if (by_number[held]) b.profile = *by_number[held];
    db->bacteria.push_back(std::move(b));
    ++slot;
  }
  IndexDatabase(db);

  std::string sinir;
  const std::string sinir_path = DataFilePath(dir, "sinir");
  int err = ReadTextFile(sinir_path, &sinir);
  if (err == 0) {
    DataFileText file{true, sinir};
    LineReader reader(file);
    // The line has to be read before reader.problems is looked at, since an empty file shows up
    // only when a read is tried.
    db->threshold = ThresholdValue(reader.ReadLine());
    if (!reader.problems.empty()) warnings->push_back(sinir_path + ": empty; the threshold is 0, as the screens read it");
  } else if (err != 53) {
    // The screens write the default in its place.
    warnings->push_back("cannot read " + sinir_path + ": " + DosErrorText(err) + "; the threshold is 80");
  }
  return true;
}

}  // namespace vemko::cli
