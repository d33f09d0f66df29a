#include "build/build_sff.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/sff_loader.h"
#include "platform/paths.h"
#include "support/pcx_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlMain {
namespace {

class BuildSffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SffDescription sff;
    // Other tests depend on this list: imageCount must be 3, and the first failed export must be
    // (9000, 0) although it is written last here.
    sff.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(6, 5, 1), 0),
                   testing::ImageSprite(0, 1, testing::MixedImage(5, 4, 2), 1),
                   testing::ImageSprite(9000, 0, testing::MixedImage(4, 4, 3, 1), 0)};
    testing::WriteSff(source_ / "hero.sff", sff);
    LoadResult loaded =
        LoadSff(source_ / "hero.sff", "hero.sff", archive_, rows_, [] { return false; });
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
    // half-loaded archive.
    ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded) << loaded.reason;
  }

  BuildReport Build(const std::string& programFolder, const std::string& workFolder) {
    testing::ScopedDisplay none(std::nullopt);
    // The request takes the work folder before the program folder, the reverse of this method's
    // parameters. Both are strings, so a swap would still compile.
    BuildRequest request{workFolder, "hero.sff", programFolder, platform::CodePage::Utf8(), 1};
    ExportControl control;
    return BuildSff(
        archive_, rows_, request, control, [] {}, [] {});
  }

  // A folder with the real interpreter and an archive maker that carries out steps.
  std::string ToolsWithMaker(const std::vector<std::string>& steps) {
    std::string tools = folder_ / "tools";
    std::filesystem::create_directory(platform::PathOf(tools));
    AddInterpreter(tools);
    testing::WriteStandIn(InTools(tools, kArchiveMakerName), steps);
    return tools;
  }

  static std::string InTools(const std::string& tools, std::string_view name) {
    return tools + platform::kPathSeparator + std::string(name);
  }

  static void AddInterpreter(const std::string& tools) {
    // copy_file throws when the target exists, so each tools folder can be given its interpreter
    // only once.
    std::filesystem::copy_file(platform::PathOf(testing::BuiltProgram("tessaly-cmd")),
                               platform::PathOf(InTools(tools, kInterpreterName)));
  }

  testing::TempFolder source_;
  testing::TempFolder work_;
  testing::TempFolder folder_;
  SffArchive archive_;
  SpriteList rows_;
};

TEST_F(BuildSffTest, AMissingCompanionStopsItBeforeAnythingIsWritten) {
  const std::string tools = folder_ / "tools";
  const std::string maker = InTools(tools, kArchiveMakerName);
  std::filesystem::create_directory(platform::PathOf(tools));
  // With both programs missing, the interpreter is the one reported; adding it moves the report on
  // to the archive maker.
  EXPECT_EQ(Build(tools, work_.Path()).missingCompanion, InTools(tools, kInterpreterName));
  AddInterpreter(tools);
  EXPECT_EQ(Build(tools, work_.Path()).missingCompanion, maker);
  // A folder under the maker's name exists but cannot be run, so existence alone must not count as
  // found.
  std::filesystem::create_directory(platform::PathOf(maker));
  BuildReport report = Build(tools, work_.Path());
  EXPECT_EQ(report.stop, BuildStop::MissingCompanion);
  EXPECT_EQ(report.missingCompanion, maker);  // a folder
  // Three builds have used this work folder by now, so a file exported by any of them before its
  // companion check would show here.
  EXPECT_TRUE(std::filesystem::is_empty(platform::PathOf(work_.Path())));

  // A Windows archive maker runs through wine: it need not be executable here.
  std::filesystem::remove(platform::PathOf(maker));
  ASSERT_FALSE(platform::WriteWholeFile(maker, std::string_view("MZ")));
  // The search path names a folder that is never created, so wine cannot be found through it. The
  // build may stop for another reason, just not for a missing companion.
  testing::ScopedPath no_wine(folder_ / "no-programs");
  EXPECT_NE(Build(tools, work_.Path()).stop, BuildStop::MissingCompanion);
}

