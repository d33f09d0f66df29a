// The archive maker's layout done the plain way, every image in memory and the whole file built in
// one buffer, for the tests that compare the maker's streamed output with it byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::testing {

struct ReferenceSprite {
  std::string pcx;
  std::uint16_t group = 0;
  std::uint16_t item = 0;
  std::int16_t axis_x = 0;
  std::int16_t axis_y = 0;
  bool own_palette = false;
};

// The version-1 file for sprites whose PCX file images are images[k] (each a 256-colour PCX
// file), beginning with the 16 bytes start.
std::vector<std::uint8_t> ReferenceSff(const std::vector<ReferenceSprite>& sprites,
                                       const std::vector<std::vector<std::uint8_t>>& images,
                                       const std::array<std::uint8_t, 16>& start);

}  // namespace tessaly::testing
