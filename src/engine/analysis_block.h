// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "engine/measures.h"

namespace vemko {

// The samples of a block from which the shared product pays.
inline constexpr size_t kBlockSamples = 32;
// The largest top_k whose samples share a pass; beyond it (a ranking that
// keeps every bacterium) a block is best one sample.
inline constexpr size_t kBlockTop = 1024;

// Analyse(bacteria, samples[i], test_count, top_k) for each i, in order;
// a sample's figures do not depend on the others of the block. A top_k
// above kBlockTop (SIZE_MAX: all) takes the samples one at a time through
// the bacteria.
// With `logs`, beside the samples, each non-null entry gets the sample's
// log-likelihood of every bacterium in the analysis's fixed point (left
// as it was for a sample with no used test).
std::vector<Analysis> AnalyseBlock(std::span<const BacteriumEntry> bacteria, std::span<const std::string_view> samples,
                                   int test_count, size_t top_k, std::span<engine::LogFixed* const> logs = {});

}  // namespace vemko
