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

// The group is gone, or goes within a time no machine needs: a process that was sent SIGKILL
// still takes a moment to end.
bool GroupEnds(pid_t leader) {
  for (int i = 0; i < 1000 && !GroupGone(leader); ++i) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  return GroupGone(leader);
}

Process StartInGroup(const std::string& script) {
  ProgramStart start;
  start.arguments = {script};
  start.own_process_group = true;
  StartResult started = StartProgram(start);
  return std::move(std::get<Process>(started));
}

// A group (a script and what it started in the background) that ends on the signal is waited
// for until its last process has ended; one that ignores it is killed after the grace. The one
// that ends has a grace longer than any machine takes to end two sleeps, and neither is waited for
// until its sleeps end by themselves.
TEST(EndSignals, EndProcessGroupWaitsForTheWholeGroupAndKillsItAfterTheGrace) {
  struct Case {
    const char* name;
    const char* body;
    milliseconds grace;
    bool killed;
  };
  // Each says when it has started its background sleep and taken its stand on SIGTERM.
  const Case cases[] = {
      {"ends", "sleep 60 &\ntouch started\nexec sleep 60\n", milliseconds(20000), false},
      {"ignores", "trap '' TERM\nsleep 60 &\ntouch started\nsleep 60\n", milliseconds(300), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    testing::WriteScript(folder / "group", "cd '" + folder.Path() + "'\n" + c.body);
    Process process = StartInGroup(folder / "group");
    const pid_t leader = process.Id();
    for (int i = 0; i < 3000 && !std::filesystem::exists(folder / "started"); ++i) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(folder / "started"));
    const auto start = Clock::now();
    EndProcessGroup(leader, SIGTERM, c.grace);
    const auto took = Clock::now() - start;
    // The leader was waited for, and reaped; what it left is killed.
    EXPECT_TRUE(::waitpid(leader, nullptr, WNOHANG) == -1 && errno == ECHILD);
    EXPECT_TRUE(GroupEnds(leader));
    EXPECT_EQ(took >= c.grace, c.killed);
    EXPECT_LT(took, c.grace + std::chrono::seconds(20));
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
      ::alarm(60);  // only against a hang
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
    EXPECT_TRUE(GroupEnds(leader));
  }
}

}  // namespace
}  // namespace tessaly::platform
