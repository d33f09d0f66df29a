/*
 * Expands run-length codes into a grid from NewRunGrid, with s walking the data and t the cells
 * until either runs out.
 */
#include "archive/rle8.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

std::optional<std::string> DecodeRle8(std::span<const std::uint8_t> data, std::int32_t width,
                                      std::int32_t height, DecodedSprite& out) {
  std::vector<std::uint8_t> cells;
  if (auto refusal = NewRunGrid(data.size(), width, height, cells)) return refusal;
  std::uint8_t* const grid = cells.data();
  const std::size_t n = cells.size();
  const std::size_t size = data.size();
  std::size_t t = 0;
  for (std::size_t s = 4; t < n && s < size;) {
    const std::uint8_t code = data[s];
    // A pixel of index 0x40 to 0x7F therefore needs a run code, even for one cell: 0x41 0x50.
    if ((code & 0xC0) != 0x40) {
      grid[t++] = code;
      s += 1;
      continue;
    }
    if (s + 1 >= size) break;
    // 0x45 0x09 writes five cells of 9, or three when only three remain.
    const std::size_t count = std::min<std::size_t>(code & 0x3F, n - t);
    std::memset(grid + t, data[s + 1], count);
    t += count;
    s += 2;
  }
  out = {width, height, false, std::move(cells)};
  return std::nullopt;
}

}  // namespace tessaly
