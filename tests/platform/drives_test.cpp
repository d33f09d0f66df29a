/*
 * Checks, on tables and lists written in the tests, how mount table text becomes a list of drives
 * and how a path finds its drive; on Windows no test is compiled.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

namespace tessaly::platform {
namespace {

#ifndef _WIN32  // mount tables and POSIX paths
TEST(Drives, MountTableGivesRealFileSystemsRootFirst) {
  const char* table =
      "proc /proc proc rw 0 0\n"
      "/dev/vda1 / ext4 rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "/dev/sdc1 /mnt/data ext4 rw 0 0\n"
      "broken-line\n";
  // The octal escape \040 becomes a space, and the malformed last line is skipped.
  EXPECT_EQ(DrivesFromMountTable(table),
            (std::vector<std::string>{"/", "/media/usb stick", "/mnt/data"}));
}
#endif

#ifndef _WIN32  // mount tables and POSIX paths
TEST(Drives, DriveOfIsTheLongestPrefixAtASeparator) {
  std::vector<std::string> drives{"/", "/mnt/data", "/mnt/data2"};
  EXPECT_EQ(DriveOf("/mnt/data/art", drives), "/mnt/data");
  EXPECT_EQ(DriveOf("/mnt/data2", drives), "/mnt/data2");
  // The text starts with /mnt/data, but a letter follows instead of a separator, so the root is
  // the match.
  EXPECT_EQ(DriveOf("/mnt/database", drives), "/");
  EXPECT_EQ(DriveOf("/home", drives), "/");
  EXPECT_EQ(CurrentFolderOfDrive("/no-such-drive", drives), "/no-such-drive");
}
#endif

}  // namespace
}  // namespace tessaly::platform
