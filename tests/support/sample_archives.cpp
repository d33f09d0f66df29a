#include "support/sample_archives.h"

#include <cstdlib>
#include <filesystem>

namespace tessaly::testing {

std::optional<std::string> SampleArchive(const std::string& name) {
  const char* folder = std::getenv("TESSALY_SAMPLES");
  std::string path = std::string(folder != nullptr ? folder : TESSALY_SAMPLES) + "/" + name;
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  return path;
}

}  // namespace tessaly::testing
