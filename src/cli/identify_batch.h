// SPDX-License-Identifier: GPL-3.0-or-later
// Many samples identified on several threads, their results in the order
// of the samples.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/identify_output.h"
#include "cli/worker_pool.h"

namespace vemko::cli {

// Runs work(i, scratch) for every i in [0, n) on `jobs` threads (each with
// a scratch buffer of its own) and returns when all are done.
void ParallelFor(size_t n, int jobs, const std::function<void(size_t, IdentifyScratch&)>& work);

// A run of `vemko identify`: one pool of threads for all its blocks.
class IdentifyRun {
 public:
  // About the most output a thread makes before it is written: a long
  // result (the whole lists of a large database) goes out in pieces of rows.
  static constexpr size_t kPieceBytes = 256 << 10;

  IdentifyRun(const Database& db, const ResultWriter& writer, size_t top_k, int jobs,
              size_t piece_bytes = kPieceBytes);
  // Identifies the samples and hands their results to `write` in their
  // order, a piece at a time; first: the first piece of a sample's result.
  void Block(std::span<const SampleItem> items, const std::function<void(std::string&&, bool first)>& write);

 private:
  const Database& db_;
  const ResultWriter& writer_;
  size_t top_k_;
  size_t piece_bytes_;
  WorkerPool pool_;
  std::vector<std::string> spare_;  // buffers of pieces written, for the next ones
  std::vector<ResultWriter::Cells> cells_;  // of the result being written
};

// The formatted result of every sample, in the order of the samples; top_k
// bounds both lists.
std::vector<std::string> IdentifyBatch(const Database& db, const ResultWriter& writer,
                                       std::span<const SampleItem> items, size_t top_k, int jobs);

// The number of processors, at least 1.
int ProcessorCount();

}  // namespace vemko::cli
