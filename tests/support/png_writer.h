// PNG files of every colour type, bit depth and interlacing that libpng writes, for the tests and
// the seeds of the readers of image files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessaly::testing {

// The colour types of a PNG file, by their codes in its header.
enum class PngColor : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct PngKind {
  PngColor color = PngColor::Rgba;
  int bitDepth = 8;
  bool interlaced = false;
};

// The channels of a pixel of the colour type: 1 to 4.
int ChannelsOf(PngColor color);

// A PNG file of width x height pixels. samples holds each pixel's channels, row by row from the
// top, every sample a number of bitDepth bits (packed and ordered as the file lays them out by the
// writer); palette (for PngColor::Palette) holds red, green, blue for each of its colours.
std::vector<std::uint8_t> PngFileOf(const PngKind& kind, int width, int height,
                                    std::span<const std::uint16_t> samples,
                                    std::span<const std::uint8_t> palette = {});

// An RGBA PNG file of width x 1 pixels, each of another colour and every other one half
// transparent: a picture that no palette holds, which only a version-2 archive stores.
std::vector<std::uint8_t> ColourfulPngFile(int width);

// file with the width and height of its header replaced (and the header's checksum made anew), for
// a file that claims a size its data does not have.
std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> file, std::uint32_t width,
                                      std::uint32_t height);

}  // namespace tessaly::testing
