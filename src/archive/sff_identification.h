// Bytes 0 to 11 of an SFF file's header identify the file, bytes 12 to 15 are its version. A
// rebuilt archive keeps the identification of the file it was opened from; one with none to keep
// carries ours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaly {

inline constexpr std::size_t kSffIdentificationSize = 12;
using SffIdentification = std::array<std::uint8_t, kSffIdentificationSize>;

// "TessalySFF" and two zero bytes.
inline constexpr SffIdentification kOwnSffIdentification{'T', 'e', 's', 's', 'a', 'l',
                                                         'y', 'S', 'F', 'F', 0,   0};

// Bytes 12 to 15 of the version-1 files written: version 1.01.
inline constexpr std::array<std::uint8_t, 4> kSffVersion101{0, 1, 0, 1};

}  // namespace tessaly
