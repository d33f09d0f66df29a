// Drives on a platform without drive letters: the roots of the mounted file systems.
//
// The folder dialog lists drives and keeps a current folder per drive. Here a drive is a mount
// point ("/" first, then the others in the order the system lists them), the drive of a folder
// is the mount point that is its longest prefix, and a drive's current folder is the process's
// working folder when that lies on the drive, else the drive's root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::platform {

// The mount points of real file systems (pseudo file systems such as proc and sysfs left out).
std::vector<std::string> ListDrives();

// The mount points listed in the text of a mounts table (/proc/self/mounts format).
std::vector<std::string> DrivesFromMountTable(std::string_view table);

// The drive of folder: the entry of drives that is its longest prefix at a separator; "/" when
// none is.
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

}  // namespace tessaly::platform
