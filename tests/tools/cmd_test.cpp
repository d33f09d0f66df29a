// The command interpreter, run as the build runs it: on a batch file, in its folder, with
// standard input from /dev/null.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file_io.h"
#include "platform/process.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/unreadable_paths.h"

namespace tessaly {
namespace {

struct BatchRun {
  int exit_code;
  std::string out;  // standard output and error, in that order
};

// Runs the batch file at path; one that blocks is ended by timeout after 30 seconds.
BatchRun RunBatchFile(const testing::TempFolder& folder, const std::string& path) {
  testing::WriteScript(folder / "run", "exec \"$@\" 2> \"" + folder / "err.txt" + "\"\n");
  int code =
      testing::RunTool({"/usr/bin/timeout", "30", folder / "run",
                        testing::BuiltProgram("tessaly-cmd"), "--folder", folder.Path(), path},
                       "/", {}, folder / "out.txt");
  return {code, testing::ReadText(folder / "out.txt") + testing::ReadText(folder / "err.txt")};
}

BatchRun RunBatch(const testing::TempFolder& folder, const std::string& batch) {
  platform::WriteWholeFile(folder / "test.bat", std::string_view(batch));
  return RunBatchFile(folder, folder / "test.bat");
}

TEST(CommandInterpreter, RunsTheBuildBatchDialect) {
  testing::TempFolder folder;
  testing::WriteScript(folder / "upper", "tr a-z A-Z\n");
  testing::WriteScript(folder / "my tool", "cat; echo from tool\n");
  platform::WriteWholeFile(folder / "in list.txt", std::string_view("abc\n"));
  BatchRun run = RunBatch(folder,
                          "@echo off\r\n"
                          "echo building ... 100%%\r\n"
                          "\r\n"
                          "rem | & are not operators here\r\n"
                          "upper < \"in list.txt\" > \"out 100%%.txt\"\r\n"
                          "\"" +
                              folder / "my tool" +
                              "\" > log.txt < \"in list.txt\"\r\n"
                              "cls\r\n"
                              "pause\r\n"
                              "echo end");  // the last line may lack its line end
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out, "building ... 100%\nPress any key to continue . . . \nend\n");
  EXPECT_EQ(testing::ReadText(folder / "out 100%.txt"), "ABC\n");
  EXPECT_EQ(testing::ReadText(folder / "log.txt"), "abc\nfrom tool\n");
}

TEST(CommandInterpreter, EchoesLinesUntilEchoIsOff) {
  testing::TempFolder folder;
  BatchRun run = RunBatch(folder, "echo one\necho\n@echo off\necho\necho two\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "echo one\none\necho\nECHO is on.\nECHO is off.\ntwo\n");
}

TEST(CommandInterpreter, ReportsAFailedLineAndGoesOn) {
  testing::TempFolder folder;
  BatchRun run = RunBatch(folder,
                          "@echo off\n"
                          "frobnicate the list\n"
                          "nothing_here\n"
                          "cat < missing.txt\n"
                          "echo still running\n");
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.out.find("still running"), std::string::npos);
  EXPECT_NE(run.out.find("line 2: unexpected \"the\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("frobnicate the list"), std::string::npos);
  EXPECT_NE(run.out.find("line 3: \"nothing_here\" is neither in the working folder nor on PATH"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("line 4: cannot read \"missing.txt\""), std::string::npos) << run.out;
}

// A Windows program runs through the wine found on PATH, and without one is refused; PATH is the
// test's own, so that the machine's wine plays no part.
TEST(CommandInterpreter, AWindowsProgramRunsThroughWineOnPathOrIsRefused) {
  for (bool withWine : {false, true}) {
    SCOPED_TRACE(withWine ? "wine on PATH" : "no wine");
    testing::TempFolder folder;
    testing::TempFolder bin;
    if (withWine)
      testing::WriteScript(bin / "wine", "echo \"$@\" > \"" + folder / "wine.txt" + "\"\n");
    const testing::ScopedPath path(bin.Path());
    platform::WriteWholeFile(folder / "sprmaker.exe", std::string_view("MZ\x90\0\3", 5));
    ::chmod((folder / "sprmaker.exe").c_str(), 0755);
    platform::WriteWholeFile(folder / "a.txt", std::string_view("parameters"));
    BatchRun run = RunBatch(folder, "@echo off\nsprmaker.exe < a.txt > CreateLog.txt\n");
    if (withWine) {
      EXPECT_EQ(run.exit_code, 0) << run.out;
      EXPECT_EQ(testing::ReadText(folder / "wine.txt"), "./sprmaker.exe\n");
    } else {
      EXPECT_NE(run.exit_code, 0);
      EXPECT_NE(
          run.out.find("line 2: \"sprmaker.exe\" is a Windows program, and wine is not on PATH"),
          std::string::npos)
          << run.out;
    }
  }
}

TEST(CommandInterpreter, NeverWaitsOnAFifoOrDevice) {
  testing::TempFolder folder;
  const std::string fifo = testing::UnreadablePaths(folder, 1).front().path;
  BatchRun run = RunBatch(folder,
                          "@echo off\n"
                          "cat < \"" +
                              fifo +
                              "\"\n"
                              "cat < /dev/zero\n"
                              "cat > \"" +
                              fifo +
                              "\"\n"
                              "\"" +
                              fifo +
                              "\"\n"
                              "echo still running\n");
  EXPECT_NE(run.out.find("still running"), std::string::npos) << run.out;
  for (const std::string& line :
       {"line 2: cannot read \"" + fifo + "\": not a regular file",
        std::string("line 3: cannot read \"/dev/zero\": not a regular file"),
        "line 4: cannot write \"" + fifo + "\": not a regular file",
        "line 5: cannot open \"" + fifo + "\": not a regular file"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  run = RunBatchFile(folder, fifo);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "tessaly-cmd: cannot read " + fifo + ": not a regular file\n");
}

}  // namespace
}  // namespace tessaly
