// Encoders of the version-2 sprite formats for test archives and benchmarks: RLE8 and LZ5
// streams made from palette indices, and a figure to encode.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessaly::testing {

// The RLE8 codes of indices (the image as one stream, row by row), without the length field: runs
// of up to 63 as a code and a value, single pixels as themselves unless their top two bits are 01.
std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> indices);

// The LZ5 packets of indices, all below 32, without the length field. Greedy: a copy (from up to
// 1,024 pixels back) where it is longer than the run at that point, else a run; short runs and
// copies where they fit, long ones otherwise. The recycled bits run over the whole stream.
// Throws std::invalid_argument for an index of 32 or more that no copy covers.
std::vector<std::uint8_t> EncodeLz5(std::span<const std::uint8_t> indices);

// Sprite data as a version-2 archive stores it: the 4-byte decoded length, then stream, in a
// vector of exactly that size.
std::vector<std::uint8_t> WithDecodedLength(std::uint32_t decodedLength,
                                            std::span<const std::uint8_t> stream);

// A width x height picture of 32 colours as sprites are drawn: index 0 around a figure (body,
// head and limbs) shaded in dithered bands of indices 8 to 31 and outlined in index 1.
std::vector<std::uint8_t> FigurePixels(int width, int height);

}  // namespace tessaly::testing
