#include "archive/lz5.h"

#include <algorithm>
#include <cstring>

namespace tessaly {
namespace {

// The end of the data or of the grid: the cells not reached stay 0.
std::optional<std::string> Ended(std::int32_t width, std::int32_t height,
                                 std::vector<std::uint8_t>& cells, DecodedSprite& out) {
  out = {width, height, false, std::move(cells)};
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DecodeLz5(std::span<const std::uint8_t> data, std::int32_t width,
                                     std::int32_t height, DecodedSprite& out) {
  std::vector<std::uint8_t> cells;
  if (auto refusal = NewRunGrid(data.size(), width, height, cells)) return refusal;
  std::uint8_t* const grid = cells.data();
  const std::size_t n = cells.size();
  const std::uint8_t* const bytes = data.data();
  const std::size_t size = data.size();
  std::size_t s = 4;
  std::size_t t = 0;
  unsigned shortCopies = 0;  // of the current four
  unsigned recycled = 0;
  while (t < n && s < size) {
    const unsigned control = bytes[s++];
    for (unsigned bit = 0; bit < 8 && t < n && s < size; ++bit) {
      const unsigned first = bytes[s];
      if ((control >> bit & 1) == 0) {
        std::size_t count = first >> 5;
        if (count == 0) {
          if (s + 1 >= size) return Ended(width, height, cells, out);
          count = bytes[s + 1] + 8u;
          s += 2;
        } else {
          s += 1;
        }
        count = std::min(count, n - t);
        std::memset(grid + t, static_cast<int>(first & 0x1F), count);
        t += count;
        continue;
      }
      std::size_t length = first & 0x3F;
      std::size_t offset;
      if (length == 0) {
        if (s + 2 >= size) return Ended(width, height, cells, out);
        offset = ((first & 0xC0u) << 2 | bytes[s + 1]) + 1;
        length = bytes[s + 2] + 3u;
        s += 3;
      } else {
        length += 1;
        recycled |= (first >> 6) << (6 - 2 * shortCopies);
        if (shortCopies < 3) {
          if (s + 1 >= size) return Ended(width, height, cells, out);
          offset = bytes[s + 1] + 1u;
          s += 2;
          ++shortCopies;
        } else {
          offset = recycled + 1;
          s += 1;
          shortCopies = 0;
          recycled = 0;
        }
      }
      if (offset > t) {
        return "the LZ5 data copies from " + std::to_string(offset) + " pixels back at pixel " +
               std::to_string(t) + ", before the first pixel";
      }
      length = std::min(length, n - t);
      const std::uint8_t* from = grid + t - offset;
      if (offset >= length) {
        std::memcpy(grid + t, from, length);
      } else {
        for (std::size_t k = 0; k < length; ++k) grid[t + k] = from[k];
      }
      t += length;
    }
  }
  return Ended(width, height, cells, out);
}

}  // namespace tessaly
