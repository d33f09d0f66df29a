/*
 * Makes PNG files in memory with libpng. PngFileOf packs the samples into rows and hands them to
 * libpng, whose output reaches the result through the Collect callback. WithPngSize instead edits
 * the header of a finished file, leaving its pixel data as it was.
 */
#include "support/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

namespace tessaly::testing {
namespace {

// libpng calls this for each piece of output; the pointer it gives back is the vector passed to
// png_set_write_fn.
void Collect(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// One row of samples packed as the file stores them: below 8 bits from the high bits of each byte
// down, 16 bits most significant byte first.
std::vector<std::uint8_t> PackedRow(std::span<const std::uint16_t> samples, int bitDepth) {
  std::vector<std::uint8_t> row;
  if (bitDepth == 16) {
    for (const std::uint16_t sample : samples) {
      row.push_back(static_cast<std::uint8_t>(sample >> 8));
      row.push_back(static_cast<std::uint8_t>(sample));
    }
    return row;
  }
  // Rounded up to whole bytes, so 3 samples of 4 bits take 2. The zeros matter: samples are merged
  // in with |=, and unused bits stay 0.
  row.assign((samples.size() * static_cast<std::size_t>(bitDepth) + 7) / 8, 0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t bit = i * static_cast<std::size_t>(bitDepth);
    // At depth 2, sample 1 starts at bit 2 and is shifted by 8 - 2 - 2 = 4. A sample too large for
    // the depth would spill into its neighbours.
    row[bit / 8] |= static_cast<std::uint8_t>(samples[i] << (8 - bitDepth - bit % 8));
  }
  return row;
}

}  // namespace

int ChannelsOf(PngColor color) {
  switch (color) {
    case PngColor::Grey:
    case PngColor::Palette:
      return 1;
    case PngColor::GreyAlpha:
      return 2;
    case PngColor::Rgb:
      return 3;
    case PngColor::Rgba:
      return 4;
  }
  // Reached only by a value that is none of the enumerators.
  return 1;
}

std::vector<std::uint8_t> PngFileOf(const PngKind& kind, int width, int height,
                                    std::span<const std::uint16_t> samples,
                                    std::span<const std::uint8_t> palette) {
  const std::size_t rowSamples = static_cast<std::size_t>(width) * ChannelsOf(kind.color);
  // Checked first, as the subspan calls below rely on every row being there in full.
  if (samples.size() != rowSamples * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("PngFileOf: samples do not match the size");
  }
  std::vector<std::vector<std::uint8_t>> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(PackedRow(samples.subspan(rowSamples * y, rowSamples), kind.bitDepth));
  }
  std::vector<png_bytep> pointers;
  // Taken once rows is complete; libpng reads through these pointers, so the rows must stay
  // untouched until the image is written.
  for (auto& row : rows) pointers.push_back(row.data());
  std::vector<png_color> colors;
  // An incomplete colour at the end is dropped: 7 bytes give two colours.
  for (std::size_t i = 0; i + 2 < palette.size(); i += 3) {
    colors.push_back({palette[i], palette[i + 1], palette[i + 2]});
  }

  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng jumps back to here. The vectors are all made above this point, and no
  // object with a destructor may be created below it, since the jump would skip its destruction.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PngFileOf: libpng refused the image");
  }
  png_set_write_fn(png, &out, &Collect, nullptr);
  // The colour's enumerator goes to libpng as a plain number, so its value must be libpng's own
  // code for that colour type.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               kind.bitDepth, static_cast<int>(kind.color),
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!colors.empty()) png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  png_write_info(png, info);
  if (kind.interlaced) png_set_interlace_handling(png);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The first two channels count x in base 256, so pixels differ up to a width of 65,536: x = 300
// gives 44, 1, 9, 255.
std::vector<std::uint8_t> ColourfulPngFile(int width) {
  std::vector<std::uint16_t> samples;
  for (int x = 0; x < width; ++x) {
    samples.insert(samples.end(),
                   {static_cast<std::uint16_t>(x % 256), static_cast<std::uint16_t>(x / 256 % 256),
                    9, static_cast<std::uint16_t>(x % 2 == 0 ? 255 : 128)});
  }
  return PngFileOf({PngColor::Rgba}, width, 1, samples);
}

std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> file, std::uint32_t width,
                                      std::uint32_t height) {
  // The signature, then IHDR: its length, its type, width and height, five bytes more, the CRC.
  constexpr std::size_t kType = 12, kWidth = 16, kCrc = 29;
  // 33 bytes are needed: 8 of signature and 25 of IHDR with its CRC.
  if (file.size() < kCrc + 4) throw std::invalid_argument("WithPngSize: no header");
  for (int i = 0; i < 4; ++i) {
    file[kWidth + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    file[kWidth + 4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  // The CRC covers the type and the 13 data bytes but not the length. Left stale, it would have a
  // checking reader refuse the header over the CRC, before the new size mattered.
  const auto crc = static_cast<std::uint32_t>(crc32(0, file.data() + kType, kCrc - kType));
  for (int i = 0; i < 4; ++i) file[kCrc + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return file;
}

}  // namespace tessaly::testing
