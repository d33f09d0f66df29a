// The command interpreter, run as the build runs it: on a batch file, in its folder, with
// standard input from the null device. The programs its batches start are copies of the probe.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "platform/file_io.h"
#include "platform/process.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#ifndef _WIN32
#include "support/unreadable_paths.h"
#endif

namespace tessaly {
namespace {

// What a test learns from one run of the interpreter. The two streams are caught in separate files
// and joined afterwards, so out cannot show whether an error came before or after a given line of
// output.
struct BatchRun {
  int exit_code;
  std::string out;  // standard output and error, in that order
};

// Runs the batch file at path from another folder; one that blocks is ended after 30 seconds.
BatchRun RunBatchFile(const testing::TempFolder& folder, const std::string& path) {
  // The probe starts the interpreter and takes the time limit and the file for standard error as
  // arguments, while RunTool gets the file for standard output. The start is from the programs'
  // folder, so --folder is what makes relative names in a batch refer to the test's folder.
  int code =
      testing::RunTool({testing::Probe(), "run", "30", folder / "err.txt",
                        testing::BuiltProgram("tessaly-cmd"), "--folder", folder.Path(), path},
                       testing::BuiltProgramFolder(), {}, folder / "out.txt");
  // Read only once RunTool has returned. A second run in the same folder uses the same two files,
  // so an exact comparison there relies on the earlier text being replaced.
  return {code, testing::ReadText(folder / "out.txt") + testing::ReadText(folder / "err.txt")};
}

// Takes the names test.bat, out.txt and err.txt in the folder; a test must not use them for files
// of its own.
BatchRun RunBatch(const testing::TempFolder& folder, const std::string& batch) {
  platform::WriteWholeFile(folder / "test.bat", std::string_view(batch));
  return RunBatchFile(folder, folder / "test.bat");
}

TEST(CommandInterpreter, RunsTheBuildBatchDialect) {
  testing::TempFolder folder;
  testing::WriteStandIn(folder / "copier.exe", {"copy"});
  testing::WriteStandIn(folder / "my tool.exe", {"copy", "say", "from tool"});
  platform::WriteWholeFile(folder / "in list.txt", std::string_view("abc\n"));
  // Redirections come in both orders, and quoted names may hold spaces. A doubled percent sign
  // becomes one inside a file name too: "out 100%%.txt" is created as "out 100%.txt".
  BatchRun run = RunBatch(folder,
                          "@echo off\r\n"
                          "echo building ... 100%%\r\n"
                          "\r\n"
                          "rem | & are not operators here\r\n"
                          "copier.exe < \"in list.txt\" > \"out 100%%.txt\"\r\n"
                          "\"" +
                              folder / "my tool.exe" +
                              "\" > log.txt < \"in list.txt\"\r\n"
                              "cls\r\n"
                              "pause\r\n"
                              "echo end");  // the last line may lack its line end
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // The whole text is compared, so the empty line, rem and cls must print nothing, and pause must
  // return without a key.
  EXPECT_EQ(run.out, "building ... 100%\nPress any key to continue . . . \nend\n");
  EXPECT_EQ(testing::ReadText(folder / "out 100%.txt"), "abc\n");
  EXPECT_EQ(testing::ReadText(folder / "log.txt"), "abc\nfrom tool\n");
}

TEST(CommandInterpreter, EchoesLinesUntilEchoIsOff) {
  testing::TempFolder folder;
  BatchRun run = RunBatch(folder, "echo one\necho\n@echo off\necho\necho two\n");
  EXPECT_EQ(run.exit_code, 0);
  // Echo starts on, so "echo one" gives the line itself and then "one". The @ hides its own line
  // while echo is still on; after it, a bare echo reports only the state and "echo two" gives only
  // "two".
  EXPECT_EQ(run.out, "echo one\none\necho\nECHO is on.\nECHO is off.\ntwo\n");
}

TEST(CommandInterpreter, ReportsAFailedLineAndGoesOn) {
  testing::TempFolder folder;
  testing::WriteStandIn(folder / "copier.exe", {"copy"});
  // Three different failures: words after a program name, a program that does not exist, and a
  // missing input for one that does. Lines count from 1, with "@echo off" as the first.
  BatchRun run = RunBatch(folder,
                          "@echo off\n"
                          "frobnicate the list\n"
                          "nothing_here\n"
                          "copier.exe < missing.txt\n"
                          "echo still running\n");
  // The last line succeeds, so the code must keep the earlier failures.
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.out.find("still running"), std::string::npos);
  EXPECT_NE(run.out.find("line 2: unexpected \"the\""), std::string::npos) << run.out;
  // With echo off, the text of the line can only come from the error report.
  EXPECT_NE(run.out.find("frobnicate the list"), std::string::npos);
  EXPECT_NE(run.out.find("line 3: \"nothing_here\" is neither in the working folder nor on PATH"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("line 4: cannot read \"missing.txt\""), std::string::npos) << run.out;
}

#ifndef _WIN32
// A Windows program runs through the wine found on PATH, and without one is refused; PATH is the
// test's own, so that the machine's wine plays no part. (On Windows it simply runs.)
TEST(CommandInterpreter, AWindowsProgramRunsThroughWineOnPathOrIsRefused) {
  for (bool withWine : {false, true}) {
    SCOPED_TRACE(withWine ? "wine on PATH" : "no wine");
    testing::TempFolder folder;
    testing::TempFolder bin;
    if (withWine)
      testing::WriteScript(bin / "wine", "echo \"$@\" > \"" + folder / "wine.txt" + "\"\n");
    // Declared after bin, so it goes out of scope before the folder it points to.
    const testing::ScopedPath path(bin.Path());
    // The length is needed because the bytes hold a null: without it the view would end after
    // three of the five.
    platform::WriteWholeFile(folder / "sprmaker.exe", std::string_view("MZ\x90\0\3", 5));
    ::chmod((folder / "sprmaker.exe").c_str(), 0755);
    platform::WriteWholeFile(folder / "a.txt", std::string_view("parameters"));
    BatchRun run = RunBatch(folder, "@echo off\nsprmaker.exe < a.txt > CreateLog.txt\n");
    if (withWine) {
      EXPECT_EQ(run.exit_code, 0) << run.out;
      // Wine gets the program with "./" in front, and the redirections are not passed on as
      // arguments.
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

// FIFOs and /dev/zero are POSIX's; the Windows case is the next test.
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
  // Here the batch file itself is the FIFO, so the message carries the program's name and no line
  // number.
  run = RunBatchFile(folder, fifo);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "tessaly-cmd: cannot read " + fifo + ": not a regular file\n");
}
#else
// A device name or a pipe is never read, written or run as a file: reading the console would wait
// for a key, and a pipe for its other end.
TEST(CommandInterpreter, NeverWaitsOnADeviceOrPipe) {
  testing::TempFolder folder;
  testing::WriteStandIn(folder / "copier.exe", {"copy"});
  // The process id keeps test processes that run at the same time from sharing a pipe name.
  const std::string pipe =
      "\\\\.\\pipe\\tessaly-cmd-test-" + std::to_string(::GetCurrentProcessId());
  // Nothing is ever written to this end, so a read would wait. It must stay open until the batch
  // has run, or the name would no longer exist.
  const HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4,
                                           4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  BatchRun run = RunBatch(folder,
                          "@echo off\n"
                          "copier.exe < CON\n"
                          "copier.exe < \"" +
                              pipe +
                              "\"\n"
                              "copier.exe > con.txt\n"
                              "copier.exe < NUL > CONOUT$\n"
                              "echo still running\n");
  ::CloseHandle(server);
  EXPECT_NE(run.out.find("still running"), std::string::npos) << run.out;
  // The reason after the pipe's name and after con.txt is left open; only the line number and the
  // refused name are fixed. An extension does not turn con into an ordinary file.
  for (const std::string& line :
       {std::string("line 2: cannot read \"CON\": not a regular file"),
        "line 3: cannot read \"" + pipe + "\": ", std::string("line 4: cannot write \"con.txt\""),
        std::string("line 5: cannot read \"NUL\": not a regular file")}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  // The names are passed bare, not joined to the folder.
  for (const char* device : {"NUL", "CON"}) {
    run = RunBatchFile(folder, device);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out,
              std::string("tessaly-cmd: cannot read ") + device + ": not a regular file\n");
  }
}
#endif

}  // namespace
}  // namespace tessaly
