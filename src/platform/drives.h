// Drives, and the folders on them.
//
// The folder dialog lists drives and keeps a current folder per drive. On Windows a drive is
// the root of a drive letter ("C:\"), and the drive of a folder is its root: its drive letter's,
// or for a network path its share's ("\\server\share\"). Without drive letters, a drive is a
// mount point ("/" first, then the others in the order the system lists them), and the drive of
// a folder is the mount point that is its longest prefix. Either way a drive's current folder is
// the process's working folder when that lies on the drive, else the drive's root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::platform {

// The drive letters' roots; or the mount points of real file systems (pseudo file systems such
// as proc and sysfs left out).
std::vector<std::string> ListDrives();

#ifndef _WIN32
// The mount points listed in the text of a mounts table (/proc/self/mounts format).
std::vector<std::string> DrivesFromMountTable(std::string_view table);
#endif

// The drive of folder. On Windows its root, written as drives has it when drives holds it. Else
// the entry of drives that is its longest prefix at a separator; "/" when none is.
std::string DriveOf(std::string_view folder, const std::vector<std::string>& drives);

// The process's working folder when DriveOf gives drive for it, otherwise drive itself.
std::string CurrentFolderOfDrive(const std::string& drive, const std::vector<std::string>& drives);

// The names of everything directly inside folder, in the order the system lists them, without
// "." and ".."; an unreadable folder gives none. Running out of memory throws std::bad_alloc, as
// std::filesystem's iterators cannot be relied on to (they may end the program instead).
std::vector<std::string> FolderNames(const std::string& folder);

// The folders directly inside folder, sorted by name; hidden ones (a leading ".") left out.
// An unreadable folder gives none.
std::vector<std::string> ListSubfolders(const std::string& folder);

bool IsFolder(const std::string& path);

// Makes folder the process's working folder; the reason when it cannot.
std::optional<std::string> ChangeWorkingFolder(const std::string& folder);

}  // namespace tessaly::platform
