// The Windows side of the platform layer: command lines, job objects, the shell's start of a
// batch, names outside ASCII, device names and drives.
#include <gtest/gtest.h>

#include <chrono>
#include <variant>

#include "platform/drives.h"
#include "platform/end_signals.h"
#include "platform/executable_path.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/process.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::platform {
namespace {

std::string Probe() {
  return testing::BuiltProgram("tessaly_probe");
}

// Runs the probe with arguments, its output into a file; the output and the exit code.
std::pair<std::string, int> RunProbe(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment = {},
                                     const std::string& input = {}) {
  testing::TempFolder folder;
  std::vector<std::string> line{Probe()};
  line.insert(line.end(), arguments.begin(), arguments.end());
  std::string input_path;
  if (!input.empty()) {
    input_path = folder / "in.txt";
    EXPECT_FALSE(WriteWholeFile(input_path, std::string_view(input)));
  }
  const int code =
      testing::RunTool(line, folder.Path(), input_path, folder / "out.txt", environment);
  return {testing::ReadText(folder / "out.txt"), code};
}

TEST(WindowsProcess, EveryArgumentArrivesAsItWasGiven) {
  const std::vector<std::string> arguments{"plain",
                                           "with blank",
                                           "",
                                           "a \"quoted\" word",
                                           "ends with \\",
                                           "\\\\server\\share",
                                           "back\\\\\"slash",
                                           "C:\\Program Files\\tessaly\\",
                                           "日本語のフォルダ",
                                           "tab\there"};
  std::string expected;
  for (const std::string& argument : arguments) expected += "[" + argument + "]\n";
  const auto [said, code] = RunProbe(arguments);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(said.substr(0, expected.size()), expected);
}

TEST(WindowsProcess, RedirectsRunsInTheFolderAndReportsTheExitCode) {
  const auto [said, code] =
      RunProbe({}, {"TESSALY_PROBE_COPY=1", "TESSALY_PROBE_EXIT=3", "TESSALY_PROBE_SAY=added"},
               "line one\r\nline two\n");
  EXPECT_EQ(code, 3);
  EXPECT_NE(said.find("line one\r\nline two\n"), std::string::npos) << said;
  EXPECT_NE(said.find("added\n"), std::string::npos) << said;
  EXPECT_NE(said.find("in "), std::string::npos);

  ProgramStart start;
  start.arguments = {Probe()};
  start.folder = "C:\\no\\such\\folder";
  EXPECT_TRUE(std::holds_alternative<StartFailure>(StartProgram(start)));
  start.arguments = {"C:\\no\\such\\program.exe"};
  start.folder.clear();
  EXPECT_TRUE(std::holds_alternative<StartFailure>(StartProgram(start)));
}

TEST(WindowsProcess, EndingTheGroupEndsItsJobAndAReleasedProcessIsLeftToRun) {
  testing::ScopedVariable sleep("TESSALY_PROBE_SLEEP", "30000");
  ProgramStart start;
  start.arguments = {Probe()};
  start.output_to_null = true;
  start.own_process_group = true;
  StartResult started = StartProgram(start);
  auto* process = std::get_if<Process>(&started);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(process->IsRunning());
  const auto begun = std::chrono::steady_clock::now();
  EndProcessGroup(process->Id(), 15, std::chrono::milliseconds(200));
  process->Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
  EXPECT_EQ(process->ExitCode(), 128 + 15);

  testing::ScopedVariable nap("TESSALY_PROBE_SLEEP", "200");
  StartResult released = StartProgram(start);
  ASSERT_TRUE(std::holds_alternative<Process>(released));
  released = StartFailure{};  // released while running; reaped by a later start
  StartResult next = StartProgram(start);
  ASSERT_TRUE(std::holds_alternative<Process>(next));
  std::get<Process>(next).Wait();
  EXPECT_EQ(std::get<Process>(next).ExitCode(), 0);
}

TEST(WindowsProcess, ShellOpenStartsTheInterpreterOnABatchOnly) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "hero_SFFBuild.bat", std::string_view("@echo off\r\n")));
  ASSERT_FALSE(WriteWholeFile(folder / "notes.txt", std::string_view("x")));
  for (const char* refused : {"notes.txt", "missing.bat"}) {
    EXPECT_TRUE(std::holds_alternative<StartFailure>(ShellOpen(refused, folder.Path(), 0, Probe())))
        << refused;
  }
  testing::ScopedVariable to_file("TESSALY_PROBE_SAY", "batch ran");
  StartResult started = ShellOpen("hero_SFFBuild.bat", folder.Path(), 0, Probe());
  ASSERT_TRUE(std::holds_alternative<Process>(started));
  std::get<Process>(started).Wait();
  EXPECT_EQ(std::get<Process>(started).ExitCode(), 0);
}

