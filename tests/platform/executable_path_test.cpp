#include "platform/executable_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"

namespace tessaly::platform {
namespace {

// The cases are put together with kPathSeparator, so none of them spells out a separator.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string path;
  for (std::string_view part : parts) {
    if (!path.empty()) path += kPathSeparator;
    path += part;
  }
  return path;
}

TEST(MessageFilePath, FollowsTheExecutablesFolderAndName) {
  struct Case {
    std::string executable;
    std::string message_file;
  };
  const Case cases[] = {
      // Renaming the program renames the file it looks for.
      {Joined({"", "opt", "tools", "abc"}), Joined({"", "opt", "tools", "abc.ini"})},
      {Joined({"", "opt", "tools", "xyz.exe"}), Joined({"", "opt", "tools", "xyz.ini"})},
      // Only the last extension of the name goes; dots in the folder stay.
      {Joined({"", "a.b", "my.tool.exe"}), Joined({"", "a.b", "my.tool.ini"})},
      {Joined({"", "a.b", "tessaly"}), Joined({"", "a.b", "tessaly.ini"})},
      {Joined({"", "x", ".hidden"}), Joined({"", "x", ".hidden.ini"})},
      {"tessaly", "tessaly.ini"},
#ifdef _WIN32
      // "/" separates the parts of a Windows path too.
      {"C:/a.b/tessaly", "C:/a.b/tessaly.ini"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageFilePath(c.executable), c.message_file) << c.executable;
  }
}

TEST(ExecutablePath, IsThisTestProgram) {
  std::optional<std::string> path = ExecutablePath();
  ASSERT_TRUE(path);
  std::filesystem::path resolved(*path);
  EXPECT_TRUE(resolved.is_absolute());
#ifdef _WIN32
  EXPECT_EQ(resolved.filename(), "platform_tests.exe");
#else
  EXPECT_EQ(resolved.filename(), "platform_tests");
#endif
  EXPECT_TRUE(std::filesystem::is_regular_file(resolved));
}

}  // namespace
}  // namespace tessaly::platform
