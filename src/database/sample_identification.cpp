#include "database/sample_identification.h"

#include <span>

#include "engine/similarity.h"

namespace vemko {

Identification Identify(const Database& db, std::string_view sample, size_t top_k, IdentifyScratch& scratch) {
  Identification out;
  const size_t count = db.bacteria.size();
  scratch.similarity.resize(count);
  scratch.tests.resize(count);
  if (count > 0)
    SimilarityPass(sample, std::span<const std::string>(db.profiles), scratch.similarity.data(), scratch.tests.data());
  out.candidates = db.order.Rank(scratch.similarity, db.threshold, top_k, &scratch.best, &scratch.keys);
  for (uint32_t b : scratch.best) out.similarity.push_back({b, scratch.similarity[b], scratch.tests[b]});
  const std::string engine_sample = EngineProfile(sample, db.test_count());
  out.analysis = Analyse(db.engine, engine_sample, db.test_count(), top_k);
  out.answer = DecideAnswer(LikelihoodsOf(db.engine, engine_sample, db.test_count()), db.names, db.taxa, db.engine,
                            engine_sample, db.test_count());
  return out;
}

}  // namespace vemko