TEST(WindowsFiles, NamesOutsideAsciiAreWrittenReadListedAndStamped) {
  testing::TempFolder folder;
  const std::string name = "ヒーロー_00000_00000.pcx";
  ASSERT_FALSE(WriteWholeFile(folder / name, std::string_view("pcx bytes")));
  std::vector<std::uint8_t> bytes;
  ASSERT_FALSE(ReadWholeFile(folder / name, bytes, kMiB));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "pcx bytes");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{name});
  const std::optional<FileStamp> stamp = StampOf(folder / name);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->size, 9);
  ASSERT_FALSE(WriteWholeFile(folder / name, std::string_view("new"), Replace::Durably));
  EXPECT_NE(StampOf(folder / name), stamp);
  EXPECT_TRUE(HoldsExactly(folder / name, std::vector<std::uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);  // no temporary file left
}

TEST(WindowsFiles, DeviceNamesAreRefusedWithAReason) {
  testing::TempFolder folder;
  for (const char* device : {"CON", "nul.txt", "Com1.pcx", "LPT9", "aux .sff", "CONOUT$"}) {
    SCOPED_TRACE(device);
    const std::optional<FileFailure> refused =
        WriteWholeFile(folder / device, std::string_view("x"));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->refused);
    EXPECT_NE(refused->reason.find("device"), std::string::npos) << refused->reason;
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(folder / device, bytes, kMiB));
  }
  // A device in the middle of the path is refused too; a drive or share root is none.
  EXPECT_TRUE(WriteWholeFile(folder / "NUL\\hero.pcx", std::string_view("x")));
  EXPECT_FALSE(RefuseDeviceName("\\\\server\\share\\hero.pcx"));
  for (const char* file : {"CONSOLE.pcx", "com0.pcx", "nul_00000_00000.pcx", "LPT10"}) {
    EXPECT_FALSE(WriteWholeFile(folder / file, std::string_view("x"))) << file;
  }
}

TEST(WindowsFiles, AnUncommittedReplacementLeavesNothing) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "old.pcx", std::string_view("old")));
  {
    ReplacementFile file;
    ASSERT_FALSE(file.Open(folder / "old.pcx"));
    ASSERT_FALSE(file.Write(std::vector<std::uint8_t>{'n', 'e', 'w'}));
  }
  EXPECT_EQ(testing::ReadText(folder / "old.pcx"), "old");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"old.pcx"});
  EXPECT_TRUE(WriteWholeFile(folder.Path(), std::string_view("x")));  // a folder is refused
}

TEST(WindowsDrives, DrivesAreLetterRootsAndNetworkSharesTheirOwn) {
  const std::vector<std::string> drives = ListDrives();
  ASSERT_FALSE(drives.empty());
  EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
  EXPECT_EQ(DriveOf("c:\\art\\hero", drives), "C:\\");
  EXPECT_EQ(DriveOf("\\\\server\\share\\art", drives), "\\\\server\\share\\");
  EXPECT_EQ(DriveOf("//server/share/art", drives), "\\\\server\\share\\");
  EXPECT_EQ(CurrentFolderOfDrive("Q:\\", drives), "Q:\\");
  testing::TempFolder folder;
  ASSERT_FALSE(ChangeWorkingFolder(folder.Path()));
  EXPECT_EQ(CurrentFolderOfDrive(DriveOf(folder.Path(), drives), drives) + "\\", folder.Path());
  EXPECT_TRUE(ChangeWorkingFolder(folder / "missing"));
  ASSERT_FALSE(ChangeWorkingFolder("C:\\"));
}

TEST(WindowsExecutable, ThePathIsTheRunningProgramsWithItsSuffix) {
  const std::optional<std::string> path = ExecutablePath();
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->ends_with("\\platform_tests.exe")) << *path;
  EXPECT_EQ(MessageFilePath(*path).substr(path->size() - 18), "platform_tests.ini");
}

}  // namespace
}  // namespace tessaly::platform
