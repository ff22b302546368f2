// SPDX-License-Identifier: GPL-3.0-or-later
// The database in memory, as the tools and the screens read it: the
// bacteria (names by their place in "index", each with the profile of its
// record in "bak.bak"), the test catalogue of "ident", the threshold of
// "sinir", and a hash that names its content.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_files.h"
#include "engine/bacteria.h"
#include "system/sha256.h"
#include "database/database_files.h"
#include "database/tables.h"
#include "engine/answer_scores.h"
#include "engine/candidate_order.h"
#include "engine/taxon_names.h"
#include "system/slot_list.h"

namespace vemko {

// The lab's codes of the organisms, in the data folder beside the database.
inline constexpr char kCodesFile[] = "codes.csv";

// The texts are views into the database's own (Database::Hold and the files' text).
struct Bacterium {
  int record = 0;               // the number on its "index" line
  std::string_view name;        // its name, without the blanks around it (code page 857)
  std::string_view name_line;   // the name line as "index" holds it
  std::string_view profile;     // "bak.bak"'s profile of its record (of its place without one); empty: none
};

// The list form: the name line padded or cut to 37.
std::string ListName(const Bacterium& b);

struct Database {
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::string dir;
  std::string hash;  // "sha256:" and 16 hex digits
  std::vector<Bacterium> bacteria;
  std::vector<std::string> entries;  // the catalogue: entry of test t at t - 1
  float threshold = 80;
  // "codes.csv", the lab's codes of the organisms, as it stands (UTF-8 CSV);
  // has_codes is false where the folder has none.
  bool has_codes = false;
  std::string codes_csv;
  // For the passes: the profiles in slot order, and the engine's view.
  std::vector<std::string_view> profiles;
  std::vector<BacteriumEntry> engine;
  std::vector<std::string_view> names;  // the bacteria's names, by bacteria[] index
  // The bacteria (bacteria[] indexes) that "bak.bak" holds no profile for.
  std::vector<size_t> without_profile;
  // The record numbers that "bak.bak" gives more than once (the last used).
  std::vector<RepeatedRecord> repeated_profiles;

  int test_count() const { return static_cast<int>(entries.size()); }
  // The name of test t (1-based) without the blanks around it.
  std::string TestName(int t) const;
  // The order of the candidate window, by bacteria[] index: made on first
  // use (by any thread), after IndexDatabase.
  const CandidateOrder& order() const;
  // The bacteria's species and genera, and each one's first row of the
  // same profile, for the answer: made on first use, after IndexDatabase.
  const Taxa& taxa() const;
  const std::vector<uint32_t>& twins() const;
  const AnswerTables& answer_tables() const;
  // Keeps a text for the life of the database; the view stays valid.
  std::string_view Hold(std::string text);

  // The files' text that the bacteria view.
  DataFileText index_text, profile_text;

 private:
  std::deque<std::string> held_;
  mutable std::once_flag order_made_;
  mutable std::once_flag answer_tables_made_;
  mutable Taxa taxa_;
  mutable AnswerTables answer_tables_;
  mutable CandidateOrder order_;
};

// A DOS run-time error in words.
std::string DosErrorText(int code);

// Reads "index", "bak.bak", "ident" and "sinir" of dir. False, with the
// reason, when one of the first three cannot be read; damaged records are
// told in `warnings` and handled as the screens handle them.
// Reads the three files as they stood together: while an addition's intent
// is there, or a file changed under the reads (its identity, size or
// times), they are read again, a bounded number of times with growing
// pauses; then the database is taken as it stands and a warning says so.
// A bacterium of "index" without a profile in "bak.bak" (a "bak.bak" cut
// short) is in without_profile, and one warning tells how many.
bool LoadDatabase(const std::string& dir, Database* db, std::string* error,
                  std::vector<std::string>* warnings);

// For each record of "index", in order, the profile line that "bak.bak"
// holds for it (that of its record's number, or of its place where the
// number is none), or null: the one pairing of names and profiles.
struct RecordFile;
std::vector<const std::string*> PairProfiles(const RecordFile& index, const RecordFile& profiles);
// "no profile for N of the M bacteria in index".
std::string WithoutProfileText(size_t without, size_t bacteria);
// "2 record numbers repeated": each given more than once.
std::string RepeatedText(size_t repeated);
// What one pass over the record numbers of "index" and "bak.bak" finds,
// with a bit a number as all its memory: the bacteria of "index", those
// without a profile (paired as PairProfiles pairs them), and the records
// of "bak.bak" whose number an earlier record of it has.
struct ProfileCounts {
  size_t bacteria = 0;
  size_t without_profile = 0;
  size_t duplicate_profiles = 0;
  size_t repeated_numbers = 0;  // the numbers given more than once
};
// False when "index" cannot be read, or "bak.bak" can be neither read nor
// found missing (then no bacterium has a profile).
bool CountProfiles(std::string_view dir, ProfileCounts* counts);
// For the screens' start: that line (with what it means for them), when
// some bacterium of the folder's "index" has no profile, or "bak.bak" gives
// a record number more than once; else empty.
std::string WithoutProfileNotice(std::string_view dir = {});

// Fills the passes' views (profiles, engine) from the bacteria.
void IndexDatabase(Database* db);

// The hash of the files that change a result (in system/).
using vemko::DatabaseHash;

// The length of a sample: the places of a profile, more for a longer
// catalogue.
inline size_t SampleLength(int test_count) {
  return test_count > kProfileLength ? static_cast<size_t>(test_count) : static_cast<size_t>(kProfileLength);
}

// A database text (code page 857) in UTF-8, every byte its glyph.
std::string Utf8Of(std::string_view cp857);

}  // namespace vemko
