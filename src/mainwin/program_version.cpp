/*
 * Fills the version from three build-time macros and joins such numbers into text, so that 1, 4,
 * 12 gives "Version 1.412β".
 */
#include "mainwin/program_version.h"

namespace tessaly::mdlGlobal {

ProgramVersion ThisVersion() {
  return {TESSALY_VERSION_MAJOR, TESSALY_VERSION_MINOR, TESSALY_VERSION_PATCH};
}

std::string VersionText(const ProgramVersion& version) {
  return "Version " + std::to_string(version.major) + "." + std::to_string(version.minor) +
         std::to_string(version.revision) + "β";
}

}  // namespace tessaly::mdlGlobal
