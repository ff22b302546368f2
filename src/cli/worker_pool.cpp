// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/worker_pool.h"

#include <algorithm>
#include <atomic>

namespace vemko::cli {

// Worker threads and callers meet at one locked queue of tasks. ParallelFor puts its helper tasks
// at the front, ahead of those from Submit, which join the back, and the calling thread works
// alongside them. Each worker keeps one scratch buffer by its index, while buffer 0 serves the
// calling thread, so two threads must not call in at once. On destruction the queue is emptied
// before the threads are joined.
WorkerPool::WorkerPool(int jobs) : scratch_(static_cast<size_t>(std::max(jobs, 1))) {
  for (size_t w = 1; w < scratch_.size(); ++w) threads_.emplace_back([this, w] { Work(w); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Work(size_t worker) {
  for (;;) {
    std::function<void(IdentifyScratch&)> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // Stopping counts once the queue is empty, so a task already submitted still runs and its
      // Wait() returns.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task(scratch_[worker]);
  }
}

void WorkerPool::ParallelFor(size_t n, const std::function<void(size_t, IdentifyScratch&)>& work) {
  // Small runs of indices a time: few shared counter updates, and the
  // last ones still spread over the threads; one a time for few.
  const size_t kRun = std::clamp<size_t>(n / (4 * scratch_.size()), 1, 8);
  // With 4 threads and n = 100, kRun is 100 / 16 = 6 and runs is 17, the last holding 4 indices.
  const size_t runs = (n + kRun - 1) / kRun;
  // Shared with workers that may come to it after the caller has gone on:
  // they find nothing left and touch only this.
  struct Shared {
    std::atomic<size_t> next{0};
    // Counts indices not yet finished, whereas next counts those handed out.
    std::atomic<size_t> left{0};
    std::mutex mutex;
    std::condition_variable all_done;
    const std::function<void(size_t, IdentifyScratch&)>* work = nullptr;
  };
  auto shared = std::make_shared<Shared>();
  shared->left = n;
  shared->work = &work;
  auto take = [n, kRun](Shared& s, IdentifyScratch& scratch) {
    for (;;) {
      size_t start = s.next.fetch_add(kRun, std::memory_order_relaxed);
      if (start >= n) return;
      const size_t end = std::min(n, start + kRun);
      for (size_t i = start; i < end; ++i) (*s.work)(i, scratch);
      if (s.left.fetch_sub(end - start) == end - start) {
        // Taking the lock keeps this notice from falling between the caller's check of left and
        // its sleep.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.all_done.notify_all();
      }
    }
  };
  // The caller takes a run itself, hence one helper fewer; n = 0 needs none.
  const size_t helpers = std::min(threads_.size(), runs > 0 ? runs - 1 : 0);
  if (helpers > 0) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t h = 0; h < helpers; ++h) queue_.emplace_front([shared, take](IdentifyScratch& s) { take(*shared, s); });
    }
    ready_.notify_all();
  }
  take(*shared, scratch_[0]);
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->all_done.wait(lock, [&] { return shared->left.load() == 0; });
}

std::shared_ptr<WorkerPool::Task> WorkerPool::Submit(std::function<void(IdentifyScratch&)> task) {
  auto handle = std::make_shared<Task>();
  auto run = [handle, task = std::move(task)](IdentifyScratch& scratch) {
    task(scratch);
    std::lock_guard<std::mutex> lock(handle->mutex_);
    handle->done_ = true;
    handle->done_cv_.notify_all();
  };
  // Without pool threads nothing would empty the queue, so the task is done before the handle is
  // returned.
  if (threads_.empty()) {
    run(scratch_[0]);
    return handle;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.emplace_back(std::move(run));
  }
  ready_.notify_one();
  return handle;
}

void WorkerPool::Task::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_cv_.wait(lock, [this] { return done_; });
}

}  // namespace vemko::cli
