#include "database/database.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "database/addition_intent.h"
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
    case 54: return "more after an end-of-file mark";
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
  const size_t n = db->bacteria.size();
  // The passes read every profile of every sample: each kind side by side
  // in memory, in table order, so that they stream through the caches.
  db->profiles.clear();
  db->profiles.reserve(n);
  for (const Bacterium& b : db->bacteria) db->profiles.push_back(b.profile);
  db->engine_rows.clear();
  std::vector<size_t> at;
  at.reserve(n + 1);
  for (const Bacterium& b : db->bacteria) {
    at.push_back(db->engine_rows.size());
    db->engine_rows += EngineProfile(b.profile, db->test_count());
  }
  at.push_back(db->engine_rows.size());
  db->engine.clear();
  db->engine.reserve(n);
  const std::string_view rows = db->engine_rows;
  for (size_t i = 0; i < n; ++i)
    db->engine.push_back({db->bacteria[i].record, db->bacteria[i].name, rows.substr(at[i], at[i + 1] - at[i])});
  std::vector<std::string> list_names;
  list_names.reserve(n);
  for (const Bacterium& b : db->bacteria) list_names.push_back(b.list_name);
  db->order = CandidateOrder(list_names, Capitals());
  std::vector<std::string> names;
  names.reserve(n);
  for (const Bacterium& b : db->bacteria) names.push_back(b.name);
  db->taxa = TaxaOf(names);
  db->names = std::move(names);
}

std::vector<const std::string*> PairProfiles(const RecordFile& index, const RecordFile& profiles) {
  // Profiles by number, as the table's slots hold them; a later record of
  // the same number replaces an earlier one. Each name takes the profile of
  // its record (a name without one, the profile at its place), as the
  // ranking of the screens does.
  size_t highest = index.records.size();
  for (const NumberedRecord& r : index.records)
    highest = std::max(highest, static_cast<size_t>(RecordSubscript(r.number)));
  std::vector<const std::string*> by_number(highest + 1, nullptr);
  for (const NumberedRecord& r : profiles.records) {
    size_t n = static_cast<size_t>(RecordSubscript(r.number));
    if (n < by_number.size()) by_number[n] = &r.text;
  }
  std::vector<const std::string*> paired;
  paired.reserve(index.records.size());
  size_t slot = 1;
  for (const NumberedRecord& r : index.records)
    paired.push_back(by_number[static_cast<size_t>(ProfileNumber(RecordSubscript(r.number), slot++))]);
  return paired;
}

std::string WithoutProfileText(size_t without, size_t bacteria) {
  return "no profile for " + std::to_string(without) + " of the " + std::to_string(bacteria) +
         (bacteria == 1 ? " bacterium" : " bacteria") + " in index";
}

std::string WithoutProfileNotice(std::string_view dir) {
  IndexFile index = ReadIndex(dir);
  if (index.file.error != 0 || index.parsed.records.empty()) return {};
  IndexFile profiles = ReadProfiles(dir);
  if (profiles.file.error != 0 && profiles.file.error != 53) return {};
  const auto paired = PairProfiles(index.parsed, profiles.parsed);
  const auto without = static_cast<size_t>(std::count(paired.begin(), paired.end(), nullptr));
  if (without == 0) return {};
  return "bak.bak: " + WithoutProfileText(without, paired.size()) + "; they show no values";
}

