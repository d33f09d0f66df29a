// Sprite data for tests and benchmarks: streams of the version-2 sprite formats behind their
// decoded length, and a figure to encode (the encoders themselves are the archive's, in rle8.h and
// lz5.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessaly::testing {

// Sprite data as a version-2 archive stores it: the 4-byte decoded length, then stream, in a
// vector of exactly that size.
std::vector<std::uint8_t> WithDecodedLength(std::uint32_t decodedLength,
                                            std::span<const std::uint8_t> stream);

// A width x height picture of 32 colours as sprites are drawn: index 0 around a figure (body,
// head and limbs) shaded in dithered bands of indices 8 to 31 and outlined in index 1.
std::vector<std::uint8_t> FigurePixels(int width, int height);

// count pixels of indices below colours (at most 256) made from a seed, as stretches of every kind
// an encoder meets: runs from 1 to 600 pixels long, noise, and repeats of what came from 1 to
// 1,100 pixels back, 1 to 300 long.
std::vector<std::uint8_t> GeneratedPixels(std::uint32_t seed, std::size_t count, int colours);

}  // namespace tessaly::testing
