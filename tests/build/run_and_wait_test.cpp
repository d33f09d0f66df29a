#include "build/run_and_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "build/build_batch.h"
#include "platform/file_io.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlGlobal {
namespace {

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

// The batch goes on only once the wait has yielded twenty times: the wait yields while it runs,
// and returns only once it has ended.
TEST(RunAndWait, WaitsForTheBatchInItsFolderWhileYielding) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "napper",
                       "i=0\nwhile [ ! -e yielded ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); "
                       "done\nsleep 0.1\npwd\n");
  WriteBatch(folder / "nap.bat", "@echo off\r\nnapper > where.txt\r\npause\r\n");
  testing::ScopedPath path("/usr/bin:/bin");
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
  EXPECT_TRUE(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

struct ProcessEntry {
  pid_t pid;
  pid_t parent;
  std::string name;
  char state;
};

// What /proc/PID/stat says of a process: "PID (NAME) STATE PPID ...". Nothing once it is gone.
std::optional<ProcessEntry> ReadProcess(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessEntry entry{pid, 0, line.substr(open + 1, close - open - 1), ' '};
  std::istringstream rest(line.substr(close + 1));
  rest >> entry.state >> entry.parent;
  return entry;
}

// The process named name whose parent is parent, or 0.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (!std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    auto process = ReadProcess(std::stoi(pid));
    if (process && process->parent == parent && process->name == name) return process->pid;
  }
  return 0;
}

// Gone, or a zombie that only waits for a reaper outside this test.
bool HasEnded(pid_t pid) {
  auto process = ReadProcess(pid);
  return !process || process->state == 'Z';
}

TEST(RunAndWait, EndingTheInterpreterEndsTheMakerBeforeTheWaitReturns) {
  testing::TempFolder folder;
  testing::ScopedPath path("/usr/bin:/bin");
  ASSERT_FALSE(platform::WriteWholeFile(folder / "hero.sff", std::string_view("older archive")));
  ASSERT_FALSE(platform::WriteWholeFile(folder / "CreateLog.txt", std::string_view("older log")));
  ASSERT_FALSE(platform::WriteWholeFile(folder / "hero_SFF.txt", std::string_view("parameters")));
  // An archive maker that is still at work when the interpreter is asked to end.
  testing::TempFolder tools;
  testing::WriteScript(tools / "sprmaker.exe", "sleep 30\n");
  ASSERT_FALSE(mdlMain::WriteBuildBatch(folder / "hero_SFFBuild.bat", "hero_SFF.txt", true,
                                        tools.Path(), platform::CodePage::Utf8()));
  pid_t interpreter = 0;
  pid_t maker = 0;
  auto doEvents = [&] {
    if (maker != 0) return;
    if (interpreter == 0) interpreter = ChildNamed(::getpid(), "tessaly-cmd");
    if (interpreter != 0) maker = ChildNamed(interpreter, "sprmaker.exe");
    if (maker != 0) ::kill(interpreter, SIGTERM);
  };
  ASSERT_TRUE(RunAndWait("hero_SFFBuild.bat", folder.Path(), 0, kInterpreter, doEvents,
                         std::chrono::milliseconds(2)));
  ASSERT_NE(maker, 0);
  EXPECT_TRUE(HasEnded(maker));
  EXPECT_EQ(testing::ReadText(folder / "hero.sff"), "older archive");
  EXPECT_EQ(testing::ReadText(folder / "CreateLog.txt"), "older log");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CreateLog.txt", "hero.sff", "hero_SFF.txt",
                                             "hero_SFFBuild.bat"}));
}

TEST(RunAndWait, HandsTheEnvironmentToThisRunOnly) {
  testing::TempFolder folder;
  // What the archive maker would see, through the interpreter that starts it.
  testing::WriteScript(folder / "show", "echo \"$TESSALY_SFF_HEADER\"\n");
  WriteBatch(folder / "b.bat", "show > seen.txt\r\n");
  testing::ScopedPath path("/usr/bin:/bin");
  ::setenv("TESSALY_SFF_HEADER", "older", 1);
  ASSERT_TRUE(RunAndWait("b.bat", folder.Path(), 1, kInterpreter, [] {}, kStatusQueryPause, nullptr,
                         {"TESSALY_SFF_HEADER=00112233445566778899AABBCCDDEE01"}));
  EXPECT_EQ(testing::ReadText(folder / "seen.txt"), "00112233445566778899AABBCCDDEE01\n");
  EXPECT_STREQ(std::getenv("TESSALY_SFF_HEADER"), "older");
  ::unsetenv("TESSALY_SFF_HEADER");
}

// A stand-in emulator that records how it was called, then does what body says.
void WriteTerminal(const testing::TempFolder& bin, const std::string& record,
                   const std::string& body) {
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
  ASSERT_TRUE(RunAndWait(
      "b.bat", folder.Path(), 1, kInterpreter, [] {}, std::chrono::milliseconds(10), &inTerminal));
  EXPECT_TRUE(inTerminal);
  EXPECT_EQ(testing::ReadText(folder / "out.txt"), "ran\n");
  std::string call = testing::ReadText(folder / "terminal.txt");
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

}  // namespace
}  // namespace tessaly::mdlGlobal
