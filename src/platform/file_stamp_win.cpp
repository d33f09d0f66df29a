/*
 * Fills the stamp through a briefly opened handle, since Windows reports the volume serial number
 * and file index for an open file.
 */
#include <windows.h>

#include "platform/file_stamp.h"
#include "platform/wide_text.h"

namespace tessaly::platform {

// The volume's serial number and the file's index stand for the device and the inode.
std::optional<FileStamp> StampOf(const std::string& path) {
  // Asking only for attributes and sharing all access avoids conflicts with programs that have the
  // file open; the backup flag lets folders open too.
  const HANDLE file = ::CreateFileW(WideName(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  // The high half is widened before the shift, as shifting a 32-bit DWORD by 32 is undefined; high
  // 1 and low 5 give 4294967301.
  auto wide = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
  // File times count 100 ns from 1601.
  const std::uint64_t written =
      wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  return FileStamp{info.dwVolumeSerialNumber, wide(info.nFileIndexHigh, info.nFileIndexLow),
                   static_cast<std::int64_t>(wide(info.nFileSizeHigh, info.nFileSizeLow)),
                   static_cast<std::int64_t>(written) * 100};
}

}  // namespace tessaly::platform
