#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "support/temp_folder.h"
#include "support/unreadable_paths.h"

namespace tessaly::platform {
namespace {

TEST(FileIo, WriteReplacesALongerFileAndReadsBack) {
  testing::TempFolder folder;
  std::string path = folder / "a.bin";
  ASSERT_FALSE(WriteWholeFile(path, std::string_view("a much longer old content")));
  ASSERT_FALSE(WriteWholeFile(path, std::string_view("new")));
  std::vector<std::uint8_t> bytes{9, 9};
  ASSERT_FALSE(ReadWholeFile(path, bytes, kMiB));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

TEST(FileIo, FailuresNameThePathAndReason) {
  testing::TempFolder folder;
  std::vector<std::uint8_t> bytes;
  auto missing = ReadWholeFile(folder / "missing.sff", bytes, kMiB);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->path, folder / "missing.sff");
  EXPECT_FALSE(missing->reason.empty());

  EXPECT_TRUE(ReadWholeFile(folder.Path(), bytes, kMiB));  // a folder is not a file
  EXPECT_TRUE(WriteWholeFile(folder / "no/such/folder.pcx", std::string_view("x")));
}

TEST(FileIo, ReadsOnlyRegularFilesWithinTheLimitAndAtOnce) {
  testing::TempFolder folder;
  for (const testing::UnreadablePath& c : testing::UnreadablePaths(folder, kMiB)) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(testing::InBoundedChild([&] {
      std::vector<std::uint8_t> bytes{1, 2};
      const auto failure = ReadWholeFile(c.path, bytes, kMiB);
      if (!failure) return false;
      std::fprintf(stderr, "%s: %s\n", failure->path.c_str(), failure->reason.c_str());
      return failure->path == c.path && failure->too_large == c.too_large &&
             (c.too_large || failure->reason == "not a regular file") && bytes.empty();
    }));
  }
  // Exactly at the limit is within it.
  std::vector<std::uint8_t> bytes;
  ASSERT_FALSE(WriteWholeFile(folder / "full", std::vector<std::uint8_t>(kMiB, 7)));
  ASSERT_FALSE(ReadWholeFile(folder / "full", bytes, kMiB));
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(kMiB, 7));
}

TEST(FileIo, AFileThatReportsNoSizeIsReadToItsEnd) {
  std::vector<std::uint8_t> bytes;
  ASSERT_FALSE(ReadWholeFile("/proc/self/status", bytes, kMiB));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("Name:", 0), 0u);
  const auto failure = ReadWholeFile("/proc/self/status", bytes, 16);
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->too_large);
  EXPECT_TRUE(bytes.empty());
}

TEST(FileIo, NothingIsWrittenIntoAFifoOrDevice) {
  testing::TempFolder folder;
  const std::string fifo = testing::UnreadablePaths(folder, kMiB).front().path;
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(testing::InBoundedChild([&] {
      const auto failure = WriteWholeFile(path, std::string_view("data"));
      return failure && failure->reason == "not a regular file";
    }));
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

TEST(FileIo, AFileThatCannotBeWrittenCompletelyIsRemoved) {
  // A file size limit of 10 bytes makes the write stop part way, as a full disk would.
  testing::TempFolder folder;
  std::string path = folder / "cut.pcx";
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  small.rlim_cur = 10;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto failure = WriteWholeFile(path, std::string_view("more than ten bytes of data"));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, path);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tessaly::platform
