// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/sample_identification.h"

#include <algorithm>
#include <span>

#include "engine/analysis_block.h"
#include "engine/answer_scores.h"
#include "engine/similarity.h"

namespace vemko {

namespace {

// The similarity ranking of the candidate window.
void RankBySimilarity(const Database& db, std::string_view sample, size_t top_k, IdentifyScratch& scratch,
                      Identification& out) {
  const size_t count = db.bacteria.size();
  scratch.similarity.resize(count);
  scratch.tests.resize(count);
  if (count > 0)
    SimilarityPass(sample, std::span<const std::string_view>(db.profiles), scratch.similarity.data(), scratch.tests.data());
  // Rank leaves the first top_k candidates in scratch.best and returns how many there are in all,
  // so out.candidates can exceed the length of the list. Each number left there is a place in
  // db.bacteria and in the two score buffers alike.
  out.candidates = db.order().Rank(scratch.similarity, db.threshold, top_k, &scratch.best, &scratch.keys);
  for (uint32_t b : scratch.best) out.similarity.push_back({b, scratch.similarity[b], scratch.tests[b]});
}

// With null logs the log-likelihoods are worked out here from the sample. Each call refills
// scratch.likelihoods, and the answer is decided from it before the next sample can overwrite it.
LabAnswer AnswerOf(const Database& db, std::string_view engine_sample, const engine::LogFixed* logs,
                   IdentifyScratch& scratch) {
  LikelihoodsInto(db.engine, engine_sample, db.test_count(), &db.answer_tables(), scratch.likelihoods, logs);
  return DecideAnswer(scratch.likelihoods, db.names, db.taxa(), db.engine, engine_sample, db.test_count());
}

}  // namespace

Identification Identify(const Database& db, std::string_view sample, size_t top_k, IdentifyScratch& scratch) {
  return Identify(db, sample, top_k, top_k, scratch);
}

Identification Identify(const Database& db, std::string_view sample, size_t similarity_top, size_t willcox_top,
                        IdentifyScratch& scratch) {
  Identification out;
  RankBySimilarity(db, sample, similarity_top, scratch, out);
  // Through the block's kernel, as the tools' blocks go, so that every
  // client gets the same figures to the last bit.
  const std::string engine_sample = EngineProfile(sample, db.test_count());
  const std::string_view view = engine_sample;
  // These logs lie inside scratch.likelihoods, which AnswerOf hands to LikelihoodsInto together
  // with the pointer to them. The vector must not be resized between the analysis and the answer,
  // or that pointer would dangle.
  std::vector<engine::LogFixed>& logs = scratch.likelihoods.logs;
  logs.resize(db.engine.size());
  engine::LogFixed* const into[] = {logs.data()};
  out.analysis = std::move(AnalyseBlock(db.engine, {&view, 1}, db.test_count(), willcox_top, into).front());
  out.answer = AnswerOf(db, engine_sample, logs.data(), scratch);
  // One sample a call (the screens, the whole lists): nothing is kept for
  // the next.
  scratch.likelihoods = SampleLikelihoods();
  return out;
}

std::vector<Identification> IdentifyBlock(const Database& db, std::span<const std::string_view> samples, size_t top_k,
                                          IdentifyScratch& scratch) {
  std::vector<Identification> out(samples.size());
  std::vector<std::string> engine_samples;
  engine_samples.reserve(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    RankBySimilarity(db, samples[i], top_k, scratch, out[i]);
    engine_samples.push_back(EngineProfile(samples[i], db.test_count()));
  }
  // The views are taken only once all the strings are in place: a short string keeps its bytes
  // within itself, so a view of it would not survive the vector moving it.
  const std::vector<std::string_view> views(engine_samples.begin(), engine_samples.end());
  const size_t n = db.engine.size();
  // With the default limit of 524288 and 1000 bacteria, a block of 524 samples still hands its
  // logs over; one of 525 does not, and its answers get null below.
  const bool hand_logs = n * samples.size() <= scratch.answer_logs;
  std::vector<engine::LogFixed*> into;
  if (hand_logs) {
    scratch.block_logs.resize(n * samples.size());
    // Each sample owns n consecutive logs: with 1000 bacteria, sample 2 starts at 2000.
    for (size_t i = 0; i < samples.size(); ++i) into.push_back(scratch.block_logs.data() + i * n);
  }
  std::vector<Analysis> analyses = AnalyseBlock(db.engine, views, db.test_count(), top_k, into);
  for (size_t i = 0; i < samples.size(); ++i) {
    out[i].analysis = std::move(analyses[i]);
    out[i].answer = AnswerOf(db, views[i], hand_logs ? into[i] : nullptr, scratch);
  }
  // Assigning fresh objects gives the memory back, which clear() would not. The ranking's buffers
  // are kept either way.
  if (!scratch.keep_answer_vectors) {
    scratch.likelihoods = SampleLikelihoods();
    scratch.block_logs = std::vector<engine::LogFixed>();
  }
  return out;
}

}  // namespace vemko
