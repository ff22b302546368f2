// One sample identified as the screens identify it, without them: the
// similarity ranking of the candidate window (same pass, same threshold,
// same order) and the probabilistic analysis of the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/database.h"
#include "engine/analysis.h"

namespace vemko::cli {

struct SimilarityHit {
  size_t bacterium;  // into db.bacteria
  int similarity;
  int tests;         // the tests compared: both sample and profile have a value
};

struct Identification {
  std::vector<SimilarityHit> similarity;  // the candidates, in the screen's order
  Analysis analysis;
};

// The places where both texts have a value (a code above the blank).
int ComparedTests(std::string_view sample, std::string_view profile);

// `scratch` is the thread's own buffer, kept between calls.
Identification Identify(const Database& db, std::string_view sample, size_t top_k,
                        std::vector<int>& scratch);

}  // namespace vemko::cli
