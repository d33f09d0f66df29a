// Little-endian fields written by byte position into a file image being laid out, for the
// fixture writers; the caller sizes the image first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::testing {

// The low 16 bits of value; a negative value gives its two's complement (-1 is FF FF).
inline void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::int64_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The low 32 bits of value, two's complement for a negative one.
inline void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::int64_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

}  // namespace tessaly::testing
