// Many samples identified on several threads, their results in the order
// of the samples.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/identify_output.h"

namespace vemko::cli {

// Runs work(i, scratch) for every i in [0, n) on `jobs` threads (each with
// a scratch buffer of its own) and returns when all are done.
void ParallelFor(size_t n, int jobs, const std::function<void(size_t, IdentifyScratch&)>& work);

// The formatted result of every sample, in the order of the samples; top_k
// bounds both lists.
std::vector<std::string> IdentifyBatch(const Database& db, const ResultWriter& writer,
                                       std::span<const SampleItem> items, size_t top_k, int jobs);

// The number of processors, at least 1.
int ProcessorCount();

}  // namespace vemko::cli
