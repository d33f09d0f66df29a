/*
 * Answers from the disk afresh on each call and keeps nothing; a folder without the wanted file
 * gives nothing, not an error.
 */
#include "support/sample_archives.h"

#include <cstdlib>

namespace tessaly::testing {

std::filesystem::path SamplesFolder() {
  if (const char* folder = std::getenv("TESSALY_SAMPLES")) return folder;
  // A root path has no relative part, which ends the climb: its parent is itself.
  for (std::filesystem::path above = TESSALY_SOURCE_DIR; above.has_relative_path();
       above = above.parent_path()) {
    const std::filesystem::path samples = above.parent_path() / "shared" / "samples";
    if (std::filesystem::is_directory(samples)) return samples;
  }
  return {};
}

std::optional<std::string> SampleArchive(const std::string& name) {
  const std::filesystem::path folder = SamplesFolder();
  if (folder.empty() || !std::filesystem::is_regular_file(folder / name)) return std::nullopt;
  return (folder / name).string();
}

}  // namespace tessaly::testing
