// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads kept for a whole run: a run of indices shared out to them
// (the caller works too), and single tasks that run beside it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "database/sample_identification.h"

namespace vemko::cli {

class WorkerPool {
 public:
  // jobs threads in all: the caller's and jobs - 1 of the pool's.
  explicit WorkerPool(int jobs);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int jobs() const { return static_cast<int>(scratch_.size()); }

  // Runs work(i, scratch) for every i in [0, n), on the caller and the idle
  // workers (each with a scratch buffer of its own); returns when all are
  // done. A worker busy with a task joins when it is free, if any are left.
  void ParallelFor(size_t n, const std::function<void(size_t, IdentifyScratch&)>& work);

  // Runs task(scratch) on a worker (on the caller when there is none);
  // Wait() returns when it is done.
  class Task {
   public:
    void Wait();

   private:
    friend class WorkerPool;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
  };
  std::shared_ptr<Task> Submit(std::function<void(IdentifyScratch&)> task);

 private:
  void Work(size_t worker);

  std::vector<IdentifyScratch> scratch_;  // [0]: the caller's
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void(IdentifyScratch&)>> queue_;
  bool stop_ = false;
};

}  // namespace vemko::cli
