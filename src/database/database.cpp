// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/database.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <thread>

#include "database/addition_intent.h"
#include "database/database_files.h"
#include "engine/answer_scores.h"
#include "system/folder_links.h"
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
    case kLinkNotFollowed: return "a link of another user, not followed";
    case kDatabaseOwnFile: return "one of the database's own files";
    default: return "run-time error " + std::to_string(code);
  }
}

std::string Utf8Of(std::string_view cp857) { return GlyphsUtf8(cp857); }

std::string ListName(const Bacterium& b) {
  std::string line(b.name_line);
  line.resize(kListWidth, ' ');
  return line;
}

std::string_view Database::Hold(std::string text) { return held_.emplace_back(std::move(text)); }

namespace {
// From this many bacteria the tables of a database are made on more threads.
constexpr size_t kLargeDatabase = 50000;
}  // namespace

const Taxa& Database::taxa() const {
  std::call_once(answer_tables_made_, [this] {
    // The answer's tables beside the taxa on a large database.
    if (bacteria.size() < kLargeDatabase) {
      taxa_ = TaxaOf(names);
      answer_tables_ = AnswerTablesOf(engine);
      return;
    }
    std::thread tables([this] { answer_tables_ = AnswerTablesOf(engine); });
    taxa_ = TaxaOf(names);
    tables.join();
  });
  return taxa_;
}

const std::vector<uint32_t>& Database::twins() const { return answer_tables().twins; }

const AnswerTables& Database::answer_tables() const {
  taxa();
  return answer_tables_;
}

const CandidateOrder& Database::order() const {
  std::call_once(order_made_, [this] {
    std::vector<std::string_view> lines;
    lines.reserve(bacteria.size());
    for (const Bacterium& b : bacteria) lines.push_back(b.name_line);
    order_ = CandidateOrder(lines, Capitals());
  });
  return order_;
}

void IndexDatabase(Database* db) {
  const size_t n = db->bacteria.size();
  // The passes read every profile of every sample: views in table order.
  db->profiles.clear();
  db->profiles.reserve(n);
  for (const Bacterium& b : db->bacteria) db->profiles.push_back(b.profile);
  // The engine reads a profile of 61 tests as it is; another catalogue's
  // profiles are laid out anew, side by side.
  std::string_view rows;
  std::vector<size_t> at;
  if (db->test_count() != kEngineTests) {
    std::string laid;
    at.reserve(n + 1);
    for (const Bacterium& b : db->bacteria) {
      at.push_back(laid.size());
      laid += EngineProfile(b.profile, db->test_count());
    }
    at.push_back(laid.size());
    rows = db->Hold(std::move(laid));
  }
  db->engine.clear();
  db->engine.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Bacterium& b = db->bacteria[i];
    db->engine.push_back({b.record, b.name, at.empty() ? b.profile : rows.substr(at[i], at[i + 1] - at[i])});
  }
  db->names.clear();
  db->names.reserve(n);
  for (const Bacterium& b : db->bacteria) db->names.push_back(b.name);
}

namespace {

// For each record of index, in order, the profile that profiles holds for
// it, or null.
template <typename Records, typename Text>
std::vector<const Text*> Pair(const Records& index, const Records& profiles) {
  // Profiles by number, as the table's slots hold them; a later record of
  // the same number replaces an earlier one. Each name takes the profile of
  // its record (a name without one, the profile at its place), as the
  // ranking of the screens does.
  size_t highest = index.records.size();
  for (const auto& r : index.records) highest = std::max(highest, static_cast<size_t>(RecordSubscript(r.number)));
  std::vector<const Text*> by_number(highest + 1, nullptr);
  for (const auto& r : profiles.records) {
    size_t n = static_cast<size_t>(RecordSubscript(r.number));
    if (n < by_number.size()) by_number[n] = &r.text;
  }
  std::vector<const Text*> paired;
  paired.reserve(index.records.size());
  size_t slot = 1;
  for (const auto& r : index.records)
    paired.push_back(by_number[static_cast<size_t>(ProfileNumber(RecordSubscript(r.number), slot++))]);
  return paired;
}

}  // namespace

std::vector<const std::string*> PairProfiles(const RecordFile& index, const RecordFile& profiles) {
  return Pair<RecordFile, std::string>(index, profiles);
}

std::string WithoutProfileText(size_t without, size_t bacteria) {
  return "no profile for " + std::to_string(without) + " of the " + std::to_string(bacteria) +
         (bacteria == 1 ? " bacterium" : " bacteria") + " in index";
}

namespace {

// The record numbers of a file of the folder in one pass, each given to
// `take`; 0 or the read's DOS error.
int PassRecordNumbers(std::string_view dir, std::string_view name, const std::function<void(double)>& take) {
  RecordNumberPass pass(take);
  const int err = ReadFileInPieces(dir, name, [&pass](std::string_view piece) { return pass.Take(piece); });
  if (err == 0) pass.Finish();
  return err;
}

}  // namespace

