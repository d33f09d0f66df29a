// The real archives that lie beside the repository, never in it: in ../shared/samples from the
// source tree, or in the folder the environment variable TESSALY_SAMPLES names.
#pragma once

#include <optional>
#include <string>

namespace tessaly::testing {

// The path of the sample archive name, or nothing when it is not there (the test then skips).
std::optional<std::string> SampleArchive(const std::string& name);

}  // namespace tessaly::testing
