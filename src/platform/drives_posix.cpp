/*
 * Finds drives on a system without drive letters by reading the mount table, and answers questions
 * about folders with POSIX and std::filesystem calls. ListDrives reads the table and
 * DrivesFromMountTable filters it into a list that callers hand back to DriveOf and
 * CurrentFolderOfDrive. Failures come back as an empty list, a fallback value, false or a reason.
 */
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/drives.h"
#include "platform/file_io.h"

namespace tessaly::platform {
namespace {

// File system types that hold no user files.
constexpr std::string_view kPseudoTypes[] = {
    "proc",       "sysfs",    "devpts",    "devtmpfs",       "cgroup",      "cgroup2",
    "securityfs", "debugfs",  "tracefs",   "pstore",         "bpf",         "mqueue",
    "hugetlbfs",  "configfs", "fusectl",   "autofs",         "binfmt_misc", "efivarfs",
    "rpc_pipefs", "nsfs",     "selinuxfs", "fuse.gvfsd-fuse"};

// Mount tables write a blank as \040, a tab as \011, a backslash as \134.
std::string UnescapeMountField(std::string_view field) {
  auto octal = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Only a backslash with three octal digits after it is an escape; any other is copied as it
    // stands. \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

bool StartsWithFolder(std::string_view path, std::string_view root) {
  // "/" ends in the separator itself, so the test below would look for a second one and refuse
  // "/home".
  if (root == "/") return !path.empty() && path.front() == '/';
  // The match must end at a separator: "/mnt/data2" does not lie in "/mnt/data".
  return path.substr(0, root.size()) == root &&
         (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

std::vector<std::string> DrivesFromMountTable(std::string_view table) {
  std::vector<std::string> drives{"/"};
  while (!table.empty()) {
    std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    // device mount-point type options ...
    std::size_t a = line.find(' ');
    if (a == std::string_view::npos) continue;
    std::size_t b = line.find(' ', a + 1);
    if (b == std::string_view::npos) continue;
    std::size_t c = line.find(' ', b + 1);
    // In "/dev/sda1 /mnt/usb ext4 rw", a is 9, b is 18 and c is 23, which gives the type "ext4"
    // and the point "/mnt/usb". The fields are split before unescaping, so a blank within a name
    // does not end it.
    std::string_view type = line.substr(b + 1, c == std::string_view::npos ? c : c - b - 1);
    std::string point = UnescapeMountField(line.substr(a + 1, b - a - 1));
    if (point.empty() || point.front() != '/') continue;
    if (std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes), type) != std::end(kPseudoTypes))
      continue;
    // Catches mounts by place whose type is not in the list, such as a tmpfs on /dev/shm.
    if (StartsWithFolder(point, "/proc") || StartsWithFolder(point, "/sys") ||
        StartsWithFolder(point, "/dev")) {
      continue;
    }
    // A folder mounted over twice is listed once, and the root entry does not repeat the "/" put
    // in first.
    if (std::find(drives.begin(), drives.end(), point) == drives.end()) drives.push_back(point);
  }
  return drives;
}

std::vector<std::string> ListDrives() {
  std::vector<std::uint8_t> bytes;
  // A table that cannot be read, or is longer than 16 MiB, still leaves the root as a drive.
  if (ReadWholeFile("/proc/self/mounts", bytes, 16 * kMiB)) return {"/"};
  return DrivesFromMountTable(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string DriveOf(std::string_view folder, const std::vector<std::string>& drives) {
  std::string best = "/";
  for (const std::string& drive : drives) {
    // With "/" and "/home" as drives, "/home/a" gives "/home" in whichever order they come.
    if (drive.size() > best.size() && StartsWithFolder(folder, drive)) best = drive;
  }
  return best;
}

std::string CurrentFolderOfDrive(const std::string& drive, const std::vector<std::string>& drives) {
  std::error_code error;
  std::string cwd = std::filesystem::current_path(error).string();
  // The comparison is exact, so drive must be spelled as it is in drives.
  if (!error && DriveOf(cwd, drives) == drive) return cwd;
  return drive;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  std::vector<std::string> names;
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

std::optional<std::string> ChangeWorkingFolder(const std::string& folder) {
  // This moves the whole process: relative paths used on any thread resolve against the new
  // folder.
  if (::chdir(folder.c_str()) == 0) return std::nullopt;
  return std::strerror(errno);
}

}  // namespace tessaly::platform
