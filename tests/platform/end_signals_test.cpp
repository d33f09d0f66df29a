#include "platform/end_signals.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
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

// More than any machine takes to end a process that the system was asked to end.
constexpr std::chrono::seconds kEndTime{10};

#ifdef _WIN32
// Why a test of the console's Ctrl+Break is skipped: Wine (8) sends no control event to a process
// group (GenerateConsoleCtrlEvent fails), and a process without a console can send none at all.
constexpr const char* kNoConsoleEvents =
    "no console control event can be sent to a process group here: GenerateConsoleCtrlEvent "
    "fails (Wine sends none to a group, and a program without a console none at all)";
#else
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

// The whole group is gone, or goes within a time no machine needs: a process that was sent
// SIGKILL still takes a moment to end.
bool GroupEnds(pid_t leader) {
  for (int i = 0; i < 1000 && !GroupGone(leader); ++i) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  return GroupGone(leader);
}
#endif

// A probe started in a process group of its own with steps; once it has said so, its id and
// that of the child it started.
struct StartedGroup {
  Process leader;
  pid_t child;
};

StartedGroup StartGroup(const testing::TempFolder& folder, std::vector<std::string> steps) {
  ProgramStart start;
  start.arguments = {testing::Probe()};
  start.arguments.insert(start.arguments.end(), steps.begin(), steps.end());
  start.own_process_group = true;
  start.output_to_null = true;
  StartResult started = StartProgram(start);
  if (auto* failure = std::get_if<StartFailure>(&started)) {
    ADD_FAILURE() << failure->reason;
    return {Process(-1), 0};
  }
  Process leader = std::move(std::get<Process>(started));
  const pid_t child = std::atoi(testing::WaitForText(folder / "child.txt").c_str());
  return {std::move(leader), child};
}

// The leader's steps: it starts a child that sleeps (after childSteps), then does leaderSteps.
std::vector<std::string> GroupSteps(const testing::TempFolder& folder,
                                    const std::vector<std::string>& childSteps,
                                    const std::vector<std::string>& leaderSteps) {
  std::vector<std::string> child = childSteps;
  child.insert(child.end(), {"pid", folder / "child.txt", "sleep", "60000"});
  std::vector<std::string> steps{"child", std::to_string(child.size())};
  steps.insert(steps.end(), child.begin(), child.end());
  steps.insert(steps.end(), leaderSteps.begin(), leaderSteps.end());
  return steps;
}

// A group whose leader takes longer than the grace is ended whole once the grace has passed; one
// whose leader ends within it (on the signal, or by itself) is waited for until then, and what it
// left running is ended with it. None is waited for until its sleeps end by themselves.
TEST(EndSignals, EndProcessGroupWaitsForTheLeaderThenEndsWhatIsLeftOfTheGroup) {
  struct Case {
    const char* name;
    std::vector<std::string> child;
    std::vector<std::string> leader;
    milliseconds grace;
    bool killed;
  };
  const Case cases[] = {
      {"ignores the signal",
       {"ignore-end"},
       {"ignore-end", "sleep", "60000"},
       milliseconds(300),
       true},
      {"ends by itself",
       {"ignore-end"},
       {"ignore-end", "sleep", "300"},
       milliseconds(20000),
       false},
#ifndef _WIN32
      // On Windows, a console event that ends the group: see the test below.
      {"ends on the signal", {}, {"sleep", "60000"}, milliseconds(20000), false},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    StartedGroup group = StartGroup(folder, GroupSteps(folder, c.child, c.leader));
    ASSERT_GT(group.child, 0);
    const pid_t leader = group.leader.Id();
    const auto start = Clock::now();
    EndProcessGroup(leader, SIGTERM, c.grace);
    const auto took = Clock::now() - start;
    EXPECT_TRUE(testing::HasEnded(group.child, kEndTime));
#ifdef _WIN32
    group.leader.Wait();
    // The job's end gives what it ended the exit code of the signal.
    if (c.killed) {
      EXPECT_EQ(group.leader.ExitCode(), 128 + SIGTERM);
    }
#else
    // The leader was waited for, and reaped; what it left is killed.
    EXPECT_TRUE(::waitpid(leader, nullptr, WNOHANG) == -1 && errno == ECHILD);
    EXPECT_TRUE(GroupEnds(leader));
#endif
    EXPECT_EQ(took >= c.grace, c.killed);
    EXPECT_LT(took, c.grace + std::chrono::seconds(20));
  }
}

#ifdef _WIN32
// Ctrl+Break reaches the leader's group, whose programs end as their handlers say (here, by the
// default one), well within the grace; the job then ends nothing more.
TEST(EndSignals, AConsoleBreakEndsTheGroupWithinTheGrace) {
  testing::TempFolder folder;
  StartedGroup group = StartGroup(folder, GroupSteps(folder, {}, {"sleep", "60000"}));
  ASSERT_GT(group.child, 0);
  if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(group.leader.Id()))) {
    EndProcessGroup(group.leader.Id(), SIGINT, milliseconds(0));
    GTEST_SKIP() << kNoConsoleEvents;
  }
  const auto start = Clock::now();
  EndProcessGroup(group.leader.Id(), SIGINT, milliseconds(20000));
  EXPECT_LT(Clock::now() - start, milliseconds(20000));
  EXPECT_TRUE(testing::HasEnded(group.child, kEndTime));
}
#endif

// A program that waits for a group it started, ended by an end signal (on Windows Ctrl+Break),
// ends that group first, then ends as the signal ends it.
TEST(EndSignals, AnEndSignalIsPassedOnToTheGroupWaitedFor) {
#ifdef _WIN32
  const int signals[] = {SIGINT};
#else
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
#endif
  for (int signal : signals) {
    SCOPED_TRACE(signal);
    testing::TempFolder folder;
    // The probe waits for a group of its own, whose leader starts the child.
    std::vector<std::string> steps{"end-cleanly", "group"};
    const std::vector<std::string> group = GroupSteps(folder, {}, {"sleep", "60000"});
    steps.insert(steps.end(), group.begin(), group.end());
    StartedGroup waiter = StartGroup(folder, steps);
    ASSERT_GT(waiter.child, 0);
#ifdef _WIN32
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(waiter.leader.Id()))) {
      EndProcessGroup(waiter.leader.Id(), signal, milliseconds(0));
      GTEST_SKIP() << kNoConsoleEvents;
    }
#else
    ::kill(waiter.leader.Id(), signal);
#endif
    waiter.leader.Wait();
    EXPECT_EQ(waiter.leader.ExitCode(), 128 + signal);
    EXPECT_TRUE(testing::HasEnded(waiter.child, kEndTime));
  }
}

}  // namespace
}  // namespace tessaly::platform
