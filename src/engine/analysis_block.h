// The analysis of several samples at once: the same results as Analyse of
// each within rounding (ties broken alike), the tallies of the gains for
// all of them from one matrix product per run of bacteria.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis.h"
#include "engine/bacteria.h"

namespace vemko {

// The samples of a block from which the shared product pays.
inline constexpr size_t kBlockSamples = 32;

// Analyse(bacteria, samples[i], test_count, top_k) for each i, in order.
// A top_k beyond the ranking's small lists (SIZE_MAX: all) analyses the
// samples one by one.
std::vector<Analysis> AnalyseBlock(std::span<const BacteriumEntry> bacteria, std::span<const std::string_view> samples,
                                   int test_count, size_t top_k);

}  // namespace vemko
