/*
 * Fills the stamp from one stat call, which follows a symbolic link to its target.
 */
#include <sys/stat.h>

#include "platform/file_stamp.h"

namespace tessaly::platform {

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  // Any failure, such as a folder that may not be searched, gives nothing too.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{
      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::int64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace tessaly::platform
