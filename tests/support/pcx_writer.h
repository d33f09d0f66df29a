// A small PCX encoder for test images: 8 bits per pixel, one plane, run-length coded, with the
// 256-colour palette at the end. Header fields can be set by hand to make damaged images.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tessaly::testing {

struct PcxImage {
  int width = 1;
  int height = 1;
  std::vector<std::uint8_t> pixels;  // width * height palette indices, top row first
  std::array<std::uint8_t, 768> palette{};

  // Header bytes as written; the defaults describe the image above.
  std::uint8_t manufacturer = 10;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bits_per_pixel = 8;
  std::uint8_t planes = 1;
  int x_min = 0;
  int y_min = 0;
  int x_max = -1;            // -1: width - 1
  int y_max = -1;            // -1: height - 1
  int bytes_per_line = -1;   // -1: width rounded up to an even number
  bool with_palette = true;  // the 0x0C marker and the 768 palette bytes
};

// The PCX file image. Every scan line is padded with index 0 to bytes_per_line.
std::vector<std::uint8_t> EncodePcx(const PcxImage& image);

// The header of image, then codes as the pixel data exactly as given (runs across lines, stray
// codes, data cut short), then the palette if the image has one; pixels is not used.
std::vector<std::uint8_t> EncodePcxWithCodes(const PcxImage& image,
                                             const std::vector<std::uint8_t>& codes);

// A palette whose entry n is (n, 255 - n, n / 2), so every index has its own colour.
std::array<std::uint8_t, 768> RampPalette();

// width * height pixels that mix long runs, single pixels and indices of 0xC0 and above.
std::vector<std::uint8_t> MixedPixels(int width, int height, unsigned seed = 1);

}  // namespace tessaly::testing
