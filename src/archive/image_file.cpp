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
  return file.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin());
}

// A 256-colour PCX file: its picture as other programs draw it and the palette at its end.
std::optional<std::string> DecodePcxFile(std::span<const std::uint8_t> file, SpritePicture& out) {
  if (file.size() < kPcxHeaderSize + kPaletteSize) {
    return "the PCX file of " + std::to_string(file.size()) +
           " bytes is too short to hold a header and a 256-colour palette";
  }
  SpritePicture picture;
  if (auto refusal = DecodePcx(file, picture)) return "the PCX file is refused: " + *refusal;
  std::copy(file.end() - kPaletteSize, file.end(), picture.palette.begin());
  picture.colorCount = 256;
  out = std::move(picture);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DecodeImageFile(std::span<const std::uint8_t> file, SpritePicture& out) {
  if (IsPng(file)) return DecodePngFile(file, kImageFileLimits, out);
  if (!file.empty() && file[0] == kPcxManufacturer) return DecodePcxFile(file, out);
  return std::string("the file is neither a PNG nor a PCX image");
}

std::optional<std::string> ReadImageFile(const std::string& path, SpritePicture& out) {
  std::vector<std::uint8_t> bytes;
  if (auto failure = platform::ReadWholeFile(path, bytes, kLargestImageFile)) {
    return std::move(failure->reason);
  }
  return DecodeImageFile(bytes, out);
}

}  // namespace tessaly
