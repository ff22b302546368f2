#include "cli/identify_batch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <deque>
#include <memory>
#include <thread>

#include "database/sample_identification.h"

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

IdentifyRun::IdentifyRun(const Database& db, const ResultWriter& writer, size_t top_k, int jobs)
    : db_(db), writer_(writer), top_k_(top_k), pool_(jobs) {}

void IdentifyRun::Block(std::span<const SampleItem> items,
                        const std::function<void(std::string&&, bool first)>& write) {
  if (top_k_ != SIZE_MAX || !writer_.Pieced()) {
    // Short results: a sample a task, all at once.
    std::vector<std::string> out(items.size());
    pool_.ParallelFor(items.size(), [&](size_t i, IdentifyScratch& scratch) {
      const SampleItem& item = items[i];
      if (!item.error.empty()) {
        writer_.Append(&out[i], item, nullptr);
        return;
      }
      Identification result = Identify(db_, item.sample, top_k_, scratch);
      writer_.Append(&out[i], item, &result);
    });
    for (std::string& result : out) write(std::move(result), true);
    return;
  }
  // The whole lists: a few samples identified ahead, each on a thread of
  // its own, while the threads together write the one whose turn it is in
  // pieces. What is held does not grow with the samples of a block.
  const int jobs = pool_.jobs();
  const size_t ahead = static_cast<size_t>(std::clamp(jobs - 1, 0, 4));
  struct Pending {
    std::unique_ptr<Identification> result;
    std::shared_ptr<WorkerPool::Task> task;
  };
  std::deque<Pending> pending;
  size_t next = 0;
  auto start = [&] {
    const SampleItem& item = items[next++];
    Pending p;
    if (item.error.empty()) {
      p.result = std::make_unique<Identification>();
      Identification* into = p.result.get();
      p.task = pool_.Submit([this, into, &item](IdentifyScratch& scratch) {
        *into = Identify(db_, item.sample, top_k_, scratch);
      });
    }
    pending.push_back(std::move(p));
  };
  for (size_t i = 0; i < items.size(); ++i) {
    if (pending.empty()) start();
    Pending p = std::move(pending.front());
    pending.pop_front();
    while (next < items.size() && pending.size() < ahead) start();
    if (p.task) p.task->Wait();
    Pieces(items[i], p.result.get(), write);
  }
}

void IdentifyRun::Pieces(const SampleItem& item, const Identification* result,
                         const std::function<void(std::string&&, bool first)>& write) {
  const size_t rows = ResultWriter::Rows(result);
  constexpr size_t kRowBytes = 160;  // about, in text and JSON
  const size_t piece_rows = kPieceBytes / kRowBytes;
  const size_t pieces = std::max<size_t>((rows + piece_rows - 1) / piece_rows, 1);
  auto from = [&](size_t k) { return std::min(rows, k * piece_rows); };
  std::vector<ResultWriter::Widths> widths(pieces, ResultWriter::HeadWidths());
  // Each thread works on its own copy: neighbours in one vector share cache lines.
  // The text's numbers are made once, for the widths, and kept for the rows.
  if (writer_.Measures() && result) cells_.resize(result->analysis.ranked.size());
  ResultWriter::Cells* kept = writer_.Measures() && result ? cells_.data() : nullptr;
  pool_.ParallelFor(pieces, [&](size_t k, IdentifyScratch&) {
    ResultWriter::Widths w = ResultWriter::HeadWidths();
    writer_.Measure(result, from(k), from(k + 1), &w, kept);
    widths[k] = w;
  });
  ResultWriter::Widths all = ResultWriter::HeadWidths();
  for (const ResultWriter::Widths& w : widths)
    for (size_t c = 0; c < all.column.size(); ++c) all.column[c] = std::max(all.column[c], w.column[c]);
  // The pieces are made on all threads, in order, each written as soon as
  // it and those before it are done, by the thread that finished it; none
  // is begun more than a thread's share ahead of the last written.
  const size_t window = static_cast<size_t>(pool_.jobs());
  std::vector<std::string> text(pieces);
  std::vector<char> done(pieces, 0);
  std::mutex mutex;
  std::condition_variable written_cv;
  size_t written = 0;
  pool_.ParallelFor(pieces, [&](size_t k, IdentifyScratch&) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      written_cv.wait(lock, [&] { return k < written + window; });
    }
    std::string piece;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    piece.clear();
    piece.reserve(kPieceBytes + kPieceBytes / 4);
    writer_.AppendRows(&piece, item, result, all, from(k), from(k + 1), kept);
    std::lock_guard<std::mutex> lock(mutex);
    text[k] = std::move(piece);
    done[k] = 1;
    if (k != written) return;
    while (written < pieces && done[written]) {
      write(std::move(text[written]), written == 0);
      // Its buffer serves again: the pieces are not allocated anew.
      if (spare_.size() < window) spare_.push_back(std::move(text[written]));
      text[written] = std::string();
      ++written;
    }
    written_cv.notify_all();
  });
}

}  // namespace vemko::cli
