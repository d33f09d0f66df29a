// Little-endian fields of the SFF and PCX formats, read and written by byte position. The caller
// checks that the field lies inside the bytes before reading or writing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaly {

inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Written out byte by byte from a pointer, which compilers turn into one load.
inline std::uint64_t ReadU64(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::uint8_t* b = bytes.subspan(at, 8).data();
  using U64 = std::uint64_t;
  return U64{b[0]} | U64{b[1]} << 8 | U64{b[2]} << 16 | U64{b[3]} << 24 | U64{b[4]} << 32 |
         U64{b[5]} << 40 | U64{b[6]} << 48 | U64{b[7]} << 56;
}

// Two's complement, as the formats store signed fields.
inline std::int32_t ReadI32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(bytes, at));
}

inline void WriteU16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  WriteU16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  WriteU16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace tessaly
