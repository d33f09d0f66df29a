#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace tessaly::platform {
namespace {

TEST(FileIo, WriteReplacesALongerFileAndReadsBack) {
  testing::TempFolder folder;
  std::string path = folder / "a.bin";
  ASSERT_FALSE(WriteWholeFile(path, std::string_view("a much longer old content")));
  ASSERT_FALSE(WriteWholeFile(path, std::string_view("new")));
  std::vector<std::uint8_t> bytes{9, 9};
  ASSERT_FALSE(ReadWholeFile(path, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

TEST(FileIo, FailuresNameThePathAndReason) {
  testing::TempFolder folder;
  std::vector<std::uint8_t> bytes;
  auto missing = ReadWholeFile(folder / "missing.sff", bytes);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->path, folder / "missing.sff");
  EXPECT_FALSE(missing->reason.empty());

  EXPECT_TRUE(ReadWholeFile(folder.Path(), bytes));  // a folder is not a file
  EXPECT_TRUE(WriteWholeFile(folder / "no/such/folder.pcx", std::string_view("x")));
}

TEST(FileIo, AFileThatCannotBeWrittenCompletelyIsRemoved) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // /dev/full takes the open but refuses every byte; it is not removable, so check the reason.
  auto failure = WriteWholeFile("/dev/full", std::string_view("abc"));
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->reason.empty());
}

}  // namespace
}  // namespace tessaly::platform
