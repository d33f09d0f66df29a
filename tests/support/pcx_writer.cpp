/*
 * Turns an image description into PCX bytes: a 128-byte header, the pixel data, then the optional
 * palette. The two encoders share header and palette and differ only in where the pixel data comes
 * from. The remaining functions make repeatable pixels and colours to feed them.
 */
#include "support/pcx_writer.h"

#include "support/field_writer.h"

namespace tessaly::testing {
namespace {

// A lone value of 0xC0 or above would read as a run code, so it is written as a run of one: C5
// becomes C1 C5. The count has six bits and must be 1 to 63.
void PutRun(std::vector<std::uint8_t>& out, std::uint8_t value, int count) {
  if (count == 1 && value < 0xC0) {
    out.push_back(value);
  } else {
    out.push_back(static_cast<std::uint8_t>(0xC0 | count));
    out.push_back(value);
  }
}

// A negative setting means the even width: 5 pixels take (5 + 1) / 2 * 2 = 6 bytes.
int BytesPerLine(const PcxImage& image) {
  return image.bytes_per_line >= 0 ? image.bytes_per_line : (image.width + 1) / 2 * 2;
}

std::vector<std::uint8_t> Header(const PcxImage& image) {
  std::vector<std::uint8_t> out(128, 0);
  out[0] = image.manufacturer;
  out[1] = image.version;
  out[2] = image.encoding;
  out[3] = image.bits_per_pixel;
  Put16(out, 4, image.x_min);
  Put16(out, 6, image.y_min);
  // The maximum is the last column itself, not one past it: x_min 0 and width 4 give 3.
  Put16(out, 8, image.x_max >= 0 ? image.x_max : image.x_min + image.width - 1);
  Put16(out, 10, image.y_max >= 0 ? image.y_max : image.y_min + image.height - 1);
  Put16(out, 12, 72);
  Put16(out, 14, 72);
  out[65] = image.planes;
  Put16(out, 66, BytesPerLine(image));
  Put16(out, 68, 1);
  return out;
}

void PutPalette(std::vector<std::uint8_t>& out, const PcxImage& image) {
  if (image.with_palette) {
    out.push_back(0x0C);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
  }
}

}  // namespace

std::vector<std::uint8_t> EncodePcx(const PcxImage& image) {
  const int line = BytesPerLine(image);
  std::vector<std::uint8_t> out = Header(image);

  for (int y = 0; y < image.height; ++y) {
    // Columns past the width read as 0, which pads the line; a bytes_per_line below the width cuts
    // the line short instead.
    auto pixel = [&](int x) -> std::uint8_t {
      return x < image.width ? image.pixels[static_cast<std::size_t>(y * image.width + x)] : 0;
    };
    int x = 0;
    // Runs start afresh on each line and stop at 63, so 100 equal pixels become runs of 63 and 37.
    while (x < line) {
      std::uint8_t value = pixel(x);
      int count = 1;
      while (x + count < line && count < 63 && pixel(x + count) == value) ++count;
      PutRun(out, value, count);
      x += count;
    }
  }
  PutPalette(out, image);
  return out;
}

std::vector<std::uint8_t> EncodePcxWithCodes(const PcxImage& image,
                                             const std::vector<std::uint8_t>& codes) {
  std::vector<std::uint8_t> out = Header(image);
  out.insert(out.end(), codes.begin(), codes.end());
  PutPalette(out, image);
  return out;
}

std::array<std::uint8_t, 768> RampPalette() {
  std::array<std::uint8_t, 768> palette{};
  for (int n = 0; n < 256; ++n) {
    palette[static_cast<std::size_t>(3 * n)] = static_cast<std::uint8_t>(n);
    palette[static_cast<std::size_t>(3 * n + 1)] = static_cast<std::uint8_t>(255 - n);
    palette[static_cast<std::size_t>(3 * n + 2)] = static_cast<std::uint8_t>(n / 2);
  }
  return palette;
}

PcxImage MixedImage(int width, int height, unsigned seed, std::uint8_t palette_variant) {
  PcxImage image;
  image.width = width;
  image.height = height;
  image.pixels = MixedPixels(width, height, seed);
  image.palette = RampPalette();
  // Entry 0's first byte is 0 in the ramp, so any other variant gives a different palette for the
  // same pixels.
  image.palette[0] = palette_variant;
  return image;
}

std::vector<std::uint8_t> MixedPixels(int width, int height, unsigned seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
  unsigned state = seed * 2654435761u + 1;
  std::size_t i = 0;
  while (i < pixels.size()) {
    state = state * 1103515245u + 12345u;
    auto value = static_cast<std::uint8_t>(state >> 16);
    // About one draw in four starts a run of 1 to 90 pixels, which may cross rows and exceed the
    // 63 that one code holds. The bits come from above the lowest ones, which repeat quickly in a
    // generator of this kind.
    std::size_t run = (state >> 8) % 4 == 0 ? 1 + (state >> 3) % 90 : 1;
    for (std::size_t k = 0; k < run && i < pixels.size(); ++k) pixels[i++] = value;
  }
  return pixels;
}

}  // namespace tessaly::testing
