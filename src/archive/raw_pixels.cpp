/*
 * Copies stored palette indices into a grid from NewRunGrid; out is assigned last, so a refusal
 * leaves it untouched.
 */
#include "archive/raw_pixels.h"

#include <algorithm>

namespace tessaly {

std::optional<std::string> DecodeRawPixels(std::span<const std::uint8_t> data, std::int32_t width,
                                           std::int32_t height, DecodedSprite& out) {
  std::vector<std::uint8_t> cells;
  if (auto refusal = NewRunGrid(data.size(), width, height, cells)) return refusal;
  // Ten bytes for a 4 x 3 grid fill cells 0 to 9.
  std::copy_n(data.begin(), std::min(data.size(), cells.size()), cells.begin());
  out = {width, height, false, std::move(cells)};
  return std::nullopt;
}

}  // namespace tessaly
