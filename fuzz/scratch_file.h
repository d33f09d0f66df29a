// A file under the system's temporary folder for the readers that take a path: each input is
// written there before the reader opens it. One per process, so targets can run side by side.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_io.h"

namespace tessaly::fuzzing {

class ScratchFile {
 public:
  explicit ScratchFile(const std::string& extension) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tessaly-fuzz-XXXXXX" + extension)).string();
    const int fd = mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) std::abort();
    close(fd);
    path_ = pattern;
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's contents by the input.
  const std::string& Hold(const std::uint8_t* data, std::size_t size) const {
    if (platform::WriteWholeFile(path_, {data, size})) std::abort();
    return path_;
  }

 private:
  std::string path_;
};

}  // namespace tessaly::fuzzing
