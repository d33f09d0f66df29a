// PCX file images of decoded sprites: 256 colours, one plane of 8 bits per pixel, run-length
// coded, the byte 0x0C and the 768-byte palette at the end.
//
// Each scan line is coded on its own (no run crosses into the next line) and padded with index 0
// to BytesPerLine, the width rounded up to an even number; XMin and YMin are 0. The viewer's
// decoder therefore shows an odd-width image with its padding as one more column, holding 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sff_archive.h"

namespace tessaly {

// The widest and tallest image a PCX header holds for the viewer, which reads XMax, YMax and
// BytesPerLine as signed 16-bit numbers.
inline constexpr std::int32_t kLargestPcxWidth = 32766;
inline constexpr std::int32_t kLargestPcxHeight = 32768;

// Why a PCX file cannot hold an image of width x height pixels (no pixels, or beyond the
// largest), or nothing when it can: known from a sprite's size before it is decoded.
std::optional<std::string> PcxSizeRefusal(std::int32_t width, std::int32_t height);

// The PCX file image of width x height indices (row by row from the top) and palette into file,
// or why there is none (a size without pixels or beyond the largest, fewer indices than the size
// needs, not enough memory), file then left as it was.
std::optional<std::string> EncodePcxImage(std::int32_t width, std::int32_t height,
                                          std::span<const std::uint8_t> indices,
                                          const Palette& palette, std::vector<std::uint8_t>& file);

}  // namespace tessaly
