// SPDX-License-Identifier: GPL-3.0-or-later
// One sample identified against the database as the screens identify it:
// the similarity ranking of the candidate window (same pass, same
// threshold, same order) and the probabilistic analysis of the engine. The
// tools identify with it, and so does the analysis window's record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/answer.h"
#include "database/database.h"
#include "engine/analysis.h"

namespace vemko {

struct SimilarityHit {
  size_t bacterium;  // into db.bacteria
  int similarity;
  int tests;         // the tests compared: both sample and profile have a value
};

struct Identification {
  std::vector<SimilarityHit> similarity;  // the candidates, in the screen's order
  size_t candidates = 0;                  // how many there are in all
  Analysis analysis;
  LabAnswer answer;                       // the answer to act on
};

// A thread's buffers, kept between samples.
struct IdentifyScratch {
  std::vector<int> similarity;
  std::vector<uint16_t> tests;
  std::vector<uint64_t> keys;
  std::vector<uint32_t> best;
  SampleLikelihoods likelihoods;
  std::vector<engine::LogFixed> block_logs;
  // The most log-likelihoods the analysis hands the answer for a block (8
  // bytes a bacterium and sample); a larger block's answers work them out
  // again, a sample at a time.
  size_t answer_logs = size_t{1} << 19;
  // The answer's vectors kept from block to block (quicker; on many
  // threads each idle one would hold its own).
  bool keep_answer_vectors = false;
};

// The first top_k of each list: the similarity candidates and the Willcox
// scores (SIZE_MAX: all).
Identification Identify(const Database& db, std::string_view sample, size_t top_k, IdentifyScratch& scratch);
// The same with a bound of each list of its own.
Identification Identify(const Database& db, std::string_view sample, size_t similarity_top, size_t willcox_top,
                        IdentifyScratch& scratch);

// Identify of each sample, in order, the engine's analyses of all of them
// in one block (AnalyseBlock).
std::vector<Identification> IdentifyBlock(const Database& db, std::span<const std::string_view> samples, size_t top_k,
                                          IdentifyScratch& scratch);

}  // namespace vemko
