#include "build/run_and_wait.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "build/build_batch.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/temp_files.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlGlobal {
namespace {

// Set during static initialisation, before any test body runs, and shared by all the tests here.
const std::string kInterpreter = testing::BuiltProgram("tessaly-cmd");

// An ASSERT in a helper returns from the helper only: after a failed write the calling test goes
// on and fails again later.
void WriteBatch(const std::string& path, const std::string& text) {
  ASSERT_FALSE(platform::WriteWholeFile(path, std::string_view(text)));
}

// The two names cover both ways to fail before a process exists: no such file, and a file that is
// there but is no batch. The callback count of 0 shows that the wait loop was never entered.
TEST(RunAndWait, MissingOrUnopenableFileGivesFalseAtOnce) {
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "hero_SFF.txt", std::string_view("#\r\n")));
  int calls = 0;
  for (const char* file : {"missing.bat", "hero_SFF.txt"}) {
    EXPECT_FALSE(RunAndWait(file, folder.Path(), 1, kInterpreter, [&] { ++calls; })) << file;
  }
  EXPECT_EQ(calls, 0);
}

// The batch goes on only once the wait has yielded twenty times: the wait yields while it runs,
// and returns only once it has ended.
TEST(RunAndWait, WaitsForTheBatchInItsFolderWhileYielding) {
  testing::TempFolder folder;
  testing::WriteStandIn(folder / "napper.exe", {"wait-for", "yielded", "sleep", "100", "pwd"});
  WriteBatch(folder / "nap.bat", "@echo off\r\nnapper.exe > where.txt\r\npause\r\n");
  int calls = 0;
  ASSERT_TRUE(RunAndWait(
      "nap.bat", folder.Path(), 0, kInterpreter,
      [&] {
        if (++calls == 20) {
          ASSERT_FALSE(platform::WriteWholeFile(folder / "yielded", std::string_view("")));
        }
      },
      std::chrono::milliseconds(2)));
  EXPECT_GE(calls, 20);
  std::string where = folder.Path();
  where.back() = '\n';
  EXPECT_EQ(testing::ReadText(folder / "where.txt"), where);
#ifndef _WIN32
  EXPECT_TRUE(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
#endif
}

#ifdef _WIN32
// The parent of a process, or 0.
pid_t ParentOf(pid_t pid) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  pid_t parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && parent == 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == static_cast<DWORD>(pid)) {
      parent = static_cast<pid_t>(entry.th32ParentProcessID);
    }
  }
  ::CloseHandle(snapshot);
  return parent;
}
#else
// The parent of a process, from "PID (NAME) STATE PPID ..." in /proc/PID/stat; 0 when it is gone.
pid_t ParentOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line) || line.rfind(')') == std::string::npos) return 0;
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}
#endif

// Asked to end while the archive maker runs, the interpreter ends it before the wait returns, and
// the older archive and log are kept. On POSIX it is sent SIGTERM; on Windows it is killed (the
// console's Ctrl+Break, its end signal there, is the end signals test's), and the job objects end
// the maker.
TEST(RunAndWait, EndingTheInterpreterEndsTheMakerBeforeTheWaitReturns) {
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "hero.sff", std::string_view("older archive")));
  ASSERT_FALSE(platform::WriteWholeFile(folder / "CreateLog.txt", std::string_view("older log")));
  ASSERT_FALSE(platform::WriteWholeFile(folder / "hero_SFF.txt", std::string_view("parameters")));
  // An archive maker that is still at work when the interpreter is asked to end.
  testing::TempFolder tools;
  testing::WriteStandIn(tools / "sprmaker.exe", {"pid", tools / "maker.txt", "sleep", "30000"});
  ASSERT_FALSE(mdlMain::WriteBuildBatch(folder / "hero_SFFBuild.bat", "hero_SFF.txt", true,
                                        tools.Path(), platform::CodePage::Utf8()));
  pid_t maker = 0;
  auto doEvents = [&] {
    if (maker != 0) return;
    maker = std::atoi(testing::ReadText(tools / "maker.txt").c_str());
    const pid_t interpreter = maker != 0 ? ParentOf(maker) : 0;
    if (interpreter == 0) return;
#ifdef _WIN32
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, interpreter);
    ASSERT_NE(process, nullptr);
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
#else
    ::kill(interpreter, SIGTERM);
#endif
  };
  ASSERT_TRUE(RunAndWait("hero_SFFBuild.bat", folder.Path(), 0, kInterpreter, doEvents,
                         std::chrono::milliseconds(2)));
  ASSERT_NE(maker, 0);
#ifdef _WIN32
  // Ended by the job objects, one by one, once the interpreter is.
  EXPECT_TRUE(testing::HasEnded(maker, std::chrono::seconds(10)));
#else
  EXPECT_TRUE(testing::HasEnded(maker));
#endif
  EXPECT_EQ(testing::ReadText(folder / "hero.sff"), "older archive");
  EXPECT_EQ(testing::ReadText(folder / "CreateLog.txt"), "older log");
  std::vector<std::string> names;
  for (const std::string& name : testing::FileNamesIn(folder.Path())) {
#ifdef _WIN32
    // A killed program cannot remove the temporary file of the log: the next write in the folder
    // does.
    if (platform::temp_files::IsName(name)) continue;
#endif
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CreateLog.txt", "hero.sff", "hero_SFF.txt",
                                             "hero_SFFBuild.bat"}));
}

