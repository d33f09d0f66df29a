// The process ends as soon as its main window closes, whatever ran before: timed on a program of
// its own (quick_end_probe), from the moment it closes the window to the moment it is reaped, on
// the clock and in processor time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/pcx_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/user_archive.h"

namespace tessaly {
namespace {

std::chrono::nanoseconds Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

class QuickEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SffDescription sff;
    for (int item = 0; item < 24; ++item) {
      sff.sprites.push_back(
          testing::ImageSprite(0, item, testing::MixedImage(16, 12, item + 1), item == 0 ? 0 : 1));
    }
    testing::WriteSff(archive_, sff);
    // A maker that is still at work when the window closes.
    std::filesystem::create_directory(slow_tools_);
    std::filesystem::create_symlink(testing::BuiltProgram("tessaly-cmd"),
                                    slow_tools_ + "/tessaly-cmd");
    testing::WriteScript(slow_tools_ + "/sprmaker.exe", "sleep 5\ntouch \"" + maker_done_ + "\"\n");
  }

  // How the probe ended after it closed its window, in milliseconds: on the clock, and of the
  // processor (its own work and the system's in ending it, which other work on the machine does
  // not lengthen).
  struct End {
    double ms = 0;
    double processorMs = 0;
  };

  End EndTime(const std::string& scenario, const std::string& tools) {
    return EndTime(scenario, tools, archive_);
  }
  End EndTime(const std::string& scenario, const std::string& tools, const std::string& archive) {
    const std::string work = folder_ / (scenario + "-" + std::to_string(++runs_) + "/");
    std::filesystem::create_directory(work);
    const std::string output = folder_ / "output.txt";
    const std::string probe = testing::BuiltProgram("quick_end_probe");
    std::vector<std::string> arguments{probe, scenario, archive, work, tools};
    // The sanitizers' leak scan at exit is the test build's, not the program's.
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0",
                                         "XDG_CONFIG_HOME=" + folder_.Path()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view entry(*variable);
      if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("ASAN_OPTIONS=") &&
          !entry.starts_with("XDG_CONFIG_HOME=")) {
        environment.emplace_back(entry);
      }
    }
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addchdir_np(&files, folder_.Path().c_str());
    pid_t child = -1;
    const int started =
        posix_spawn(&child, probe.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(started, 0) << scenario;
    int status = 0;
    rusage usage{};  // of the probe and the programs it waited for
    if (started != 0 || ::wait4(child, &status, 0, &usage) != child) return {};
    const std::chrono::nanoseconds reaped = Now();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scenario;
    auto nanoseconds = [](const timeval& time) {
      return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    const std::chrono::nanoseconds processor =
        nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
    std::istringstream lines(testing::ReadText(output));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("closed ", 0) == 0) {
        std::istringstream stamps(line.substr(7));
        long long closed = 0, processor_then = 0;
        stamps >> closed >> processor_then;
        using Ms = std::chrono::duration<double, std::milli>;
        return {Ms(reaped - std::chrono::nanoseconds(closed)).count(),
                Ms(processor - std::chrono::nanoseconds(processor_then)).count()};
      }
    }
    ADD_FAILURE() << scenario << ": the probe never closed its window";
    return {};
  }

  // The quickest of up to three ends, the tries stopping at one within the bounds: a machine
  // busy with other work can hold up any single end of a large process.
  End QuickestEnd(const std::string& scenario, const std::string& tools,
                  const std::string& archive) {
    End quickest = EndTime(scenario, tools, archive);
    for (int tries = 1; tries < 3 && !WithinBounds(quickest); ++tries) {
      const End end = EndTime(scenario, tools, archive);
      quickest = {std::min(quickest.ms, end.ms), std::min(quickest.processorMs, end.processorMs)};
    }
    return quickest;
  }

  // The end's own work takes less than a tenth of a second of the processor on a sanitizer build,
  // however busy the machine; the end waits for nothing, as a wait for the archive maker (which
  // runs for five seconds) or for the export of a large archive would miss two seconds by far.
  static constexpr double kProcessorBound = 100.0;
  static constexpr double kClockBound = 2000.0;
  static bool WithinBounds(const End& end) {
    return end.processorMs < kProcessorBound && end.ms < kClockBound;
  }
  static void ExpectWithinBounds(const End& end, const std::string& what) {
    EXPECT_LT(end.processorMs, kProcessorBound) << what << ", " << end.ms << " ms on the clock";
    EXPECT_LT(end.ms, kClockBound) << what << ", " << end.processorMs << " ms of the processor";
  }

  // No terminal window: the batch runs unseen, as under a session without a display.
  testing::ScopedPath path_{"/usr/bin:/bin"};
  testing::ScopedDisplay display_{std::nullopt};
  testing::TempFolder folder_;
  const std::string archive_ = folder_ / "hero.sff";
  const std::string slow_tools_ = folder_ / "slow-tools";
  const std::string maker_done_ = folder_ / "maker-done";
  int runs_ = 0;
};

TEST_F(QuickEnd, ClosingTheWindowEndsTheProcessAtOnceAfterABuild) {
  const End opened = EndTime("open", testing::BuiltProgramFolder());
  const std::string after = "after opening only: " + std::to_string(opened.ms) + " ms, " +
                            std::to_string(opened.processorMs) + " ms of the processor";
  ExpectWithinBounds(QuickestEnd("build", testing::BuiltProgramFolder(), archive_),
                     "build; " + after);
  ExpectWithinBounds(QuickestEnd("running", slow_tools_, archive_), "running; " + after);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "build-2/hero.sff"));
  // The batch left running finishes in its folder before the folder goes.
  for (int i = 0; i < 1000 && !std::filesystem::exists(maker_done_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(QuickEnd, ClosingTheWindowEndsTheProcessAtOnceWithALargeArchive) {
  // What the program holds for a large archive goes with the process, not freed piece by piece:
  // after opening 20,000 and 300,000 sprites, after a build of 20,000 and half a second into
  // one, while it exports (a whole build of 300,000 takes minutes on a sanitizer build).
  for (int sprites : {20000, 300000}) {
    const std::string archive = folder_ / ("large-" + std::to_string(sprites) + ".sff");
    testing::UserArchive user;
    user.shared = sprites;
    testing::WriteSff(archive, testing::LayOutUserArchive(user));
    const std::string what = std::to_string(sprites) + " sprites";
    ExpectWithinBounds(QuickestEnd("open", testing::BuiltProgramFolder(), archive), what);
    if (sprites == 20000) {
      ExpectWithinBounds(QuickestEnd("build", testing::BuiltProgramFolder(), archive),
                         "build of " + what);
      ExpectWithinBounds(QuickestEnd("running", slow_tools_, archive), "running, " + what);
    }
    std::filesystem::remove(archive);
  }
}

}  // namespace
}  // namespace tessaly
