// The real archives from users that lie beside the repository, never in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessaly::testing {

// Where TESSALY_SAMPLES points, or else shared/samples beside the source tree or beside a folder
// above it (a worktree lies deeper than its clone); empty when there is none.
std::filesystem::path SamplesFolder();

// The path of the sample archive name, or nothing when it is not there (the test then skips).
std::optional<std::string> SampleArchive(const std::string& name);

}  // namespace tessaly::testing
