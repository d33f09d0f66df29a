#include "archive/lz5.h"

#include <algorithm>
#include <cstring>

namespace tessaly {
namespace {

// Where a decoding stands. The packets are read by two loops: a fast one while a whole group
// (a control byte and eight packets of at most 3 bytes, at most 8 x 263 pixels, and the blocks
// its stores may run past them) fits in both the data and the grid, so that nothing within the
// group needs a bound; then a careful one, packet by packet, for the end.
struct Lz5Decoding {
  const std::uint8_t* bytes;
  std::size_t size;
  std::uint8_t* grid;
  std::size_t n;
  std::size_t s = 4;
  std::size_t t = 0;
  unsigned shortCopies = 0;  // of the current four
  unsigned recycled = 0;
};

constexpr std::size_t kGroupBytes = 1 + 8 * 3;
constexpr std::size_t kGroupPixels = 8 * 263;
// How far the fast loop's stores may run past a packet's last pixel. Later packets, or the
// zeroing at the end, overwrite what they leave there.
constexpr std::size_t kOverrun = 16;

// A short copy's offset: the next byte + 1 for the first three of four, which hand down their bits
// 6-7 from the highest pair; the fourth's bits complete the pairs, which + 1 are its offset.
std::size_t ShortCopyOffset(Lz5Decoding& d, unsigned first, bool& takesByte) {
  d.recycled |= (first >> 6) << (6 - 2 * d.shortCopies);
  takesByte = d.shortCopies < 3;
  if (takesByte) {
    ++d.shortCopies;
    return d.bytes[d.s + 1] + 1u;
  }
  const std::size_t offset = d.recycled + 1;
  d.shortCopies = 0;
  d.recycled = 0;
  return offset;
}

std::string BeforeTheStart(std::size_t offset, std::size_t t) {
  return "the LZ5 data copies from " + std::to_string(offset) + " pixels back at pixel " +
         std::to_string(t) + ", before the first pixel";
}

// Copies length pixels from offset back: in blocks of 16 where each block's source lies wholly
// before it, which may store up to kOverrun - 1 pixels past the copy.
void CopyBack(std::uint8_t* to, std::size_t offset, std::size_t length) {
  const std::uint8_t* from = to - offset;
  if (offset >= 16) {
    for (std::size_t k = 0; k < length; k += 16) std::memcpy(to + k, from + k, 16);
  } else if (offset == 1) {
    std::memset(to, from[0], length);
  } else {
    for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
  }
}

std::optional<std::string> FastGroups(Lz5Decoding& d) {
  while (d.s + kGroupBytes <= d.size && d.t + kGroupPixels + kOverrun <= d.n) {
    const unsigned control = d.bytes[d.s++];
    for (unsigned bit = 0; bit < 8; ++bit) {
      const unsigned first = d.bytes[d.s];
      if ((control >> bit & 1) == 0) {
        const std::uint64_t eight = (first & 0x1Fu) * 0x0101010101010101u;
        if (first >> 5 != 0) {
          std::memcpy(d.grid + d.t, &eight, 8);
          d.t += first >> 5;
          d.s += 1;
        } else {
          const std::size_t count = d.bytes[d.s + 1] + 8u;
          for (std::size_t k = 0; k < count; k += 8) std::memcpy(d.grid + d.t + k, &eight, 8);
          d.t += count;
          d.s += 2;
        }
        continue;
      }
      std::size_t length = first & 0x3F;
      std::size_t offset;
      if (length == 0) {
        offset = ((first & 0xC0u) << 2 | d.bytes[d.s + 1]) + 1;
        length = d.bytes[d.s + 2] + 3u;
        d.s += 3;
      } else {
        length += 1;
        bool takesByte;
        offset = ShortCopyOffset(d, first, takesByte);
        d.s += takesByte ? 2 : 1;
      }
      if (offset > d.t) return BeforeTheStart(offset, d.t);
      CopyBack(d.grid + d.t, offset, length);
      d.t += length;
    }
  }
  return std::nullopt;
}

// The packets after the fast loop, each checked against the data and the grid, up to the end of
// either; data that ends within a packet ends the decoding there.
std::optional<std::string> CarefulGroups(Lz5Decoding& d) {
  while (d.t < d.n && d.s < d.size) {
    const unsigned control = d.bytes[d.s++];
    for (unsigned bit = 0; bit < 8 && d.t < d.n && d.s < d.size; ++bit) {
      const unsigned first = d.bytes[d.s];
      const std::size_t left = d.n - d.t;
      if ((control >> bit & 1) == 0) {
        std::size_t count = first >> 5;
        if (count == 0) {
          if (d.s + 1 >= d.size) return std::nullopt;
          count = d.bytes[d.s + 1] + 8u;
          d.s += 2;
        } else {
          d.s += 1;
        }
        std::memset(d.grid + d.t, static_cast<int>(first & 0x1F), std::min(count, left));
        d.t += std::min(count, left);
        continue;
      }
      std::size_t length = first & 0x3F;
      std::size_t offset;
      if (length == 0) {
        if (d.s + 2 >= d.size) return std::nullopt;
        offset = ((first & 0xC0u) << 2 | d.bytes[d.s + 1]) + 1;
        length = d.bytes[d.s + 2] + 3u;
        d.s += 3;
      } else {
        length += 1;
        if (d.shortCopies < 3 && d.s + 1 >= d.size) return std::nullopt;
        bool takesByte;
        offset = ShortCopyOffset(d, first, takesByte);
        d.s += takesByte ? 2 : 1;
      }
      if (offset > d.t) return BeforeTheStart(offset, d.t);
      length = std::min(length, left);
      for (std::size_t k = 0; k < length; ++k) d.grid[d.t + k] = d.grid[d.t + k - offset];
      d.t += length;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DecodeLz5(std::span<const std::uint8_t> data, std::int32_t width,
                                     std::int32_t height, DecodedSprite& out) {
  std::vector<std::uint8_t> cells;
  if (auto refusal = NewRunGrid(data.size(), width, height, cells)) return refusal;
  Lz5Decoding d{data.data(), data.size(), cells.data(), cells.size()};
  if (auto refusal = FastGroups(d)) return refusal;
  if (auto refusal = CarefulGroups(d)) return refusal;
  // The cells not reached, and what the fast loop's last stores left past the end, are 0.
  std::memset(d.grid + d.t, 0, d.n - d.t);
  out = {width, height, false, std::move(cells)};
  return std::nullopt;
}

}  // namespace tessaly
