#include "archive/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessaly::mdlMain {
namespace {

// Each job runs once in every run, runs following one another on the kept threads; two threads
// running at once, and a job that runs jobs of its own, each see theirs all run.
TEST(WorkerThreads, EveryJobRunsOnceWhoeverRunsThem) {
  constexpr std::size_t kJobs = 300;
  for (int run = 0; run < 50; ++run) {
    std::vector<std::atomic<int>> ran(kJobs);
    RunOnWorkerThreads(kJobs, [&](std::size_t k) { ++ran[k]; });
    for (std::size_t k = 0; k < kJobs; ++k) ASSERT_EQ(ran[k].load(), 1) << run << " " << k;
  }

  std::vector<std::atomic<int>> ran(2 * kJobs);
  std::thread other([&] {
    for (int run = 0; run < 20; ++run) {
      RunOnWorkerThreads(kJobs, [&](std::size_t k) { ++ran[kJobs + k]; });
    }
  });
  for (int run = 0; run < 20; ++run) {
    RunOnWorkerThreads(kJobs, [&](std::size_t k) { ++ran[k]; });
  }
  other.join();
  for (const std::atomic<int>& count : ran) EXPECT_EQ(count.load(), 20);

  std::atomic<int> inner = 0;
  RunOnWorkerThreads(4, [&](std::size_t) { RunOnWorkerThreads(5, [&](std::size_t) { ++inner; }); });
  EXPECT_EQ(inner.load(), 20);
}

}  // namespace
}  // namespace tessaly::mdlMain
