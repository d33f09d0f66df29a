// The input of the sprite decoders' fuzz targets: the node's width and height (2 bytes each, low
// byte first), then the sprite's data, copied to an allocation of exactly its size so that a
// read past its end shows under AddressSanitizer.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/sprite_decoder.h"

namespace tessaly::fuzzing {

struct SpriteInput {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> data;

  SpriteInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 4) return;
    width = bytes[0] | bytes[1] << 8;
    height = bytes[2] | bytes[3] << 8;
    data.assign(bytes + 4, bytes + size);
  }
  std::size_t Cells() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
  // Whether a run or copy format refuses the size for the data.
  bool SizeRefused() const { return RunGridRefusal(data.size(), width, height).has_value(); }
};

// Grids up to this many cells are decoded; larger ones only checked for the size refusal, so
// that each run stays fast.
inline constexpr std::size_t kMostFuzzedCells = std::size_t{1} << 18;

// Whether a run or copy format's input is too large to decode here, though it is taken.
inline bool Skipped(const SpriteInput& in) {
  return !in.SizeRefused() && in.Cells() > kMostFuzzedCells;
}

}  // namespace tessaly::fuzzing
