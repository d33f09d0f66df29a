// Image files that become a sprite's picture: PNG files of any kind and 256-colour PCX files.
//
// A file is read whole, within kLargestImageFile, and told apart by its first bytes, not its
// name. A PCX file, or a PNG file of palette indices, keeps its indices and its palette; any other
// PNG file gives red, green, blue and alpha (palette_mapping.h turns those into indices). Every
// refusal comes with a reason a person can act on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/png_image.h"
#include "archive/sprite_picture.h"
#include "platform/file_io.h"

namespace tessaly {

// The longest image file read.
inline constexpr std::uint64_t kLargestImageFile = 256 * platform::kMiB;
// The largest picture made from a file: 65,535 pixels on a side, and cells of at most 256 MiB
// (8192 x 8192 pixels of red, green, blue and alpha), whatever the file's compression promises.
inline constexpr PictureLimits kImageFileLimits{65535, 256 * platform::kMiB};

// The picture of a 256-colour PCX file image, a file's or a version-1 sprite's: its pixels as
// other programs draw them (DecodePcx) and its last 768 bytes as its palette (black where it has
// fewer). Refused as DecodePcx refuses; the picture may then be changed.
std::optional<std::string> PictureOfPcx(std::span<const std::uint8_t> data, SpritePicture& picture);

// The picture of the bytes of an image file, or why there is none (out then left as it was).
std::optional<std::string> DecodeImageFile(std::span<const std::uint8_t> file, SpritePicture& out);

// DecodeImageFile of the file at path, read with the platform's bounded reader: a file that is
// not a regular one or is longer than kLargestImageFile is refused before it is read.
std::optional<std::string> ReadImageFile(const std::string& path, SpritePicture& out);

}  // namespace tessaly
