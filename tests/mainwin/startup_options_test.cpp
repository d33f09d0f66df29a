#include "mainwin/startup_options.h"

#include <gtest/gtest.h>

#include "mainwin/program_version.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlGlobal {
namespace {

TEST(StartupOptions, HelpAndVersionAreAnsweredAndAnythingElseIsLeftToTheWindow) {
  EXPECT_EQ(PrintOnlyText({"--version"}), "Tessaly " + VersionText() + "\n");
  EXPECT_EQ(PrintOnlyText({"a.sff", "--version"}), "Tessaly " + VersionText() + "\n");
  for (const char* help : {"--help", "-h"}) {
    EXPECT_TRUE(PrintOnlyText({help}).value_or("").starts_with("usage: tessaly [FILE.sff]\n"));
  }
  EXPECT_EQ(PrintOnlyText({}), std::nullopt);
  EXPECT_EQ(PrintOnlyText({"a.sff"}), std::nullopt);
  EXPECT_EQ(PrintOnlyText({"--versions"}), std::nullopt);
}

// Without a display and without the offscreen platform, the window could not start at all.
TEST(StartupOptions, TheProgramPrintsThemWithoutADisplay) {
#ifndef TESSALY_WITH_WINDOWS
  GTEST_SKIP() << "built without the windows";
#endif
  testing::TempFolder folder;
  testing::ScopedDisplay none(std::nullopt);
  testing::ScopedVariable platform("QT_QPA_PLATFORM", std::nullopt);
  for (const char* option : {"--version", "--help"}) {
    EXPECT_EQ(testing::RunTool({testing::BuiltProgram("tessaly"), option}, folder.Path(), {},
                               folder / "out.txt"),
              0)
        << option;
    EXPECT_EQ(testing::ReadText(folder / "out.txt"), PrintOnlyText({option}).value()) << option;
  }
}

}  // namespace
}  // namespace tessaly::mdlGlobal
