#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

TEST(Process, EndsBySignalAndReleasedWhileRunningLeavesNoZombie) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "self_kill", "kill -9 $$\n");
  EXPECT_EQ(testing::RunTool({folder / "self_kill"}, folder.Path()), 128 + 9);

  testing::WriteScript(folder / "nap", "sleep 0.2\n");
  {
    ProgramStart nap;
    nap.arguments = {folder / "nap"};
    StartResult started = StartProgram(nap);
    ASSERT_TRUE(std::get<Process>(started).IsRunning());
  }
  for (int i = 0; i < 100 && !NoChildLeft(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace tessaly::platform
