#include "platform/end_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <variant>

#include "platform/process.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::platform {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// No process of the group runs: ended ones may wait as zombies for a reaper outside the test.
bool GroupGone(pid_t leader) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream file(entry.path() / "stat");
    std::string line;
    if (!std::getline(file, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0, group = 0;
    rest >> state >> parent >> group;
    if (group == leader && state != 'Z') return false;
  }
  return true;
}

Process StartInGroup(const std::string& script) {
  ProgramStart start;
  start.arguments = {script};
  start.own_process_group = true;
  StartResult started = StartProgram(start);
  return std::move(std::get<Process>(started));
}

// A group (a script and what it started in the background) that ends on the signal is waited
// for until its last process has ended; one that ignores it is killed after the grace.
TEST(EndSignals, EndProcessGroupWaitsForTheWholeGroupAndKillsItAfterTheGrace) {
  struct Case {
    const char* name;
    const char* body;
    bool killed;
  };
  const Case cases[] = {{"ends", "sleep 30 &\nexec sleep 30\n", false},
                        {"ignores", "trap '' TERM\nsleep 30 &\nsleep 30\n", true}};
  const milliseconds grace(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    testing::WriteScript(folder / "group", c.body);
    Process process = StartInGroup(folder / "group");
    const pid_t leader = process.Id();
    std::this_thread::sleep_for(milliseconds(100));  // until the shell has started both
    const auto start = Clock::now();
    EndProcessGroup(leader, SIGTERM, grace);
    const auto took = Clock::now() - start;
    EXPECT_TRUE(GroupGone(leader));
    EXPECT_EQ(took >= grace, c.killed);
    EXPECT_LT(took, 4 * grace);
  }
}

// A program that waits for a group it started, ended by a signal, ends that group first, then
// ends by the same signal.
TEST(EndSignals, AnEndSignalIsPassedOnToTheGroupWaitedFor) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::TempFolder folder;
    testing::WriteScript(folder / "group", "echo $$ > " + folder / "leader" + "\nexec sleep 30\n");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(5);
      EndCleanlyOnEndSignals();
      Process process = StartInGroup(folder / "group");
      const EndSignalsPassedTo passed(process.Id());
      while (testing::ReadText(folder / "leader").empty()) {
        std::this_thread::sleep_for(milliseconds(5));
      }
      ::raise(signal);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    const pid_t leader = std::stoi(testing::ReadText(folder / "leader"));
    EXPECT_TRUE(GroupGone(leader));
  }
}

}  // namespace
}  // namespace tessaly::platform
