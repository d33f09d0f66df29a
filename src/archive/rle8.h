// RLE8 sprite data (format 2): the 4-byte decoded length, then codes. A byte whose top two bits
// are 01 repeats the next byte (its low six bits) times; any other byte is one pixel of that
// index. The codes run on from one row into the next.
#pragma once

#include <vector>

#include "archive/sprite_decoder.h"

namespace tessaly {

// The codes after the length field decoded into width x height indices. A run is cut at the last
// cell; data that ends first (a run code without its value byte included) leaves the rest 0.
std::optional<std::string> DecodeRle8(std::span<const std::uint8_t> data, std::int32_t width,
                                      std::int32_t height, DecodedSprite& out);

// The stored data of cells (width x height indices, row by row, at most 65,535 x 65,535 of them):
// the decoded length, then runs of 2 to 63 pixels as a code and a value, and single pixels as
// themselves unless their top two bits are 01. Throws std::bad_alloc when the memory runs out.
std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> cells);

}  // namespace tessaly
