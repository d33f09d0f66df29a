#include <unistd.h>

#include <vector>

#include "platform/executable_path.h"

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

}  // namespace tessaly::platform
