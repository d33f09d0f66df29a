// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <set>
#include <string>

namespace tessaly::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, ending with the path separator.
  const std::string& Path() const { return path_; }
  // Path() + name, whose "/" between parts are written with the system's separator ("a/b.sff"
  // is "a\b.sff" on Windows), as the system itself names a path.
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

// The names of the files in folder, in UTF-8.
std::set<std::string> FileNamesIn(const std::string& folder);

}  // namespace tessaly::testing
