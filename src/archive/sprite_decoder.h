// The pixels of a version-2 sprite: its stored data decoded by the node's format into a grid of
// exactly width x height cells.
//
// Every decoder is a pure function of the data bytes and the node's size. Except for raw data,
// the bytes begin with a 4-byte decoded length, which is only a hint: the size comes from the
// node. Data that ends early leaves the rest of the grid 0, and no decoder reads past its span. A
// size the data cannot fill is refused before anything is allocated, and so is a size with no
// pixels at all; running out of memory is a refusal too. On a refusal, out keeps what it held.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

// The format byte of a sprite node. 1 is unused (linked nodes may carry it).
enum class SpriteFormat : std::uint8_t {
  Raw = 0,
  Rle8 = 2,
  Rle5 = 3,
  Lz5 = 4,
  PngIndexed = 10,
  PngRgb = 11,
  PngRgba = 12,
};

// "raw", "rle8", "rle5", "lz5", "png_indexed", "png_rgb", "png_rgba", or "unknown (N)" for any
// other code: the names scripts read in the sprite list and in check's counts.
std::string FormatName(std::uint8_t format);

struct DecodedSprite {
  std::int32_t width = 0, height = 0;
  // false: cells holds width x height palette indices, row by row from the top. true: width x
  // height x 4 bytes red, green, blue, alpha (an RGB picture has alpha 255 throughout).
  bool rgba = false;
  std::vector<std::uint8_t> cells;
};

// The decoder of format applied to data. An unknown format is refused with a reason naming its
// code; RLE5 is refused with "RLE5 is not supported"; a size of more than kLargestDecodedSprite
// bytes decoded is refused before anything is allocated.
std::optional<std::string> DecodeSprite(std::uint8_t format, std::span<const std::uint8_t> data,
                                        std::int32_t width, std::int32_t height,
                                        DecodedSprite& out);

// The most bytes one sprite is decoded into: 64 MiB, a picture of 8192 x 8192 indices or 4096 x
// 4096 colours. However small its data, no sprite costs more, so that a file cannot make Tessaly
// take more memory than a small multiple of its size and a fixed budget.
inline constexpr std::uint64_t kLargestDecodedSprite = std::uint64_t{64} << 20;

// The bytes of one decoded cell of format: 4 for the PNG formats of colours (red, green, blue,
// alpha), 1 for palette indices.
int BytesPerCell(std::uint8_t format);

// Why a picture of width x height cells of bytesPerCell bytes each (1 for indices, 4 for colours)
// is not decoded: more than kLargestDecodedSprite. Nothing when it is taken, and for a size
// without pixels, which each decoder refuses in its own words.
std::optional<std::string> DecodedSizeRefusal(std::int32_t width, std::int32_t height,
                                              int bytesPerCell);

// For the run and copy formats (raw, RLE8, LZ5): a grid of more cells than 1,032 per data byte
// plus 1,048,576 cannot come from the data. Returns why width x height is refused for data of
// dataBytes bytes, or nothing when it is taken.
std::optional<std::string> RunGridRefusal(std::size_t dataBytes, std::int32_t width,
                                          std::int32_t height);

// Makes cells the grid of a run or copy format, width x height indices all 0, or says why there
// is none (RunGridRefusal, or not enough memory), cells then left as they were.
std::optional<std::string> NewRunGrid(std::size_t dataBytes, std::int32_t width,
                                      std::int32_t height, std::vector<std::uint8_t>& cells);

}  // namespace tessaly
