#include "platform/executable_path.h"

#include <unistd.h>

#include <vector>

#include "platform/paths.h"

namespace tessaly::platform {

std::optional<std::string> ExecutablePath() {
  // readlink cuts the path silently when the buffer is too small, so a full buffer means retry.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string MessageFilePath(std::string_view executable_path) {
  std::size_t cut = executable_path.rfind(kPathSeparator);
  std::size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string_view name = executable_path.substr(name_start);
  // A leading dot starts a hidden name, not an extension.
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(executable_path.substr(0, name_start)) + std::string(name) + ".ini";
}

}  // namespace tessaly::platform
