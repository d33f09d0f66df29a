// The process ends as soon as its main window closes, whatever ran before: timed on a program of
// its own (quick_end_probe), from the moment it closes the window to the moment it is reaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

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
    testing::WriteScript(slow_tools_ + "/sprmaker.exe", "sleep 1\ntouch \"" + maker_done_ + "\"\n");
  }

  // How long the probe took to end after it closed its window, in milliseconds.
  double EndTime(const std::string& scenario, const std::string& tools) {
    return EndTime(scenario, tools, archive_);
  }
  double EndTime(const std::string& scenario, const std::string& tools,
                 const std::string& archive) {
    const std::string work = folder_ / (scenario + "-" + std::to_string(++runs_) + "/");
    std::filesystem::create_directory(work);
    const std::string output = folder_ / "output.txt";
    // The sanitizers' leak scan at exit is the test build's, not the program's.
    const int code =
        testing::RunTool({testing::BuiltProgram("quick_end_probe"), scenario, archive, work, tools},
                         folder_.Path(), {}, output,
                         {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0",
                          "XDG_CONFIG_HOME=" + folder_.Path()});
    const std::chrono::nanoseconds reaped = Now();
    EXPECT_EQ(code, 0) << scenario;
    std::istringstream lines(testing::ReadText(output));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("closed ", 0) == 0) {
        const std::chrono::nanoseconds closed(std::stoll(line.substr(7)));
        return std::chrono::duration<double, std::milli>(reaped - closed).count();
      }
    }
    ADD_FAILURE() << scenario << ": the probe never closed its window";
    return 0;
  }

  // The quickest of up to three ends, the tries stopping at one within bound: a machine busy with
  // other work can hold up any single end of a large process.
  double QuickestEndTime(const std::string& scenario, const std::string& tools,
                         const std::string& archive, double bound) {
    double quickest = EndTime(scenario, tools, archive);
    for (int tries = 1; tries < 3 && quickest >= bound; ++tries) {
      quickest = std::min(quickest, EndTime(scenario, tools, archive));
    }
    return quickest;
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
  const double opened = EndTime("open", testing::BuiltProgramFolder());
  const double built = QuickestEndTime("build", testing::BuiltProgramFolder(), archive_, 100.0);
  const double running = QuickestEndTime("running", slow_tools_, archive_, 100.0);
  // The bound holds on a sanitizer build; an end that waits for anything misses it by far.
  EXPECT_LT(built, 100.0) << "after opening only: " << opened << " ms";
  EXPECT_LT(running, 100.0) << "after opening only: " << opened << " ms";
  EXPECT_TRUE(std::filesystem::exists(folder_ / "build-2/hero.sff"));
  // The batch left running finishes in its folder before the folder goes.
  for (int i = 0; i < 300 && !std::filesystem::exists(maker_done_); ++i) {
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
    EXPECT_LT(QuickestEndTime("open", testing::BuiltProgramFolder(), archive, 100.0), 100.0)
        << sprites;
    if (sprites == 20000) {
      EXPECT_LT(QuickestEndTime("build", testing::BuiltProgramFolder(), archive, 100.0), 100.0);
      EXPECT_LT(QuickestEndTime("running", slow_tools_, archive, 100.0), 100.0);
    }
    std::filesystem::remove(archive);
  }
}

}  // namespace
}  // namespace tessaly
