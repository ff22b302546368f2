/*
 * Runs one sample along two separate paths over the same database, a similarity pass filtered and
 * sorted into candidates and the engine's analysis, and returns both in one result.
 */
#include "cli/identification.h"

#include <span>

#include "engine/similarity.h"
#include "identify/candidate_order.h"

namespace vemko::cli {

// Codes are read as unsigned because a percentage is stored as 100 plus its value: 80% is 180,
// which a signed char would turn into -76 and miss.
int ComparedTests(std::string_view sample, std::string_view profile) {
  int n = 0;
  const size_t length = std::min(sample.size(), profile.size());
  for (size_t j = 0; j < length; ++j)
    if (static_cast<unsigned char>(sample[j]) > 32 && static_cast<unsigned char>(profile[j]) > 32) ++n;
  return n;
}

Identification Identify(const Database& db, std::string_view sample, size_t top_k,
                        std::vector<int>& scratch) {
  Identification out;
  const size_t count = db.bacteria.size();
  // Slot i of the ranking is db.bacteria[i - 1].
  scratch.resize(count + 1);
  // Results start at slot 1, one per profile; an empty database skips the pass.
  if (count > 0) SimilarityPass(sample, std::span<const std::string>(db.profiles), scratch.data() + 1);
  std::vector<Candidate> candidates = SelectCandidates(scratch.data(), db.list_names, static_cast<int>(count), db.threshold);
  OrderCandidates(candidates);
  for (const Candidate& c : candidates) {
    size_t b = static_cast<size_t>(c.slot - 1);
    out.similarity.push_back({b, c.similarity, ComparedTests(sample, db.bacteria[b].profile)});
  }
  const std::string engine_sample = EngineProfile(sample, db.test_count());
  out.analysis = Analyse(db.engine, engine_sample, db.test_count(), top_k);
  return out;
}

}  // namespace vemko::cli