namespace {

// What a change of a file moves: another file renamed into its place, a
// write in place.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

FileStamp StampOf(const std::string& path) {
  struct stat st;
  FileStamp s;
  if (::stat(path.c_str(), &st) != 0) return s;
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool IntentThere(const std::string& dir) {
  struct stat st;
  const std::string path = dir.empty() ? std::string(kAdditionIntentFile) : dir + "/" + std::string(kAdditionIntentFile);
  return ::lstat(path.c_str(), &st) == 0;
}

// Reads tried before the database is taken as it stands, and the first
// pause between them (each doubles it): an addition takes milliseconds.
constexpr int kReadTries = 7;
constexpr long kFirstPauseNanoseconds = 2'000'000;

}  // namespace

bool LoadDatabase(const std::string& dir, Database* db, std::string* error,
                  std::vector<std::string>* warnings) {
  db->dir = dir;
  const char* const names[3] = {"index", "bak.bak", "ident"};
  std::string paths[3];
  IndexFile index, profiles;
  CatalogueFile tests;
  // The three files as they stood together: read again while an addition
  // is under way (its intent is there) or a file changed under the reads.
  for (int attempt = 1;; ++attempt) {
    FileStamp before[3];
    const bool intent_before = IntentThere(dir);
    for (int i = 0; i < 3; ++i) {
      paths[i] = DataPath(dir, names[i]);
      before[i] = StampOf(paths[i]);
    }
    index = ReadIndex(dir);
    profiles = ReadProfiles(dir);
    tests = ReadCatalogue(dir);
    bool same = !intent_before && !IntentThere(dir);
    for (int i = 0; i < 3 && same; ++i) same = DataPath(dir, names[i]) == paths[i] && StampOf(paths[i]) == before[i];
    if (same) break;
    if (attempt == kReadTries) {
      warnings->push_back(IntentThere(dir)
                              ? dir + "/" + std::string(kAdditionIntentFile) +
                                    ": an addition is under way or was cut short (start Vemko on the folder to finish "
                                    "it); the database is read as it stands"
                              : "the database changed while it was read, " + std::to_string(kReadTries) +
                                    " times; it is read as it stands");
      break;
    }
    timespec pause{0, kFirstPauseNanoseconds << (attempt - 1)};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
  const int errors[3] = {index.file.error, profiles.file.error, tests.file.error};
  for (int i = 0; i < 3; ++i) {
    if (errors[i] != 0) {
      *error = "cannot read " + paths[i] + ": " + DosErrorText(errors[i]);
      return false;
    }
  }
  Warn(warnings, paths[0], index.parsed.problems);
  Warn(warnings, paths[1], profiles.parsed.problems);
  Warn(warnings, paths[2], tests.parsed.problems);
  if (index.parsed.records.empty()) warnings->push_back(paths[0] + ": no bacteria");

  for (std::string& line : tests.parsed.lines) db->entries.push_back(CatalogueEntry(std::move(line)));
  const auto paired = PairProfiles(index.parsed, profiles.parsed);
  db->without_profile.clear();
  for (size_t i = 0; i < index.parsed.records.size(); ++i) {
    NumberedRecord& r = index.parsed.records[i];
    Bacterium b;
    b.record = RecordSubscript(r.number);
    b.name = std::string(TrimBlanks(r.text));
    b.list_name = r.text;
    b.list_name.resize(kListWidth, ' ');
    if (paired[i]) {
      b.profile = *paired[i];
    } else {
      db->without_profile.push_back(i);
    }
    db->bacteria.push_back(std::move(b));
  }
  // A "bak.bak" cut short is never used in silence.
  if (!db->without_profile.empty()) {
    const Bacterium& first = db->bacteria[db->without_profile.front()];
    warnings->push_back(paths[1] + ": " + WithoutProfileText(db->without_profile.size(), db->bacteria.size()) +
                        (db->without_profile.size() > 1 ? ", the first record " : ", record ") +
                        std::to_string(first.record) + " " + QuotedText(Utf8Of(first.name)) +
                        "; they count as knowing no test");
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
  DatabaseFile codes = ReadDatabaseFile(dir, kCodesFile);
  if (codes.error == 0) {
    db->has_codes = true;
    db->codes_csv = std::move(codes.bytes);
  } else if (codes.error != 53) {
    warnings->push_back("cannot read " + DataPath(dir, kCodesFile) + ": " + DosErrorText(codes.error) +
                        "; results are sent with local codes");
  }
  db->hash = DatabaseHash(index.file.bytes, profiles.file.bytes, tests.file.bytes,
                          sinir.file.error == 0 ? &sinir.file.bytes : nullptr, db->has_codes ? &db->codes_csv : nullptr);
  return true;
}

}  // namespace vemko