TEST_F(BuildSffTest, ANewFileReplacingAnOlderOneIsMadeAndCounted) {
  // WriteWholeFile returns an error if there is one, hence ASSERT_FALSE for success. The five
  // bytes written here are no loadable archive, so a count of 3 can only come from the new file.
  ASSERT_FALSE(platform::WriteWholeFile(work_ / "hero.sff", std::string_view("older")));
  BuildReport report = Build(testing::BuiltProgramFolder(), work_.Path());
  ASSERT_EQ(report.stop, BuildStop::Ended);
#ifdef _WIN32
  EXPECT_TRUE(report.inTerminal);  // a console of its own
#else
  EXPECT_FALSE(report.inTerminal);  // no display to show a terminal on
#endif
  EXPECT_TRUE(report.outcome.made) << testing::ReadText(work_ / "CreateLog.txt");
  EXPECT_EQ(report.outcome.sffPath, work_ / "hero.sff");
  EXPECT_EQ(report.outcome.imageCount, 3);
}

// Steps are a flat list of words, a command followed by its arguments: the loop adds 30 strings,
// and an ending of exit and 1 makes 32.
std::vector<std::string> FifteenStepsThen(const std::vector<std::string>& last) {
  std::vector<std::string> steps;
  for (int i = 1; i <= 15; ++i) steps.insert(steps.end(), {"say", "step " + std::to_string(i)});
  steps.insert(steps.end(), last.begin(), last.end());
  return steps;
}

TEST_F(BuildSffTest, ARunThatMakesNoLoadableFileReportsTheLastLinesOfTheLog) {
  struct Case {
    const char* name;
    std::vector<std::string> maker;
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      // Fifteen lines, then a failure: the older file is kept and only the last ten are told.
      {"fails",
       FifteenStepsThen({"exit", "1"}),
       {"step 6", "step 7", "step 8", "step 9", "step 10", "step 11", "step 12", "step 13",
        "step 14", "step 15"}},
      // A new file that does not load: the log, then why.
      {"damaged", {"say", "made", "write", "hero.sff", "short"}, {"made", "<why>"}},
  };
  for (const Case& c : cases) {
    testing::TempFolder work;
    ASSERT_FALSE(platform::WriteWholeFile(work / "hero.sff", std::string_view("older")));
    // The second case needs a fresh tools folder, because copying the interpreter over the first
    // one would throw.
    std::filesystem::remove_all(platform::PathOf(folder_ / "tools"));
    BuildReport report = Build(ToolsWithMaker(c.maker), work.Path());
    ASSERT_EQ(report.stop, BuildStop::Ended) << c.name;
    EXPECT_FALSE(report.outcome.made) << c.name;
    // Fatal, because the loop below indexes logTail by the length of the expected tail.
    ASSERT_EQ(report.outcome.logTail.size(), c.tail.size()) << c.name;
    for (std::size_t i = 0; i < c.tail.size(); ++i) {
      if (c.tail[i] == "<why>") {
        EXPECT_NE(report.outcome.logTail[i].find("shorter than the 512-byte header"),
                  std::string::npos)
            << report.outcome.logTail[i];
      } else {
        EXPECT_EQ(report.outcome.logTail[i], c.tail[i]) << c.name;
      }
    }
  }
}

TEST_F(BuildSffTest, AWorkFolderThatTakesNoFilesStopsAtTheExport) {
  // The programs are real, so the companion check passes and the folder that does not exist is
  // first felt when the images are exported.
  BuildReport report = Build(testing::BuiltProgramFolder(), folder_ / "missing/");
  EXPECT_EQ(report.stop, BuildStop::Export);
  ASSERT_FALSE(report.failures.empty());
  EXPECT_NE(report.failures.front().path.find("hero_09000_00000.pcx"), std::string::npos);
}

}  // namespace
}  // namespace tessaly::mdlMain
