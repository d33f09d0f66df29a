// The system's own words for a file that is not there, as a reader's reason quotes them.
#pragma once

#include <string>

#ifdef _WIN32
#include "platform/wide_text.h"
#else
#include <cerrno>
#include <cstring>
#endif

namespace tessaly::testing {

inline std::string MissingFileReason() {
#ifdef _WIN32
  return platform::ErrorText(2);  // ERROR_FILE_NOT_FOUND
#else
  return std::strerror(ENOENT);
#endif
}

}  // namespace tessaly::testing
