// Little-endian fields written by byte position into a file image being laid out, for the
// fixture writers; the caller sizes the image first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/little_endian.h"

namespace tessaly::testing {

// The low 16 bits of value; a negative value gives its two's complement (-1 is FF FF).
inline void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::int64_t value) {
  WriteU16(out, at, static_cast<std::uint16_t>(value));
}

// The low 32 bits of value, two's complement for a negative one.
inline void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::int64_t value) {
  WriteU32(out, at, static_cast<std::uint32_t>(value));
}

}  // namespace tessaly::testing
