#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/console.h"
#include "platform/end_signals.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::platform {
namespace {

using std::chrono::milliseconds;

#ifdef _WIN32
// The handles this process holds: a process released and reaped holds none of them.
DWORD OurHandles() {
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return count;
}
#else
bool NoChildLeft() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

bool IsGone(pid_t pid) {
  return !std::filesystem::exists("/proc/" + std::to_string(pid));
}
#endif

// On Windows the arguments become one command line, split again by the program's start-up code:
// blanks, quotes and the backslashes before a quote or at the end must all come through.
TEST(Process, EveryArgumentArrivesAsItWasGiven) {
  const std::vector<std::string> arguments{"plain",
                                           "with blank",
                                           "",
                                           "a \"quoted\" word",
                                           "\"",
                                           "\"\"",
                                           "ends with \\",
                                           "ends with two \\\\",
                                           "\\",
                                           "\\\\server\\share",
                                           "back\\\\\"slash",
                                           "back\\\"slash",
                                           "a\\b\\\\c",
                                           "C:\\Program Files\\tessaly\\",
                                           "日本語のフォルダ",
                                           "tab\there",
                                           "new\nline"};
  testing::TempFolder folder;
  std::vector<std::string> line{testing::Probe(), "args"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(testing::RunTool(line, folder.Path(), {}, folder / "out.txt"), 0);
  std::string expected;
  for (const std::string& argument : arguments) expected += "[" + argument + "]\n";
  EXPECT_EQ(testing::ReadText(folder / "out.txt"), expected);
}

TEST(Process, RedirectsRunsInTheFolderAndReportsTheExitCode) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "in.txt", std::string_view("line one\r\nline two\n")));
  EXPECT_EQ(testing::RunTool({testing::Probe(), "copy", "pwd", "env", "ADDED", "exit", "3"},
                             folder.Path(), folder / "in.txt", folder / "out.txt", {"ADDED=added"}),
            3);
  std::string where = folder.Path();
  where.pop_back();  // the working folder has no trailing separator
  EXPECT_EQ(testing::ReadText(folder / "out.txt"), "line one\r\nline two\n" + where + "\nadded\n");

  ProgramStart start;
  start.arguments = {folder / "none"};
  EXPECT_TRUE(std::holds_alternative<StartFailure>(StartProgram(start)));
  start.arguments = {testing::Probe()};
  start.folder = folder / "no such folder";
  EXPECT_TRUE(std::holds_alternative<StartFailure>(StartProgram(start)));
#ifndef _WIN32
  EXPECT_TRUE(NoChildLeft());
#endif
}

// A part of the start that cannot be set up fails the start: the program never runs without it.
TEST(Process, AStartThatCannotBeSetUpAsAskedFails) {
  testing::TempFolder folder;
  const int kNoDescriptor = 1 << 24;  // beyond any descriptor table
  struct Case {
    const char* name;
    int input;
    int output;
  };
  for (const Case& c : {Case{"input", kNoDescriptor, -1}, Case{"output", -1, kNoDescriptor}}) {
    ProgramStart start;
    start.arguments = {testing::Probe(), "write", folder / "ran.txt", "ran"};
    start.folder = folder.Path();
    start.input = c.input;
    start.output = c.output;
    StartResult started = StartProgram(start);
    ASSERT_TRUE(std::holds_alternative<StartFailure>(started)) << c.name;
    EXPECT_NE(std::get<StartFailure>(started).reason.find("standard " + std::string(c.name)),
              std::string::npos)
        << std::get<StartFailure>(started).reason;
  }
  EXPECT_FALSE(std::filesystem::exists(PathOf(folder / "ran.txt")));
#ifndef _WIN32
  EXPECT_TRUE(NoChildLeft());
#endif
}

// A process released while it runs is left to run; once ended, the next start reaps it (on
// Windows: closes the last handle that kept it).
TEST(Process, ReleasedWhileRunningIsReapedByTheNextStart) {
  testing::TempFolder folder;
#ifdef _WIN32
  const DWORD handles = OurHandles();
#endif
  pid_t released = 0;
  {
    ProgramStart nap;
    nap.arguments = {testing::Probe(), "sleep", "200", "write", folder / "ran.txt", "ran"};
    StartResult started = StartProgram(nap);
    ASSERT_TRUE(std::get<Process>(started).IsRunning());
    released = std::get<Process>(started).Id();
  }
  EXPECT_EQ(testing::WaitForText(folder / "ran.txt"), "ran");
  EXPECT_TRUE(testing::HasEnded(released, std::chrono::seconds(40)));
  EXPECT_EQ(testing::RunTool({testing::Probe()}, folder.Path()), 0);
#ifdef _WIN32
  EXPECT_EQ(OurHandles(), handles);
#else
  EXPECT_TRUE(IsGone(released));
  EXPECT_TRUE(NoChildLeft());
#endif
}

