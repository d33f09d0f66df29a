#include "archive/parallel_writes.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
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

}  // namespace
}  // namespace tessaly::mdlMain
