#include "build/run_and_wait.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/file_io.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlGlobal {
namespace {

using std::chrono::steady_clock;

const std::string kInterpreter = testing::BuiltProgram("tessaly-cmd");

void WriteBatch(const std::string& path, const std::string& text) {
  ASSERT_FALSE(platform::WriteWholeFile(path, std::string_view(text)));
}

TEST(RunAndWait, MissingOrUnopenableFileGivesFalseAtOnce) {
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "hero_SFF.txt", std::string_view("#\r\n")));
  int calls = 0;
  for (const char* file : {"missing.bat", "hero_SFF.txt"}) {
    EXPECT_FALSE(RunAndWait(file, folder.Path(), 1, kInterpreter, [&] { ++calls; })) << file;
  }
  EXPECT_EQ(calls, 0);
}

TEST(RunAndWait, WaitsForTheBatchInItsFolderWhileYielding) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "napper", "sleep 0.3\npwd\n");
  WriteBatch(folder / "nap.bat", "@echo off\r\nnapper > where.txt\r\npause\r\n");
  testing::ScopedPath path("/usr/bin:/bin");
  int calls = 0;
  auto start = steady_clock::now();
  ASSERT_TRUE(RunAndWait(
      "nap.bat", folder.Path(), 0, kInterpreter, [&] { ++calls; }, std::chrono::milliseconds(2)));
  EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_GE(calls, 20);
  std::string where = folder.Path();
  where.back() = '\n';
  EXPECT_EQ(testing::ReadText(folder / "where.txt"), where);
  EXPECT_TRUE(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

TEST(RunAndWait, HandsTheEnvironmentToThisRunOnly) {
  testing::TempFolder folder;
  // What the archive maker would see, through the interpreter that starts it.
  testing::WriteScript(folder / "show", "echo \"$TESSALY_SFF_HEADER\"\n");
  WriteBatch(folder / "b.bat", "show > seen.txt\r\n");
  testing::ScopedPath path("/usr/bin:/bin");
  ::setenv("TESSALY_SFF_HEADER", "older", 1);
  ASSERT_TRUE(RunAndWait("b.bat", folder.Path(), 1, kInterpreter, [] {}, kStatusQueryPause,
                         {"TESSALY_SFF_HEADER=00112233445566778899AABBCCDDEE01"}));
  EXPECT_EQ(testing::ReadText(folder / "seen.txt"), "00112233445566778899AABBCCDDEE01\n");
  EXPECT_STREQ(std::getenv("TESSALY_SFF_HEADER"), "older");
  ::unsetenv("TESSALY_SFF_HEADER");
}

TEST(RunAndWait, ShowModeOneRunsTheInterpreterInsideATerminalEmulator) {
  testing::TempFolder folder;
  testing::TempFolder bin;
  // A stand-in emulator that records how it was called and runs the command after "-e".
  testing::WriteScript(bin / "x-terminal-emulator",
                       "echo \"$@\" > \"" + folder / "terminal.txt" + "\"\nshift\nexec \"$@\"\n");
  WriteBatch(folder / "b.bat", "napper > out.txt\r\n");
  testing::WriteScript(folder / "napper", "sleep 0.1\necho ran\n");
  testing::ScopedPath path(bin.Path() + ":/usr/bin:/bin");
  ASSERT_TRUE(RunAndWait("b.bat", folder.Path(), 1, kInterpreter, [] {}));
  EXPECT_EQ(testing::ReadText(folder / "out.txt"), "ran\n");
  std::string call = testing::ReadText(folder / "terminal.txt");
  EXPECT_EQ(call.rfind("-e " + kInterpreter + " --folder ", 0), 0u) << call;
  EXPECT_NE(call.find("b.bat"), std::string::npos) << call;
}

}  // namespace
}  // namespace tessaly::mdlGlobal
