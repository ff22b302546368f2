// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/identify_batch.h"

#include <algorithm>
#include <thread>

#include "cli/whole_lists.h"
#include "database/sample_identification.h"
#include "engine/analysis_block.h"

namespace vemko::cli {

int ProcessorCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

void ParallelFor(size_t n, int jobs, const std::function<void(size_t, IdentifyScratch&)>& work) {
  WorkerPool pool(static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), std::max<size_t>(n / 8, 1))));
  pool.ParallelFor(n, work);
}

std::vector<std::string> IdentifyBatch(const Database& db, const ResultWriter& writer,
                                       std::span<const SampleItem> items, size_t top_k, int jobs) {
  std::vector<std::string> out;
  IdentifyRun run(db, writer, top_k, jobs);
  run.Block(items, [&](std::string&& piece, bool first) {
    if (first) out.emplace_back();
    out.back() += piece;
  });
  return out;
}

IdentifyRun::IdentifyRun(const Database& db, const ResultWriter& writer, size_t top_k, int jobs, size_t piece_bytes)
    : db_(db), writer_(writer), top_k_(top_k), piece_bytes_(piece_bytes), pool_(jobs) {}

void IdentifyRun::Block(std::span<const SampleItem> items,
                        const std::function<void(std::string&&, bool first)>& write) {
  if (top_k_ != SIZE_MAX || !writer_.Pieced()) {
    // Short results, all at once: blocks of samples for the engine's shared
    // product, small enough that every thread gets runs of them; one sample
    // a block where each keeps every bacterium.
    std::vector<std::string> out(items.size());
    const size_t runs = 8 * static_cast<size_t>(std::max(pool_.jobs(), 1));
    const size_t per = top_k_ > kBlockTop ? 1 : std::clamp<size_t>(items.size() / runs, 1, kBlockSamples);
    // The answers' share of the block's log-likelihoods: 64 MB over the threads.
    const size_t answer_logs = std::max<size_t>(size_t{1} << 19, (size_t{1} << 23) / static_cast<size_t>(std::max(pool_.jobs(), 1)));
    pool_.ParallelFor((items.size() + per - 1) / per, [&](size_t block, IdentifyScratch& scratch) {
      scratch.answer_logs = answer_logs;
      scratch.keep_answer_vectors = pool_.jobs() == 1;
      std::vector<size_t> at;
      std::vector<std::string_view> samples;
      for (size_t i = block * per; i < std::min(items.size(), (block + 1) * per); ++i) {
        if (!items[i].error.empty()) {
          writer_.Append(&out[i], items[i], nullptr);
          continue;
        }
        at.push_back(i);
        samples.push_back(items[i].sample);
      }
      std::vector<Identification> results = IdentifyBlock(db_, samples, top_k_, scratch);
      for (size_t k = 0; k < at.size(); ++k) writer_.Append(&out[at[k]], items[at[k]], &results[k]);
    });
    for (std::string& result : out) write(std::move(result), true);
    return;
  }
  // The whole lists: a few samples identified ahead, the one whose turn it
  // is written in pieces; what is held does not grow with the samples of a
  // block, nor much with the threads.
  const size_t ahead = static_cast<size_t>(std::clamp(pool_.jobs() - 1, 0, 4));
  WholeLists{db_, writer_, pool_, piece_bytes_, ahead, cells_, spare_}.Run(items, write);
}

}  // namespace vemko::cli
