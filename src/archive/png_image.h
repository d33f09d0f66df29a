// PNG images of sprites, through libpng: the decoder of the version-2 PNG formats (10 indexed,
// 11 RGB, 12 RGBA) and the writers of the PNG files that export makes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sff_archive.h"
#include "archive/sprite_decoder.h"
#include "archive/sprite_picture.h"
#include "platform/file_io.h"

namespace tessaly {

// The longest side of a PNG sprite that is decoded.
inline constexpr std::int32_t kLargestPngSide = 16384;

// The PNG stream after the 4-byte length field of data, whose size must be the node's width x
// height, neither side over kLargestPngSide. rgba false (format 10): the pixels as palette
// indices, from an indexed or grey PNG of up to 8 bits; the PNG's own palette is not used. rgba
// true (formats 11 and 12): any PNG as red, green, blue and alpha, alpha 255 where the PNG has
// none. Interlaced images and every bit depth are taken. A stream that ends early leaves the
// rows not reached 0; a damaged one is refused with libpng's reason.
std::optional<std::string> DecodePng(std::span<const std::uint8_t> data, std::int32_t width,
                                     std::int32_t height, bool rgba, DecodedSprite& out);

// How large a picture a file may give: sides and the bytes of its cells.
struct PictureLimits {
  std::int32_t largestSide = 0;
  std::uint64_t largestBytes = 0;
};

// A whole PNG file as a picture: a palette image of 1, 2, 4 or 8 bits as its indices and its
// palette (the colours of its PLTE chunk, the rest black; transparency chunks left aside, as index
// 0 is the transparent one), any other kind as red, green, blue and alpha, 16-bit samples cut to 8
// and alpha 255 where the file has none. Interlaced files are taken. Refused, out then left as it
// was: a damaged file (libpng's reason), a side or a count of bytes beyond limits (before anything
// is allocated for the picture), an index beyond the palette, no memory left.
std::optional<std::string> DecodePngFile(std::span<const std::uint8_t> file,
                                         const PictureLimits& limits, SpritePicture& out);

// A picture of palette indices for an 8-bit indexed PNG file with a 256-colour palette.
struct IndexedPng {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::size_t stride = 0;                 // indices from one row to the next, at least width
  std::span<const std::uint8_t> indices;  // height rows of stride indices, top row first
  Palette palette{};
  // Colour 0 marked transparent (a tRNS chunk), as the engine draws it; the palette keeps its
  // colour either way.
  bool transparentZero = true;
};

// The PNG file of image into file, or why there is none (no pixels, fewer indices than the
// rows need, not enough memory).
std::optional<std::string> EncodeIndexedPng(const IndexedPng& image,
                                            std::vector<std::uint8_t>& file);
// The same for width x height pixels of red, green, blue and alpha, row by row from the top, as
// an 8-bit RGBA PNG file.
std::optional<std::string> EncodeRgbaPng(std::int32_t width, std::int32_t height,
                                         std::span<const std::uint8_t> rgba,
                                         std::vector<std::uint8_t>& file);
// The same pixels as an 8-bit RGB PNG file, their alpha left out.
std::optional<std::string> EncodeRgbPng(std::int32_t width, std::int32_t height,
                                        std::span<const std::uint8_t> rgba,
                                        std::vector<std::uint8_t>& file);

// The encoders above, written to path, replacing a file of that name.
std::optional<platform::FileFailure> WriteIndexedPng(const std::string& path,
                                                     const IndexedPng& image);
std::optional<platform::FileFailure> WriteRgbaPng(const std::string& path, std::int32_t width,
                                                  std::int32_t height,
                                                  std::span<const std::uint8_t> rgba);

}  // namespace tessaly
