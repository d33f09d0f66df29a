#include "archive/parallel_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaly::mdlMain {
namespace {

// Rows that share a name (a sprite and those linked to it) name one file: it is written once,
// with the last of them, and counted once, by one writer or by many; the failures come in the
// order of the names' first rows.
TEST(ParallelWrites, EachPathIsWrittenOnceWithItsLastFile) {
  std::vector<std::string> paths;
  for (int k = 0; k < 3000; ++k) paths.push_back("f" + std::to_string(k % 7 == 0 ? k : k / 5));
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    std::mutex mutex;
    std::map<std::string, std::vector<std::size_t>> writes;
    ExportControl control{threads};
    const WritesDone done = WriteInParallel(
        paths,
        [&](std::size_t k, std::vector<std::uint8_t>&) -> std::optional<platform::FileFailure> {
          std::lock_guard lock(mutex);
          writes[paths[k]].push_back(k);
          if (paths[k].ends_with("3")) return platform::FileFailure{paths[k], "refused"};
          return std::nullopt;
        },
        [] {}, control);
    std::map<std::string, std::size_t> last;
    std::vector<std::string> refused;
    for (std::size_t k = 0; k < paths.size(); ++k) {
      if (last.contains(paths[k])) {
        last[paths[k]] = k;
        continue;
      }
      last[paths[k]] = k;
      if (paths[k].ends_with("3")) refused.push_back(paths[k]);
    }
    ASSERT_EQ(writes.size(), last.size());
    for (const auto& [path, ks] : writes) {
      EXPECT_EQ(ks, std::vector<std::size_t>{last[path]}) << path;
    }
    EXPECT_EQ(control.total, static_cast<int>(last.size()));
    EXPECT_EQ(control.written, static_cast<int>(last.size() - refused.size()));
    ASSERT_EQ(done.failures.size(), refused.size());
    for (std::size_t k = 0; k < refused.size(); ++k) EXPECT_EQ(done.failures[k].path, refused[k]);
    EXPECT_EQ(done.firstNotBegun, paths.size());
  }
}

// Files that tell what their writing holds are begun only while it fits beside what the others
// hold: the writers together never hold more than kWritersMemory, but a file that holds more
// alone is written too, by itself.
TEST(ParallelWrites, WritersTogetherHoldNoMoreThanTheirMemory) {
  std::vector<std::string> paths;
  std::vector<std::uint64_t> costs;
  for (int k = 0; k < 200; ++k) {
    paths.push_back("f" + std::to_string(k));
    costs.push_back(k == 100 ? 2 * kWritersMemory : k % 3 == 0 ? kWritersMemory / 3 : 0);
  }
  std::mutex mutex;
  std::uint64_t held = 0;
  std::uint64_t most = 0;
  int beside_the_largest = 0;
  bool largest_writing = false;
  ExportControl control{8};
  const WritesDone done = WriteInParallel(
      paths,
      [&](std::size_t k, std::vector<std::uint8_t>&) -> std::optional<platform::FileFailure> {
        {
          std::lock_guard lock(mutex);
          if (largest_writing && costs[k] > 0) ++beside_the_largest;
          held += costs[k];
          most = std::max(most, held);
          if (k == 100) largest_writing = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(mutex);
        held -= costs[k];
        if (k == 100) largest_writing = false;
        return std::nullopt;
      },
      [] {}, control, [&](std::size_t k) { return costs[k]; });
  EXPECT_TRUE(done.failures.empty());
  EXPECT_EQ(control.written, 200);
  EXPECT_EQ(most, 2 * kWritersMemory);  // the largest, alone
  EXPECT_EQ(beside_the_largest, 0);
}

}  // namespace
}  // namespace tessaly::mdlMain
