#include "cli/identify_batch.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "database/sample_identification.h"
#include "engine/analysis_block.h"

namespace vemko::cli {

int ProcessorCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

void ParallelFor(size_t n, int jobs, const std::function<void(size_t, IdentifyScratch&)>& work) {
  // Small runs of indices a time: few shared counter updates, and the
  // last ones still spread over the threads.
  constexpr size_t kRun = 8;
  std::atomic<size_t> next{0};
  auto worker = [&] {
    IdentifyScratch scratch;
    for (;;) {
      size_t start = next.fetch_add(kRun, std::memory_order_relaxed);
      if (start >= n) return;
      for (size_t i = start; i < std::min(n, start + kRun); ++i) work(i, scratch);
    }
  };
  size_t threads = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), (n + kRun - 1) / kRun);
  if (threads <= 1) {
    worker();
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}

std::vector<std::string> IdentifyBatch(const Database& db, const ResultWriter& writer,
                                       std::span<const SampleItem> items, size_t top_k, int jobs) {
  std::vector<std::string> out(items.size());
  // Blocks of samples for the engine's shared product, small enough that
  // every thread gets runs of them; one sample a block where each keeps
  // every bacterium.
  const size_t runs = 8 * static_cast<size_t>(std::max(jobs, 1));
  const size_t per = top_k > kBlockTop ? 1 : std::clamp<size_t>(items.size() / runs, 1, kBlockSamples);
  ParallelFor((items.size() + per - 1) / per, jobs, [&](size_t block, IdentifyScratch& scratch) {
    std::vector<size_t> at;
    std::vector<std::string_view> samples;
    for (size_t i = block * per; i < std::min(items.size(), (block + 1) * per); ++i) {
      if (!items[i].error.empty()) {
        writer.Append(&out[i], items[i], nullptr);
        continue;
      }
      at.push_back(i);
      samples.push_back(items[i].sample);
    }
    std::vector<Identification> results = IdentifyBlock(db, samples, top_k, scratch);
    for (size_t k = 0; k < at.size(); ++k) writer.Append(&out[at[k]], items[at[k]], &results[k]);
  });
  return out;
}

}  // namespace vemko::cli
