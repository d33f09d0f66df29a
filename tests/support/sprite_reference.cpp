/*
 * Decodes RLE8 and LZ5 by appending one pixel at a time, checking the input before each packet's
 * bytes are read. Both functions skip the 4-byte length field unread and take the output size from
 * cells. Data that ends early is padded with zeros, while an LZ5 copy from before the first pixel
 * returns at once with the cells unpadded.
 */
#include "support/sprite_reference.h"

#include <utility>

namespace tessaly::testing {
namespace {

// The data ended: the cells not reached are 0.
Lz5Decoding Ended(Lz5Decoding& result, std::size_t cells) {
  result.cells.resize(cells, 0);
  return std::move(result);
}

}  // namespace

std::vector<std::uint8_t> Rle8OnePacketAtATime(std::span<const std::uint8_t> data,
                                               std::size_t cells) {
  std::vector<std::uint8_t> out;
  for (std::size_t s = 4; out.size() < cells && s < data.size();) {
    const std::uint8_t b = data[s];
    // Top bits 01 mark a run: 0x45 then 9 gives five 9s. A count of 0 gives no pixels but still
    // uses up both bytes.
    if (b >> 6 == 1) {
      if (s + 1 >= data.size()) break;
      for (int k = 0; k < (b & 0x3F) && out.size() < cells; ++k) out.push_back(data[s + 1]);
      s += 2;
    } else {
      out.push_back(b);
      s += 1;
    }
  }
  out.resize(cells, 0);
  return out;
}

Lz5Decoding Lz5OnePacketAtATime(std::span<const std::uint8_t> data, std::size_t cells) {
  Lz5Decoding result;
  std::vector<std::uint8_t>& out = result.cells;
  Lz5Packets& seen = result.packets;
  // The current four short copies: their recycled bit pairs and where they began.
  std::vector<unsigned> pairs;
  int fourBeganUnder = 0, controlBytes = 0, longCopiesInFour = 0;
  std::size_t s = 4;
  auto has = [&](std::size_t bytes) { return s + bytes <= data.size(); };
  while (out.size() < cells && has(1)) {
    const std::uint8_t control = data[s++];
    ++controlBytes;
    for (int n = 0; n < 8 && out.size() < cells && has(1); ++n) {
      const std::uint8_t b = data[s];
      std::size_t offset = 0, length = 0;
      if (!(control >> n & 1)) {
        std::size_t count = b >> 5;
        // No short run has count 0, so it marks a long one of 8 to 263 pixels, the colour still in
        // the low five bits.
        if (count == 0) {
          if (!has(2)) return Ended(result, cells);
          count = data[s + 1] + 8u;
          s += 2;
          ++seen.longRuns;
        } else {
          s += 1;
          ++seen.shortRuns;
        }
        for (std::size_t k = 0; k < count && out.size() < cells; ++k) out.push_back(b & 0x1F);
        continue;
      }
      if ((b & 0x3F) == 0) {
        if (!has(3)) return Ended(result, cells);
        offset = ((b >> 6) * 256u + data[s + 1]) + 1;
        length = data[s + 2] + 3u;
        s += 3;
        ++seen.longCopies;
        if (!pairs.empty()) ++longCopiesInFour;
      } else {
        if (pairs.empty()) fourBeganUnder = controlBytes;
        pairs.push_back(b >> 6);
        length = (b & 0x3Fu) + 1;
        // The first three copies bring an offset byte each; the fourth's offset is built from the
        // four pairs. Pairs 1, 0, 2, 3 give 64 + 0 + 8 + 3 + 1 = 76.
        if (pairs.size() < 4) {
          if (!has(2)) return Ended(result, cells);
          offset = data[s + 1] + 1u;
          s += 2;
        } else {
          offset = pairs[0] * 64 + pairs[1] * 16 + pairs[2] * 4 + pairs[3] + 1;
          s += 1;
          if (fourBeganUnder != controlBytes) ++seen.foursAcrossControlBytes;
          if (longCopiesInFour > 0) ++seen.foursAroundLongCopies;
          pairs.clear();
          longCopiesInFour = 0;
        }
        ++seen.shortCopies;
      }
      // Offset 1 is the newest pixel, so an offset equal to out.size() still reaches the first
      // one.
      if (offset > out.size()) {
        result.copiesBeforeStart = true;
        return result;
      }
      for (std::size_t k = 0; k < length && out.size() < cells; ++k) {
        // Read anew for each pixel because a copy may overlap its own output: offset 1 repeats the
        // last pixel length times.
        const std::uint8_t pixel = out[out.size() - offset];
        out.push_back(pixel);
      }
    }
  }
  return Ended(result, cells);
}

}  // namespace tessaly::testing
