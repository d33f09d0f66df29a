/*
 * Turns the stored bytes of a version-2 sprite into cells by handing them to the decoder that its
 * format byte selects, and sets the limits on a picture's size. DecodeSprite first applies the
 * fixed cap, which needs only the size and the format, and then passes the data on. For the run
 * and copy formats, NewRunGrid weighs the size against the amount of data before it allocates the
 * grid. A returned text is a refusal, an empty optional means success, and no state is kept
 * between calls.
 */
#include "archive/sprite_decoder.h"

#include <new>

#include "archive/lz5.h"
#include "archive/png_image.h"
#include "archive/raw_pixels.h"
#include "archive/rle8.h"

namespace tessaly {
namespace {

std::string Size(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string FormatName(std::uint8_t format) {
  // The byte may hold any value; one without a case leaves the switch and is named by its number,
  // so 1 gives "unknown (1)".
  switch (static_cast<SpriteFormat>(format)) {
    case SpriteFormat::Raw:
      return "raw";
    case SpriteFormat::Rle8:
      return "rle8";
    case SpriteFormat::Rle5:
      return "rle5";
    case SpriteFormat::Lz5:
      return "lz5";
    case SpriteFormat::PngIndexed:
      return "png_indexed";
    case SpriteFormat::PngRgb:
      return "png_rgb";
    case SpriteFormat::PngRgba:
      return "png_rgba";
  }
  return "unknown (" + std::to_string(format) + ")";
}

int BytesPerCell(std::uint8_t format) {
  const auto kind = static_cast<SpriteFormat>(format);
  // Unknown formats count as 1 byte too, so DecodeSprite can apply the cap before it knows whether
  // the format has a decoder.
  return kind == SpriteFormat::PngRgb || kind == SpriteFormat::PngRgba ? 4 : 1;
}

std::optional<std::string> DecodedSizeRefusal(std::int32_t width, std::int32_t height,
                                              int bytesPerCell) {
  if (width < 1 || height < 1) return std::nullopt;
  // Cannot overflow: both sizes are below 2^31 and a cell has at most 4 bytes, so the product
  // stays below 2^64. 4096 x 4096 colours make exactly 67,108,864 bytes and pass; 4097 x 4096 make
  // 67,125,248 and are refused.
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) *
                              static_cast<std::uint64_t>(height) *
                              static_cast<std::uint64_t>(bytesPerCell);
  if (bytes <= kLargestDecodedSprite) return std::nullopt;
  return "a picture of " + Size(width, height) + " pixels would take " + std::to_string(bytes) +
         " bytes decoded, more than the " + std::to_string(kLargestDecodedSprite >> 20) +
         " MiB a sprite may take";
}

std::optional<std::string> DecodeSprite(std::uint8_t format, std::span<const std::uint8_t> data,
                                        std::int32_t width, std::int32_t height,
                                        DecodedSprite& out) {
  if (auto refused = DecodedSizeRefusal(width, height, BytesPerCell(format))) return refused;
  switch (static_cast<SpriteFormat>(format)) {
    case SpriteFormat::Raw:
      return DecodeRawPixels(data, width, height, out);
    case SpriteFormat::Rle8:
      return DecodeRle8(data, width, height, out);
    case SpriteFormat::Rle5:
      return "RLE5 is not supported";
    case SpriteFormat::Lz5:
      return DecodeLz5(data, width, height, out);
    case SpriteFormat::PngIndexed:
      return DecodePng(data, width, height, false, out);
    case SpriteFormat::PngRgb:
    case SpriteFormat::PngRgba:
      return DecodePng(data, width, height, true, out);
  }
  return "the pixel format " + std::to_string(format) + " is unknown";
}

std::optional<std::string> RunGridRefusal(std::size_t dataBytes, std::int32_t width,
                                          std::int32_t height) {
  if (width < 1 || height < 1) {
    return "a sprite of " + Size(width, height) + " pixels has no pixels to show";
  }
  const std::uint64_t cells =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // With 10 bytes of data the limit is 10,320 + 1,048,576 = 1,058,896 cells: 1024 x 1024 passes,
  // 1100 x 1000 does not.
  if (cells <= 1'032 * static_cast<std::uint64_t>(dataBytes) + 1'048'576) return std::nullopt;
  return "a sprite of " + Size(width, height) + " pixels is more than its " +
         std::to_string(dataBytes) + " bytes of data can fill";
}

std::optional<std::string> NewRunGrid(std::size_t dataBytes, std::int32_t width,
                                      std::int32_t height, std::vector<std::uint8_t>& cells) {
  // This also rules out sizes below 1, which the casts below would turn into huge ones.
  if (auto refusal = RunGridRefusal(dataBytes, width, height)) return refusal;
  try {
    cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return "not enough memory for a sprite of " + Size(width, height) + " pixels";
  }
  return std::nullopt;
}

}  // namespace tessaly
