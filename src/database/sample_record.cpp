// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/sample_record.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "database/database.h"
#include "database/journal.h"
#include "system/files.h"
#include "system/program_version.h"
#include "system/record_clock.h"

namespace vemko {

RecordHeader SampleRecordHeader(const Database& db, std::string dir_label, std::string sample) {
  RecordHeader h;
  std::string lab;
  // Only these two refusals are reported. Any other failure, a missing file among them, leaves
  // both the lab's lines and lab_refused empty.
  if (int err = ReadWholeFile(db.dir, "lab.txt", &lab); err == 0) {
    h.lab = LabLines(lab);
  } else if (err == kLinkNotFollowed || err == 75) {
    h.lab_refused = "lab.txt: " + DosErrorText(err);
  }
  h.when = JournalTime(RecordClock());
  h.operator_name = JournalUser();
  h.sample = std::move(sample);
  h.version = std::string(ProgramVersion());
  h.database_dir = std::move(dir_label);
  h.database_hash = db.hash;
  return h;
}

std::string SampleRecordText(const Database& db, std::string_view sample, const Identification& identified,
                             const RecordHeader& header) {
  RecordSources s;
  s.header = header;
  // The sources only point at this string and at the candidates below, so both must live until the
  // text is made.
  const std::string engine_sample = EngineProfile(sample, db.test_count());
  s.sample = engine_sample;
  s.test_count = std::min(db.test_count(), kEngineTests);
  s.analysis = &identified.analysis;
  s.answer = &identified.answer;
  std::vector<RecordCandidate> candidates;
  for (const SimilarityHit& h : identified.similarity) {
    // The list may hold more than the record shows, or fewer. The full count goes along
    // separately: of 12 candidates, 5 are copied and candidate_count stays 12.
    if (candidates.size() == kRecordCandidates) break;
    candidates.push_back({h.bacterium, h.similarity, h.tests});
  }
  s.candidates = candidates;
  s.candidate_count = identified.candidates;
  s.threshold = db.threshold;
  // Both look-ups hold db by reference, which is enough as the text is finished before this
  // returns.
  s.test_name = [&db](int t) { return Utf8Of(db.TestName(t)); };
  s.bacterium_name = [&db](size_t b) { return Utf8Of(db.bacteria[b].name); };
  return IdentificationRecordText(s);
}

}  // namespace vemko
