/*
 * Tells an image's format by its first bytes and passes it to the matching decoder. ReadImageFile
 * loads the bytes for DecodeImageFile, which sends PNG data to DecodePngFile and PCX data through
 * PictureOfPcx. A returned string is the refusal's reason; nullopt means success.
 */
#include "archive/image_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "archive/pcx_decoder.h"

namespace tessaly {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kPcxManufacturer = 10;

bool IsPng(std::span<const std::uint8_t> file) {
  // The size test must come first, or std::equal would read past a shorter file.
  return file.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin());
}

}  // namespace

std::optional<std::string> PictureOfPcx(std::span<const std::uint8_t> data,
                                        SpritePicture& picture) {
  if (auto refused = DecodePcx(data, picture)) return refused;
  picture.palette.fill(0);
  // A 1,000-byte image takes bytes 232 to 999; one under 768 bytes keeps the zeros.
  if (data.size() >= kPaletteSize) {
    std::copy(data.end() - kPaletteSize, data.end(), picture.palette.begin());
  }
  picture.colorCount = 256;
  return std::nullopt;
}

std::optional<std::string> DecodeImageFile(std::span<const std::uint8_t> file, SpritePicture& out) {
  if (IsPng(file)) return DecodePngFile(file, kImageFileLimits, out);
  if (file.empty() || file[0] != kPcxManufacturer) {
    return std::string("the file is neither a PNG nor a PCX image");
  }
  // PictureOfPcx may change its picture before refusing, so a local one keeps out untouched.
  SpritePicture picture;
  if (auto refused = PictureOfPcx(file, picture)) return refused;
  out = std::move(picture);
  return std::nullopt;
}

std::optional<std::string> ReadImageFile(const std::string& path, SpritePicture& out) {
  std::vector<std::uint8_t> bytes;
  if (auto failure = platform::ReadWholeFile(path, bytes, kLargestImageFile)) {
    return std::move(failure->reason);
  }
  return DecodeImageFile(bytes, out);
}

}  // namespace tessaly
