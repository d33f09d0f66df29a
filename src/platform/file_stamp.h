// What identifies one version of a file, so that a caller can tell afterwards whether a program
// it ran wrote the file anew (a file replaced by a rename is a new file even with the same size
// and time).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly::platform {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

// Whether two stamps are of the same file, whatever path named it and whatever it holds now.
inline bool IsSameFile(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The stamp of the file at path; nothing when there is no such file. On Windows a name longer
// than MAX_PATH takes memory, and throws std::bad_alloc where there is none.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace tessaly::platform
