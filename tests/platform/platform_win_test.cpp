// The Windows side of the platform layer: names outside ASCII, device names and drives. (Its
// processes, job objects and console events are tested beside the POSIX side's, in
// process_test.cpp and end_signals_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/drives.h"
#include "platform/executable_path.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::platform {
namespace {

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
  // "pcx bytes" is 9 characters long, so the size counts the bytes of the content; the name's
  // longer UTF-8 form has no part in it.
  EXPECT_EQ(stamp->size, 9);
  ASSERT_FALSE(WriteWholeFile(folder / name, std::string_view("new"), Replace::Durably));
  // The content shrinks from 9 bytes to 3, so the two stamps differ in size even if both writes
  // get the same time.
  EXPECT_NE(StampOf(folder / name), stamp);
  EXPECT_TRUE(HoldsExactly(folder / name, std::vector<std::uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);  // no temporary file left
}

TEST(WindowsFiles, DeviceNamesAreRefusedWithAReason) {
  testing::TempFolder folder;
  // Case, an extension and a blank before the dot make no difference: "nul.txt" and "aux .sff" are
  // refused like the bare names.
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
  // Asked by name alone, without a write, so the test needs no such server.
  EXPECT_FALSE(RefuseDeviceName("\\\\server\\share\\hero.pcx"));
  // Near misses that must stay usable: "CONSOLE" and "nul_00000_00000" only begin with a device
  // name, and the numbered ports run from 1 to 9, which leaves out "com0" and "LPT10".
  for (const char* file : {"CONSOLE.pcx", "com0.pcx", "nul_00000_00000.pcx", "LPT10"}) {
    EXPECT_FALSE(WriteWholeFile(folder / file, std::string_view("x"))) << file;
  }
}

TEST(WindowsFiles, AnUncommittedReplacementLeavesNothing) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "old.pcx", std::string_view("old")));
  {
    // The inner block destroys the object without a Commit, so its clean-up has run before the
    // folder is checked.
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
  // The lower-case letter comes back as the root is spelled in the list.
  EXPECT_EQ(DriveOf("c:\\art\\hero", drives), "C:\\");
  EXPECT_EQ(DriveOf("\\\\server\\share\\art", drives), "\\\\server\\share\\");
  EXPECT_EQ(DriveOf("//server/share/art", drives), "\\\\server\\share\\");
  EXPECT_EQ(CurrentFolderOfDrive("Q:\\", drives), "Q:\\");
  testing::TempFolder folder;
  ASSERT_FALSE(ChangeWorkingFolder(folder.Path()));
  // The current folder comes without a trailing separator unless it is a root, while the temporary
  // folder's path ends with one, hence the added backslash.
  EXPECT_EQ(CurrentFolderOfDrive(DriveOf(folder.Path(), drives), drives) + "\\", folder.Path());
  EXPECT_TRUE(ChangeWorkingFolder(folder / "missing"));
  // Windows does not remove a folder in use as the working folder, so the process must leave it
  // before the TempFolder is destroyed.
  ASSERT_FALSE(ChangeWorkingFolder("C:\\"));
}

TEST(WindowsExecutable, ThePathIsTheRunningProgramsWithItsSuffix) {
  const std::optional<std::string> path = ExecutablePath();
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->ends_with("\\platform_tests.exe")) << *path;
  // "platform_tests.ini" has 18 characters, as many as "platform_tests.exe", so the file name
  // starts at the same offset in both paths.
  EXPECT_EQ(MessageFilePath(*path).substr(path->size() - 18), "platform_tests.ini");
}

}  // namespace
}  // namespace tessaly::platform
