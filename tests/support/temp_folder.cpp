/*
 * Makes a uniquely named folder, keeps its path with the separator already at the end so that
 * paths inside it are built by appending, and deletes the whole tree when the object goes.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/paths.h"

namespace tessaly::testing {

#ifdef _WIN32
// Windows has no mkdtemp: a random name, created only when nothing has it yet.
TempFolder::TempFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tessaly-" + std::to_string(random() % 100000000));
    std::error_code error;
    // False both when the name is already taken and when creation fails, so either case just draws
    // another name.
    if (std::filesystem::create_directory(folder, error)) {
      path_ = folder.string() + "\\";
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}
#else
TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with its own
  // terminating null.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(buffer.data()) + "/";
}
#endif

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure here instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(const std::string& name) const {
  std::string path = path_ + name;
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(path_.size()), path.end(), '/',
               platform::kPathSeparator);
  return path;
}

std::set<std::string> FileNamesIn(const std::string& folder) {
  std::set<std::string> files;
  // Not recursive: a subfolder is listed by its name, its contents are not.
  for (const auto& entry : std::filesystem::directory_iterator(platform::PathOf(folder))) {
    files.insert(platform::Utf8Of(entry.path().filename()));
  }
  return files;
}

}  // namespace tessaly::testing
