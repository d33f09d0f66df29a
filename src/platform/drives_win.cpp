/*
 * Works out drives from drive letters and network shares, and answers questions about folders
 * through the wide Windows calls, converting text with Narrow and Widen at the border. RootOf cuts
 * a path down to its root by its spelling alone, without asking the system. DriveOf matches that
 * root against the caller's list, and CurrentFolderOfDrive builds on DriveOf.
 */
#include <windows.h>

#include <cwctype>

#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace tessaly::platform {
namespace {

// The root of a path: "C:\" for a drive letter's, "\\server\share\" for a network path's; empty
// for a relative path.
std::string RootOf(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    return std::string(path.substr(0, 2)) + '\\';
  }
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    std::size_t server_end = 2;
    while (server_end < path.size() && !IsPathSeparator(path[server_end])) ++server_end;
    // For "\\server\share\docs", server_end is 8 and share_end runs from 9 to 14, so the root is
    // the first 14 characters and a backslash. For "\\server" share_end starts at 9, past the size
    // of 8: no share, no root.
    std::size_t share_end = server_end + 1;
    while (share_end < path.size() && !IsPathSeparator(path[share_end])) ++share_end;
    if (share_end > path.size()) return {};
    std::string root(path.substr(0, share_end));
    for (char& c : root) {
      if (c == '/') c = '\\';
    }
    return root + '\\';
  }
  return {};
}

// Letter case does not count: "c:\" and "C:\" are one root. The characters are taken as unsigned
// because toupper is undefined for negative values other than EOF.
bool SameRoot(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

}  // namespace

std::vector<std::string> ListDrives() {
  wchar_t buffer[512];
  const DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer)), buffer);
  std::vector<std::string> drives;
  // A result above the buffer's size is the length needed, with no usable list in the buffer.
  if (n == 0 || n > std::size(buffer)) return drives;
  // The strings lie end to end, each with its own null, and an empty one closes the list: "C:\"
  // takes 4 characters.
  for (const wchar_t* drive = buffer; *drive != L'\0'; drive += std::wcslen(drive) + 1) {
    drives.push_back(Narrow(drive));
  }
  return drives;
}

std::string DriveOf(std::string_view folder, const std::vector<std::string>& drives) {
  const std::string root = RootOf(folder);
  for (const std::string& drive : drives) {
    if (SameRoot(drive, root)) return drive;
  }
  // A share that is not in drives is its own drive; a relative path falls to the first drive.
  return root.empty() && !drives.empty() ? drives.front() : root;
}

std::string CurrentFolderOfDrive(const std::string& drive, const std::vector<std::string>& drives) {
  // Asked with no buffer, the call gives the length with the closing null; on success the second
  // call gives it without. So written >= n means that the folder changed to a longer one in
  // between.
  const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring cwd(n, L'\0');
  const DWORD written = ::GetCurrentDirectoryW(n, cwd.data());
  if (written == 0 || written >= n) return drive;
  cwd.resize(written);
  std::string folder = Narrow(cwd);
  return DriveOf(folder, drives) == drive ? folder : drive;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  if (pattern.empty() || !IsPathSeparator(pattern.back())) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Widen(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // The first entry came with the search handle, so it is handled before FindNextFileW is asked
  // for another.
  do {
    std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ChangeWorkingFolder(const std::string& folder) {
  if (::SetCurrentDirectoryW(Widen(folder).c_str())) return std::nullopt;
  return ErrorText(::GetLastError());
}

}  // namespace tessaly::platform
