#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/file_io.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::platform {
namespace {

bool NoChildLeft() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(Process, ShellOpenRefusesWhatNoProgramOpens) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "notes.txt", std::string_view("x")));
  ::mkdir((folder / "dir.bat").c_str(), 0755);
  for (const char* file : {"missing.bat", "notes.txt", "dir.bat"}) {
    StartResult started = ShellOpen(file, folder.Path(), 0, testing::BuiltProgram("tessaly-cmd"));
    ASSERT_TRUE(std::holds_alternative<StartFailure>(started)) << file;
    EXPECT_NE(std::get<StartFailure>(started).reason.find(file), std::string::npos);
  }
}

TEST(Process, ABatchRunsInAProcessGroupOfItsOwn) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "interpreter", "sleep 0.1\n");
  ASSERT_FALSE(WriteWholeFile(folder / "b.bat", std::string_view("rem\r\n")));
  StartResult started = ShellOpen("b.bat", folder.Path(), 0, folder / "interpreter");
  Process& process = std::get<Process>(started);
  EXPECT_EQ(::getpgid(process.Id()), process.Id());
  EXPECT_NE(::getpgid(process.Id()), ::getpgrp());
  process.Wait();
  EXPECT_EQ(process.ExitCode(), 0);
}

TEST(Process, RedirectsRunsInTheFolderAndReportsTheExitCode) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "tool", "read line\necho \"$line in $(pwd)\"\nexit 3\n");
  ASSERT_FALSE(WriteWholeFile(folder / "in.txt", std::string_view("hello\n")));
  EXPECT_EQ(
      testing::RunTool({folder / "tool"}, folder.Path(), folder / "in.txt", folder / "out.txt"), 3);
  std::string expected = "hello in " + folder.Path();
  expected.back() = '\n';  // pwd prints no trailing separator
  EXPECT_EQ(testing::ReadText(folder / "out.txt"), expected);

  ProgramStart none;
  none.arguments = {folder / "none"};
  StartResult missing = StartProgram(none);
  ASSERT_TRUE(std::holds_alternative<StartFailure>(missing));
  EXPECT_TRUE(NoChildLeft());
}

// Gone, or ended and not yet reaped.
bool IsZombieOrGone(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  return !std::getline(file, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
}

bool IsGone(pid_t pid) {
  return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

TEST(Process, EndsBySignalAndReleasedWhileRunningIsReapedByTheNextStart) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "self_kill", "kill -9 $$\n");
  EXPECT_EQ(testing::RunTool({folder / "self_kill"}, folder.Path()), 128 + 9);

  testing::WriteScript(folder / "nap", "sleep 0.2\n");
  pid_t released = 0;
  {
    ProgramStart nap;
    nap.arguments = {folder / "nap"};
    StartResult started = StartProgram(nap);
    ASSERT_TRUE(std::get<Process>(started).IsRunning());
    released = std::get<Process>(started).Id();
  }
  for (int i = 0; i < 2000 && !IsZombieOrGone(released); ++i) {  // until it has ended
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(testing::RunTool({"/bin/true"}, folder.Path()), 0);
  EXPECT_TRUE(IsGone(released));
  EXPECT_TRUE(NoChildLeft());
}

// A part of the start that cannot be set up fails the start: the program never runs without it.
TEST(Process, AStartThatCannotBeSetUpAsAskedFails) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "tool", "echo ran > ran.txt\n");
  const int kNoDescriptor = 1 << 24;  // beyond any descriptor table
  struct Case {
    const char* name;
    int input;
    int output;
  };
  for (const Case& c : {Case{"input", kNoDescriptor, -1}, Case{"output", -1, kNoDescriptor}}) {
    ProgramStart start;
    start.arguments = {folder / "tool"};
    start.folder = folder.Path();
    start.input = c.input;
    start.output = c.output;
    StartResult started = StartProgram(start);
    ASSERT_TRUE(std::holds_alternative<StartFailure>(started)) << c.name;
    EXPECT_NE(std::get<StartFailure>(started).reason.find("standard " + std::string(c.name)),
              std::string::npos)
        << std::get<StartFailure>(started).reason;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "ran.txt"));
  EXPECT_TRUE(NoChildLeft());
}

// With the working folder gone, a relative folder has no absolute form: the batch is not run in
// whatever folder the caller is in.
TEST(Process, ShellOpenRefusesAFolderThatCannotBeMadeAbsolute) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "interpreter", "echo ran > " + folder / "ran.txt" + "\n");
  ASSERT_FALSE(WriteWholeFile(folder / "b.bat", std::string_view("rem\r\n")));
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string gone = folder / "gone";
    const bool refused = ::mkdir(gone.c_str(), 0755) == 0 && ::chdir(gone.c_str()) == 0 &&
                         ::rmdir(gone.c_str()) == 0 &&
                         std::holds_alternative<StartFailure>(
                             ShellOpen(folder / "b.bat", "work", 0, folder / "interpreter"));
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "ran.txt"));
}

}  // namespace
}  // namespace tessaly::platform
