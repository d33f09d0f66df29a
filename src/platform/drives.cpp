/*
 * Narrows what FolderNames lists to visible folders and sorts them by byte value.
 */
#include "platform/drives.h"

#include <algorithm>

#include "platform/paths.h"

namespace tessaly::platform {

std::vector<std::string> ListSubfolders(const std::string& folder) {
  std::vector<std::string> names;
  // IsFolder would look a bare name up in the working folder, so each needs its folder in front.
  const std::string prefix =
      folder.empty() || folder.back() == kPathSeparator ? folder : folder + kPathSeparator;
  for (std::string& name : FolderNames(folder)) {
    if (name.front() == '.') continue;
    if (IsFolder(prefix + name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tessaly::platform
