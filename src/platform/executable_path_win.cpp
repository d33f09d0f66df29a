#include <windows.h>

#include <vector>

#include "platform/executable_path.h"
#include "platform/wide_text.h"

namespace tessaly::platform {

std::optional<std::string> ExecutablePath() {
  // The path is cut to the buffer, and the call says so only by filling it: a full one means retry.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return Narrow({buffer.data(), length});
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tessaly::platform
