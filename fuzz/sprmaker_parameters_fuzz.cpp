// The stand-in archive maker's parameter reader on arbitrary text. A read without errors must
// have what the maker needs next: the SFF file's name and at least one sprite.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sprmaker/parameter_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tessaly::sprmaker::ParameterRead read = tessaly::sprmaker::ReadParameterFile(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (read.errors.empty() && (read.file.sff_name.empty() || read.file.sprites.empty())) {
    std::abort();
  }
  return 0;
}