bool CountProfiles(std::string_view dir, ProfileCounts* counts) {
  *counts = {};
  // The numbers "bak.bak" holds a profile for, one bit each.
  std::vector<bool> held(static_cast<size_t>(kMaxBacteriumNumber) + 1, false), repeated(held.size(), false);
  const int profiles = PassRecordNumbers(dir, "bak.bak", [&](double number) {
    const auto n = static_cast<size_t>(RecordSubscript(number));
    if (n == 0) return;
    if (held[n]) {
      ++counts->duplicate_profiles;
      if (!repeated[n]) ++counts->repeated_numbers;
      repeated[n] = true;
    }
    held[n] = true;
  });
  // A missing "bak.bak" holds no profile.
  if (profiles != 0 && profiles != 53) return false;
  size_t place = 0;
  const int index = PassRecordNumbers(dir, "index", [&](double number) {
    const auto n = static_cast<size_t>(ProfileNumber(RecordSubscript(number), ++place));
    if (n >= held.size() || !held[n]) ++counts->without_profile;
  });
  counts->bacteria = place;
  return index == 0;
}

std::string WithoutProfileNotice(std::string_view dir) {
  ProfileCounts counts;
  if (!CountProfiles(dir, &counts) || counts.bacteria == 0) return {};
  const size_t without = counts.without_profile, repeated = counts.repeated_numbers;
  if (without == 0 && repeated == 0) return {};
  if (without == 0) return "bak.bak: " + RepeatedText(repeated) + "; the last of each is used";
  return "bak.bak: " + WithoutProfileText(without, counts.bacteria) +
         (repeated == 0 ? "; they show no values" : "; " + RepeatedText(repeated));
}

std::string RepeatedText(size_t repeated) {
  return std::to_string(repeated) + (repeated == 1 ? " record number" : " record numbers") + " repeated";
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
  DatabaseFile index, profiles;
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
    index = ReadDatabaseFile(dir, "index");
    profiles = ReadDatabaseFile(dir, "bak.bak");
    RefuseTooManyRecords(&index);
    RefuseTooManyRecords(&profiles);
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
  const DatabaseFile* files[3] = {&index, &profiles, &tests.file};
  for (int i = 0; i < 3; ++i) {
    if (files[i]->too_many_records) {
      *error = "cannot read " + paths[i] + ": more than " + std::to_string(kMaxRecords) +
               " records (duplicates counted); the file is refused";
      return false;
    }
    if (files[i]->error != 0) {
      *error = "cannot read " + paths[i] + ": " + DosErrorText(files[i]->error);
      return false;
    }
  }
  // The bytes become the text in place (up to the end-of-file mark), and
  // the records view them there; what follows the mark is kept for the hash.
  auto text_of = [](DatabaseFile& file, DataFileText* text, std::string* tail) {
    text->opened = true;
    text->text = std::move(file.bytes);
    const size_t size = TextPart(text->text).size();
    tail->assign(text->text, size);
    text->text.resize(size);
  };
  std::string index_tail, profile_tail;
  text_of(index, &db->index_text, &index_tail);
  text_of(profiles, &db->profile_text, &profile_tail);
  const RecordViews index_records = ParseIndexViews(db->index_text);
  const RecordViews profile_records = ParseProfileViews(db->profile_text);
  // An empty "index" is a list of no bacteria, not a record cut short.
  const bool index_empty = index_records.records.empty() && index_records.number_lines == 0;
  if (!index_empty) Warn(warnings, paths[0], index_records.problems);
  Warn(warnings, paths[1], profile_records.problems);
  Warn(warnings, paths[2], tests.parsed.problems);
  if (index_records.records.empty())
    warnings->push_back(paths[0] + (index_empty ? ": empty: no bacteria" : ": no bacteria"));

  for (std::string& line : tests.parsed.lines) db->entries.push_back(CatalogueEntry(std::move(line)));
  const auto paired = Pair<RecordViews, std::string_view>(index_records, profile_records);
  db->without_profile.clear();
  db->bacteria.reserve(index_records.records.size());
  for (size_t i = 0; i < index_records.records.size(); ++i) {
    const RecordView& r = index_records.records[i];
    Bacterium b;
    b.record = RecordSubscript(r.number);
    b.name = TrimBlanks(r.text);
    b.name_line = r.text;
    if (paired[i]) {
      b.profile = *paired[i];
    } else {
      db->without_profile.push_back(i);
    }
    db->bacteria.push_back(b);
  }
  // A "bak.bak" cut short is never used in silence.
  if (!db->without_profile.empty()) {
    const Bacterium& first = db->bacteria[db->without_profile.front()];
    warnings->push_back(paths[1] + ": " + WithoutProfileText(db->without_profile.size(), db->bacteria.size()) +
                        (db->without_profile.size() > 1 ? ", the first record " : ", record ") +
                        std::to_string(first.record) + " " + QuotedText(Utf8Of(first.name)) +
                        "; they count as knowing no test");
  }
  db->repeated_profiles = RepeatedRecords(profile_records);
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
  DatabaseHasher hash;
  hash.Add("index", {db->index_text.text, index_tail});
  hash.Add("bak.bak", {db->profile_text.text, profile_tail});
  hash.Add("ident", {tests.file.bytes});
  if (sinir.file.error == 0) hash.Add("sinir", {sinir.file.bytes});
  if (db->has_codes) hash.Add("codes.csv", {db->codes_csv});
  db->hash = hash.Finish();
  return true;
}

}  // namespace vemko
