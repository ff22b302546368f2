// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/whole_lists.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "database/sample_identification.h"

namespace vemko::cli {
namespace {

enum class Phase { kIdentifying, kIdentified, kMeasuring, kMaking };

// A sample in hand: identified, then its pieces measured, then made.
struct InHand {
  const SampleItem* item = nullptr;
  std::unique_ptr<Identification> result;  // null for a refused row
  Phase phase = Phase::kIdentifying;
  size_t rows = 0, piece_rows = 1, pieces = 1;
  size_t next_measure = 0, measured = 0;
  std::vector<ResultWriter::Widths> widths;  // by piece
  ResultWriter::Widths all;
  size_t next_make = 0, written = 0;
  std::vector<std::string> text;
  std::vector<char> made;
  size_t From(size_t k) const { return std::min(rows, k * piece_rows); }
};

}  // namespace

void WholeLists::Run(std::span<const SampleItem> items,
                     const std::function<void(std::string&&, bool first)>& write) {
  constexpr size_t kRowBytes = 160;  // about, in text and JSON
  const size_t piece_rows = std::max<size_t>(piece_bytes / kRowBytes, 1);
  // No piece is begun more than a thread's share ahead of the last written.
  const size_t window = static_cast<size_t>(pool.jobs());
  const bool measures = writer.Measures();
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<InHand> hand;  // front: the one being written
  size_t started = 0, done = 0;
  bool writing = false;

  // The front's next phase, once it is identified (under the lock).
  auto advance = [&] {
    if (hand.empty()) return;
    InHand& f = hand.front();
    if (f.phase != Phase::kIdentified) return;
    f.rows = ResultWriter::Rows(f.result.get());
    f.piece_rows = piece_rows;
    f.pieces = std::max<size_t>((f.rows + piece_rows - 1) / piece_rows, 1);
    f.widths.assign(f.pieces, ResultWriter::HeadWidths());
    f.all = ResultWriter::HeadWidths();
    f.text.assign(f.pieces, std::string());
    f.made.assign(f.pieces, 0);
    if (measures && f.result) cells.resize(f.result->analysis.ranked.size());
    f.phase = measures ? Phase::kMeasuring : Phase::kMaking;
  };

  auto work = [&](size_t worker, IdentifyScratch& scratch) {
    // The first sample makes the candidate order; a second thread makes
    // the answer's tables beside it.
    if (worker == 1 && !items.empty()) db.answer_tables();
    std::unique_lock<std::mutex> lock(mutex);
    while (done < items.size()) {
      InHand* f = hand.empty() ? nullptr : &hand.front();
      if (f && f->phase == Phase::kMaking && f->next_make < f->pieces && f->next_make < f->written + window) {
        const size_t k = f->next_make++;
        std::string piece;
        if (!spare.empty()) {
          piece = std::move(spare.back());
          spare.pop_back();
        }
        lock.unlock();
        piece.clear();
        piece.reserve(piece_bytes + piece_bytes / 4);
        writer.AppendRows(&piece, *f->item, f->result.get(), f->all, f->From(k), f->From(k + 1),
                          measures && f->result ? cells.data() : nullptr);
        lock.lock();
        f->text[k] = std::move(piece);
        f->made[k] = 1;
        // One thread writes at a time, in order; the others go on making.
        if (writing) continue;
        writing = true;
        while (!hand.empty() && hand.front().phase == Phase::kMaking) {
          InHand& w = hand.front();
          if (w.written == w.pieces) {
            hand.pop_front();
            ++done;
            advance();
            continue;
          }
          if (!w.made[w.written]) break;
          std::string text = std::move(w.text[w.written]);
          const bool first = w.written == 0;
          lock.unlock();
          write(std::move(text), first);
          lock.lock();
          // Its buffer serves again: the pieces are not allocated anew.
          if (spare.size() < window) spare.push_back(std::move(text));
          ++w.written;
          changed.notify_all();
        }
        writing = false;
        changed.notify_all();
        continue;
      }
      if (f && f->phase == Phase::kMeasuring && f->next_measure < f->pieces) {
        const size_t k = f->next_measure++;
        lock.unlock();
        // Each thread works on its own copy: neighbours in one vector share cache lines.
        ResultWriter::Widths w = ResultWriter::HeadWidths();
        writer.Measure(f->result.get(), f->From(k), f->From(k + 1), &w, f->result ? cells.data() : nullptr);
        lock.lock();
        f->widths[k] = w;
        if (++f->measured == f->pieces) {
          for (const ResultWriter::Widths& pw : f->widths)
            for (size_t c = 0; c < f->all.column.size(); ++c) f->all.column[c] = std::max(f->all.column[c], pw.column[c]);
          f->phase = Phase::kMaking;
          changed.notify_all();
        }
        continue;
      }
      if (started < items.size() && hand.size() <= ahead) {
        hand.emplace_back();
        InHand& s = hand.back();
        s.item = &items[started++];
        if (!s.item->error.empty()) {
          s.phase = Phase::kIdentified;
          advance();
          changed.notify_all();
          continue;
        }
        s.result = std::make_unique<Identification>();
        Identification* into = s.result.get();
        const SampleItem* item = s.item;
        lock.unlock();
        *into = Identify(db, item->sample, SIZE_MAX, scratch);
        lock.lock();
        // The deque's elements stay where they are as it grows at the back.
        for (InHand& h : hand)
          if (h.result.get() == into) h.phase = Phase::kIdentified;
        advance();
        changed.notify_all();
        continue;
      }
      changed.wait(lock);
    }
    changed.notify_all();
  };
  pool.ParallelFor(static_cast<size_t>(pool.jobs()), work);
}

}  // namespace vemko::cli