#ifndef _WIN32
// Only a POSIX program can end by a signal; a Windows one always ends with an exit code.
TEST(Process, EndedBySignalGivesTheShellsExitCode) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "self_kill", "kill -9 $$\n");
  EXPECT_EQ(testing::RunTool({folder / "self_kill"}, folder.Path()), 128 + 9);
}
#endif

TEST(Process, ShellOpenRefusesWhatNoProgramOpens) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "notes.txt", std::string_view("x")));
  std::filesystem::create_directory(PathOf(folder / "dir.bat"));
  for (const char* file : {"missing.bat", "notes.txt", "dir.bat"}) {
    StartResult started = ShellOpen(file, folder.Path(), 0, testing::BuiltProgram("tessaly-cmd"));
    ASSERT_TRUE(std::holds_alternative<StartFailure>(started)) << file;
    EXPECT_NE(std::get<StartFailure>(started).reason.find(file), std::string::npos);
  }
}

// The interpreter gets the batch's absolute path and folder, and runs in that folder, in a process
// group of its own (on Windows a job object), so that an end signal to ours does not reach it and
// ending its group ends it.
TEST(Process, ABatchRunsInTheInterpreterInAProcessGroupOfItsOwn) {
  testing::TempFolder folder;
  testing::WriteStandIn(folder / "interpreter.exe",
                        {"output", folder / "said.txt", "wait-for", folder / "go", "pwd", "args"});
  ASSERT_FALSE(WriteWholeFile(folder / "b.bat", std::string_view("rem\r\n")));
  StartResult started = ShellOpen("b.bat", folder.Path(), 0, folder / "interpreter.exe");
  Process& process = std::get<Process>(started);
#ifndef _WIN32
  EXPECT_EQ(::getpgid(process.Id()), process.Id());
  EXPECT_NE(::getpgid(process.Id()), ::getpgrp());
#endif
  ASSERT_FALSE(WriteWholeFile(folder / "go", std::string_view("")));
  process.Wait();
  EXPECT_EQ(process.ExitCode(), 0);
  std::string where = folder.Path();
  where.pop_back();
  EXPECT_EQ(testing::ReadText(folder / "said.txt"),
            where + "\n[--folder]\n[" + folder.Path() + "]\n[" + folder / "b.bat" + "]\n");

  testing::WriteStandIn(folder / "interpreter.exe", {"ignore-end", "sleep", "60000"});
  started = ShellOpen("b.bat", folder.Path(), 0, folder / "interpreter.exe");
  Process& endless = std::get<Process>(started);
  const auto asked = std::chrono::steady_clock::now();
  EndProcessGroup(endless.Id(), SIGTERM, milliseconds(100));
  endless.Wait();  // on POSIX, already reaped
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30));
#ifdef _WIN32
  EXPECT_EQ(endless.ExitCode(), 128 + SIGTERM);  // the code its job is ended with
#endif
}

#ifndef _WIN32
// With the working folder gone, a relative folder has no absolute form: the batch is not run in
// whatever folder the caller is in. Windows does not let a folder in use as the working folder be
// removed, so there the case cannot arise.
TEST(Process, ShellOpenRefusesAFolderThatCannotBeMadeAbsolute) {
  testing::TempFolder folder;
  testing::WriteStandIn(folder / "interpreter", {"write", folder / "ran.txt", "ran"});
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
  EXPECT_FALSE(std::filesystem::exists(PathOf(folder / "ran.txt")));
}
#endif

// Standard input from the null device is no terminal: a batch's pause must not wait there for a
// key (the C runtime of Windows takes every character device, NUL too, for a terminal).
TEST(Console, TheNullDeviceIsNoTerminal) {
#ifdef _WIN32
  const int fd = ::_open("NUL", _O_RDONLY | _O_BINARY);
#else
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
#endif
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(IsTerminal(fd));
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
}

}  // namespace
}  // namespace tessaly::platform
