// The stand-in command interpreter's line parser on every line of arbitrary bytes. The
// interpreter hands it lines converted from the code page; raw bytes are a harder test still.
#include <cstdint>
#include <string_view>

#include "cmd/batch_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    tessaly::cmd::ParseBatchLine(line);
  }
  return 0;
}
