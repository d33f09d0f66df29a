#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "support/file_size_limit.h"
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

// Large enough that most of the buffer lies in huge pages, and not a multiple of one, so that the
// ends of the block lie in ordinary pages.
TEST(FileIo, ALargeFileReadsBackExactlyIntoAReusedBuffer) {
  testing::TempFolder folder;
  std::vector<std::uint8_t> content((5 << 20) + 123);
  for (std::size_t k = 0; k < content.size(); ++k) {
    content[k] = static_cast<std::uint8_t>(k * 31 + k / 4099);
  }
  const std::string large = folder / "large.sff";
  const std::string small = folder / "small.sff";
  ASSERT_FALSE(WriteWholeFile(large, content));
  ASSERT_FALSE(WriteWholeFile(small, std::string_view("sff")));
  FileBytes bytes;
  for (const std::string& path : {small, large, small}) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(ReadWholeFile(path, bytes, 8 * kMiB));
    const std::vector<std::uint8_t> read(bytes.begin(), bytes.end());
    if (path == large) {
      EXPECT_TRUE(read == content);
    } else {
      EXPECT_EQ(std::string(read.begin(), read.end()), "sff");
    }
  }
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

std::string Content(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(path, bytes, kMiB)) return "(unreadable)";
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileIo, AWriteKilledOrFailingHalfWayLeavesTheOldFileAndNothingElse) {
  const std::string kData = "more than ten bytes of new data";
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "failed");
    testing::TempFolder folder;
    const std::string path = folder / "cut.pcx";
    ASSERT_FALSE(WriteWholeFile(path, std::string_view("old")));
    // Files may grow to 10 bytes: the write stops part way.
    int status = testing::RunWithFileSizeLimit(10, killed, [&] {
      auto failure = WriteWholeFile(path, std::string_view(kData));
      return failure && failure->path == path && !failure->reason.empty() ? 3 : 4;
    });
    if (killed) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 3);
    }
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"cut.pcx"});
  }
}

constexpr Replace kBothWays[] = {Replace::ByRename, Replace::BySwap};

const char* NameOf(Replace how) {
  return how == Replace::ByRename ? "by rename" : "by swap";
}

TEST(FileIo, WhatLiesUnderTheNameIsReplacedNeverWrittenThrough) {
  for (Replace how : kBothWays) {
    SCOPED_TRACE(NameOf(how));
    testing::TempFolder folder;
    testing::TempFolder outside;
    ASSERT_FALSE(WriteWholeFile(outside / "target", std::string_view("outside")));
    std::filesystem::create_symlink(outside / "target", folder / "linked.pcx");
    std::filesystem::create_hard_link(outside / "target", folder / "hard.pcx");
    std::filesystem::create_symlink(outside / "missing", folder / "dangling.pcx");
    ASSERT_FALSE(WriteWholeFile(folder / "plain.pcx", std::string_view("a longer old file")));

    const std::vector<std::string> names = {"dangling.pcx", "hard.pcx", "linked.pcx", "new.pcx",
                                            "plain.pcx"};
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      ASSERT_FALSE(WriteWholeFile(folder / name, std::string_view("new"), how));
      EXPECT_EQ(Content(folder / name), "new");
      EXPECT_FALSE(std::filesystem::is_symlink(folder / name));
    }
    EXPECT_EQ(Content(outside / "target"), "outside");
    EXPECT_FALSE(std::filesystem::exists(outside / "missing"));
    EXPECT_EQ(NamesIn(folder.Path()), names);  // and no temporary file
  }
}

TEST(FileIo, ANewFileGetsThePermissionsTheUmaskAllows) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "a.txt", std::string_view("old")));
  ::chmod((folder / "a.txt").c_str(), 0600);
  mode_t old_mask = ::umask(027);
  auto failure = WriteWholeFile(folder / "a.txt", std::string_view("new"));
  ::umask(old_mask);
  ASSERT_FALSE(failure);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "a.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(FileIo, ATargetThatCannotBeReplacedLeavesNoTemporaryFile) {
  for (Replace how : kBothWays) {
    SCOPED_TRACE(NameOf(how));
    testing::TempFolder folder;
    std::filesystem::create_directory(folder / "taken.pcx");
    ASSERT_FALSE(WriteWholeFile(folder / "taken.pcx/inside.txt", std::string_view("kept")));
    auto failure = WriteWholeFile(folder / "taken.pcx", std::string_view("x"), how);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, folder / "taken.pcx");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"taken.pcx"});
    EXPECT_EQ(Content(folder / "taken.pcx/inside.txt"), "kept");
  }
}

TEST(FileIo, AnUncommittedReplacementLeavesTheTargetAsItWas) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "log.txt", std::string_view("old")));
  {
    ReplacementFile file;
    ASSERT_FALSE(file.Open(folder / "log.txt"));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_FALSE(file.Write(bytes));
    EXPECT_EQ(Content(folder / "log.txt"), "old");
  }
  EXPECT_EQ(Content(folder / "log.txt"), "old");
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"log.txt"});
}

}  // namespace
}  // namespace tessaly::platform
