// The program's version: one source, the project's version in CMake, and one text, shown by the
// About box, `tessaly --version` and `tessaly-cli --version`.
#pragma once

#include <string>

namespace tessaly::mdlGlobal {

struct ProgramVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

// The version this program was built as.
ProgramVersion ThisVersion();

// "Version " + major + "." + minor + revision + "β", nothing between minor and revision:
// 0, 2, 2 gives "Version 0.22β".
std::string VersionText(const ProgramVersion& version = ThisVersion());

}  // namespace tessaly::mdlGlobal