TEST(RunAndWait, HandsTheEnvironmentToThisRunOnly) {
  testing::TempFolder folder;
  // What the archive maker would see, through the interpreter that starts it.
  testing::WriteStandIn(folder / "show.exe", {"env", "TESSALY_SFF_HEADER"});
  WriteBatch(folder / "b.bat", "show.exe > seen.txt\r\n");
  testing::ScopedDisplay no_terminal(std::nullopt);
  const testing::ScopedVariable older("TESSALY_SFF_HEADER", "older");
  ASSERT_TRUE(RunAndWait("b.bat", folder.Path(), 1, kInterpreter, [] {}, kStatusQueryPause, nullptr,
                         {"TESSALY_SFF_HEADER=00112233445566778899AABBCCDDEE01"}));
  EXPECT_EQ(testing::ReadText(folder / "seen.txt"), "00112233445566778899AABBCCDDEE01\n");
  EXPECT_STREQ(std::getenv("TESSALY_SFF_HEADER"), "older");
}

#ifdef _WIN32
// Show mode 1 gives the batch a console of its own, which its programs and its echo lines write
// to and its pause reads, none of our standard streams. (No pause here: it would wait for a key.)
// (Wine, without a display, makes that console without a window, where no console mode can be set:
// its programs cannot tell it from a file.)
TEST(RunAndWait, ShowModeOneGivesTheBatchAConsoleOfItsOwn) {
  testing::TempFolder folder;
  testing::WriteStandIn(folder / "show.exe", {"console", folder / "console.txt", "say", "shown"});
  WriteBatch(folder / "b.bat", "@echo off\r\necho shown\r\nshow.exe\r\n");
  const HANDLE ours = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE file = ::CreateFileW(platform::PathOf(folder / "ours.txt").c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  bool inTerminal = false;
  const bool ran = RunAndWait(
      "b.bat", folder.Path(), 1, kInterpreter, [] {}, std::chrono::milliseconds(10), &inTerminal);
  ::SetStdHandle(STD_OUTPUT_HANDLE, ours);
  ::CloseHandle(file);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(inTerminal);
  EXPECT_EQ(testing::ReadText(folder / "ours.txt"), "");
  const std::string console = testing::ReadText(folder / "console.txt");
  EXPECT_NE(console.find(", processes "), std::string::npos) << console;
  EXPECT_EQ((console + " ").find(" " + std::to_string(::GetCurrentProcessId()) + " "),
            std::string::npos)
      << console;
}
#else
// On POSIX a batch is shown in a terminal emulator, which may be missing or fail; Windows makes
// the console itself.

// A stand-in emulator that records how it was called, then does what body says.
void WriteTerminal(const testing::TempFolder& bin, const std::string& record,
                   const std::string& body) {
  // The call is recorded before body runs, so the record exists even when body replaces the shell
  // with exec or exits with an error.
  testing::WriteScript(bin / "x-terminal-emulator", "echo \"$@\" > \"" + record + "\"\n" + body);
}

TEST(RunAndWait, ShowModeOneRunsTheInterpreterInsideATerminalEmulator) {
  testing::TempFolder folder;
  testing::TempFolder bin;
  // Runs the command after "-e", with no keyboard for the pause.
  WriteTerminal(bin, folder / "terminal.txt", "shift\nexec \"$@\" < /dev/null\n");
  WriteBatch(folder / "b.bat", "napper > out.txt\r\n");
  testing::WriteScript(folder / "napper", "sleep 0.1\necho ran\n");
  testing::ScopedPath path(bin.Path() + ":/usr/bin:/bin");
  testing::ScopedDisplay display(":7");
  bool inTerminal = false;
  // inTerminal starts as the opposite of the expected value, so a call that never sets it fails
  // the test.
  ASSERT_TRUE(RunAndWait(
      "b.bat", folder.Path(), 1, kInterpreter, [] {}, std::chrono::milliseconds(10), &inTerminal));
  EXPECT_TRUE(inTerminal);
  EXPECT_EQ(testing::ReadText(folder / "out.txt"), "ran\n");
  std::string call = testing::ReadText(folder / "terminal.txt");
  // rfind with position 0 can match at the very start only, which makes this a "begins with"
  // check.
  EXPECT_EQ(call.rfind("-e " + kInterpreter + " --folder ", 0), 0u) << call;
  EXPECT_NE(call.find("b.bat"), std::string::npos) << call;
}

// Where no terminal window can be shown, the batch still runs, without one: no display is set,
// or the terminal fails at once as one without a display it can open does.
TEST(RunAndWait, WithoutAWindowToShowTheBatchRunsWithoutATerminal) {
  struct Case {
    const char* name;
    std::optional<std::string> display;
    std::string terminal;
    bool terminalStarted;
  };
  const Case cases[] = {
      {"no display", std::nullopt, "shift\nexec \"$@\" < /dev/null\n", false},
      {"terminal fails", ":7", "echo \"Can't open display\" >&2\nexit 1\n", true},
  };
  for (const Case& c : cases) {
    testing::TempFolder folder;
    testing::TempFolder bin;
    WriteTerminal(bin, folder / "terminal.txt", c.terminal);
    WriteBatch(folder / "b.bat", "napper > out.txt\r\npause\r\n");
    testing::WriteScript(folder / "napper", "echo ran\n");
    testing::ScopedPath path(bin.Path() + ":/usr/bin:/bin");
    testing::ScopedDisplay display(c.display);
    bool inTerminal = true;
    ASSERT_TRUE(RunAndWait(
        "b.bat", folder.Path(), 1, kInterpreter, [] {}, std::chrono::milliseconds(10), &inTerminal))
        << c.name;
    EXPECT_FALSE(inTerminal) << c.name;
    EXPECT_EQ(testing::ReadText(folder / "out.txt"), "ran\n") << c.name;
    EXPECT_EQ(!testing::ReadText(folder / "terminal.txt").empty(), c.terminalStarted) << c.name;
  }
}
#endif

}  // namespace
}  // namespace tessaly::mdlGlobal
