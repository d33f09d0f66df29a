#include "platform/executable_path.h"

#include "platform/paths.h"

namespace tessaly::platform {

std::string MessageFilePath(std::string_view executable_path) {
  std::size_t cut = executable_path.find_last_of(kPathSeparators);
  std::size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string_view name = executable_path.substr(name_start);
  // A leading dot starts a hidden name, not an extension.
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(executable_path.substr(0, name_start)) + std::string(name) + ".ini";
}

}  // namespace tessaly::platform
