/*
 * Converts between a grid of palette indices and RLE8 bytes, each direction in one forward pass
 * with no state kept between calls.
 */
#include "archive/rle8.h"

#include <algorithm>
#include <cstring>

#include "archive/little_endian.h"

namespace tessaly {

std::optional<std::string> DecodeRle8(std::span<const std::uint8_t> data, std::int32_t width,
                                      std::int32_t height, DecodedSprite& out) {
  std::vector<std::uint8_t> cells;
  if (auto refusal = NewRunGrid(data.size(), width, height, cells)) return refusal;
  std::uint8_t* const grid = cells.data();
  const std::size_t n = cells.size();
  const std::size_t size = data.size();
  std::size_t t = 0;
  // Starts past the length field without reading it; the grid's size alone limits the output.
  for (std::size_t s = 4; t < n && s < size;) {
    const std::uint8_t code = data[s];
    if ((code & 0xC0) != 0x40) {
      grid[t++] = code;
      s += 1;
      continue;
    }
    if (s + 1 >= size) break;
    // Clamping keeps the fill inside the grid: 0x45 with 3 cells left writes 3, not 5. A count of
    // 0 (0x40) writes nothing, yet its value byte is still skipped.
    const std::size_t count = std::min<std::size_t>(code & 0x3F, n - t);
    std::memset(grid + t, data[s + 1], count);
    t += count;
    s += 2;
  }
  out = {width, height, false, std::move(cells)};
  return std::nullopt;
}

std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> cells) {
  std::vector<std::uint8_t> out(4);
  WriteU32(out, 0, static_cast<std::uint32_t>(cells.size()));
  out.reserve(4 + cells.size());
  const std::size_t n = cells.size();
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t value = cells[i];
    // Six bits hold at most 63, so 100 equal cells become runs of 63 and 37.
    std::size_t count = 1;
    while (count < 63 && i + count < n && cells[i + count] == value) ++count;
    // A lone 0x45 goes out as 0x41 0x45, since bare it would decode as a run of five.
    if (count == 1 && (value & 0xC0) != 0x40) {
      out.push_back(value);
    } else {
      out.push_back(static_cast<std::uint8_t>(0x40 | count));
      out.push_back(value);
    }
    i += count;
  }
  return out;
}

}  // namespace tessaly
