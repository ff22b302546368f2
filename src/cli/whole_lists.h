// SPDX-License-Identifier: GPL-3.0-or-later
// The whole lists of many samples (identify --top all) on all threads, in
// bounded memory: a few samples identified ahead, and the one whose turn it
// is made and written in pieces of rows, in order, by whichever threads are
// free. Each thread takes the most urgent work there is: a piece to make
// of the sample being written, then the widths of its pieces, then a
// sample to identify.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/identify_output.h"
#include "cli/worker_pool.h"

namespace vemko::cli {

struct WholeLists {
  const Database& db;
  const ResultWriter& writer;
  WorkerPool& pool;
  size_t piece_bytes;   // about, a piece
  size_t ahead;         // samples identified beyond the one being written
  std::vector<ResultWriter::Cells>& cells;  // the text's numbers of the one being written
  std::vector<std::string>& spare;         // buffers of pieces written, for the next ones

  // Hands the results to `write` in the samples' order, a piece at a time;
  // first: the first piece of a sample's result.
  void Run(std::span<const SampleItem> items, const std::function<void(std::string&&, bool first)>& write);
};

}  // namespace vemko::cli
