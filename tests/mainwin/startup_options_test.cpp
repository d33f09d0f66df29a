#include "mainwin/startup_options.h"

#include <gtest/gtest.h>

#include "mainwin/program_version.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlGlobal {
namespace {

struct Said {
  int code;
  std::string text;  // its standard output
};

// command run where there is no display at all, nor the offscreen platform.
Said RunWithoutDisplay(const std::vector<std::string>& command) {
  testing::TempFolder folder;
  testing::ScopedDisplay none(std::nullopt);
  testing::ScopedVariable platform("QT_QPA_PLATFORM", std::nullopt);
  const int code = testing::RunTool(command, folder.Path(), {}, folder / "said.txt");
  return {code, testing::ReadText(folder / "said.txt")};
}

// tessaly with arguments, run by a shell that sends its error output to its standard output.
std::vector<std::string> BothStreams(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1",
                                      testing::BuiltProgram("tessaly")};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

TEST(StartupOptions, HelpAndVersionAreAnsweredAndAnythingElseIsLeftToTheWindow) {
  EXPECT_EQ(PrintOnlyText({"--version"}), "Tessaly " + VersionText() + "\n");
  EXPECT_EQ(PrintOnlyText({"a.sff", "--version"}), "Tessaly " + VersionText() + "\n");
  for (const char* help : {"--help", "-h"}) {
    // A missing answer becomes an empty text here, so a wrong nullopt fails the check instead of
    // throwing.
    EXPECT_TRUE(PrintOnlyText({help}).value_or("").starts_with("usage: tessaly [FILE.sff]\n"));
  }
  EXPECT_EQ(PrintOnlyText({}), std::nullopt);
  EXPECT_EQ(PrintOnlyText({"a.sff"}), std::nullopt);
  // An option has to match as a whole word: one that merely begins with --version gets no answer.
  EXPECT_EQ(PrintOnlyText({"--versions"}), std::nullopt);
}

// Without a display and without the offscreen platform, the window could not start at all.
TEST(StartupOptions, TheProgramPrintsThemWithoutADisplay) {
#ifndef TESSALY_WITH_WINDOWS
  GTEST_SKIP() << "built without the windows";
#endif
  for (const char* option : {"--version", "--help"}) {
    const Said said = RunWithoutDisplay({testing::BuiltProgram("tessaly"), option});
    EXPECT_EQ(said.code, 0) << option;
    EXPECT_EQ(said.text, PrintOnlyText({option}).value()) << option;
  }
}

// At most one file and the options it lists: anything else ends the program with code 1 and one
// line on the error output, before it would need a display.
TEST(StartupOptions, AnythingElseIsAUsageMistakeWithoutAWindow) {
  EXPECT_EQ(UsageMistake({}), std::nullopt);
  EXPECT_EQ(UsageMistake({"a.sff"}), std::nullopt);
  EXPECT_EQ(UsageMistake({"-"}), std::nullopt);  // a file of that name
  EXPECT_EQ(UsageMistake({"--bogus"}), "unknown option --bogus");
  EXPECT_EQ(UsageMistake({"a.sff", "-x"}), "unknown option -x");
  EXPECT_EQ(UsageMistake({"a.sff", "b.sff"}), "tessaly opens one file at a time, not 2");
}

TEST(StartupOptions, WithoutADisplayTheWindowIsNotTried) {
  auto environment = [](std::vector<std::pair<const char*, const char*>> set) {
    return [set](const char* name) -> std::optional<std::string> {
      for (const auto& [key, value] : set) {
        if (std::string_view(key) == name) return std::string(value);
      }
      return std::nullopt;
    };
  };
  EXPECT_EQ(MissingDisplay(environment({{"DISPLAY", ":0"}})), std::nullopt);
  EXPECT_EQ(MissingDisplay(environment({{"WAYLAND_DISPLAY", "wayland-0"}})), std::nullopt);
  EXPECT_EQ(MissingDisplay(environment({{"QT_QPA_PLATFORM", "offscreen"}})), std::nullopt);
#ifdef _WIN32
  EXPECT_EQ(MissingDisplay(environment({{"DISPLAY", ""}})), std::nullopt);  // always a desktop
#else
  EXPECT_NE(MissingDisplay(environment({{"DISPLAY", ""}})).value_or("").find("xvfb-run"),
            std::string::npos);
#endif

#ifndef TESSALY_WITH_WINDOWS
  GTEST_SKIP() << "built without the windows";
#endif
  const Said said = RunWithoutDisplay(BothStreams({}));
  EXPECT_EQ(said.code, 1);
  EXPECT_EQ(said.text, "tessaly: " + MissingDisplay(environment({})).value() + "\n");
}

TEST(StartupOptions, TheProgramRefusesAUsageMistakeWithoutADisplay) {
#ifndef TESSALY_WITH_WINDOWS
  GTEST_SKIP() << "built without the windows";
#endif
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "tessaly: unknown option --bogus; see tessaly --help\n"},
      {{"a.sff", "b.sff"},
       "tessaly: tessaly opens one file at a time, not 2; see tessaly --help\n"},
  };
  for (const auto& [arguments, text] : cases) {
    const Said said = RunWithoutDisplay(BothStreams(arguments));
    EXPECT_EQ(said.code, 1);
    EXPECT_EQ(said.text, text);
  }
}

}  // namespace
}  // namespace tessaly::mdlGlobal
