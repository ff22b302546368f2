// SPDX-License-Identifier: GPL-3.0-or-later
// The threads of a run: every index of a run done once, on the caller and
// the workers, while a long task holds one of them; the runs after it,
// on the same threads, as whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "cli/worker_pool.h"

namespace vemko::cli {
namespace {

TEST(WorkerPool, EveryIndexOnceWhileATaskHoldsAWorker) {
  for (int jobs : {1, 2, 5}) {
    WorkerPool pool(jobs);
    std::atomic<bool> release{false};
    std::atomic<int> task_runs{0};
    // A task that holds its worker until the runs below are done.
    auto task = pool.Submit([&](IdentifyScratch&) {
      while (jobs > 1 && !release.load()) std::this_thread::yield();
      ++task_runs;
    });
    for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{100}, size_t{1000}}) {
      std::vector<std::atomic<int>> seen(n);
      pool.ParallelFor(n, [&](size_t i, IdentifyScratch&) { ++seen[i]; });
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i].load(), 1) << jobs << " " << n << " " << i;
    }
    release = true;
    task->Wait();
    EXPECT_EQ(task_runs.load(), 1);
  }
}

}  // namespace
}  // namespace vemko::cli
