/*
 * Loads a palette and turns its colour order round. A wrong length, short or long, ends in one
 * message naming the size, while other read failures pass through unchanged.
 */
#include "archive/palette_file.h"

#include <filesystem>
#include <vector>

#include "platform/paths.h"

namespace tessaly::mdlMain {

std::optional<Palette> PaletteFromFileBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kPaletteSize) return std::nullopt;
  Palette palette;
  for (std::size_t k = 0; k < 256; ++k) {
    // k = 0 reads bytes 765 to 767, k = 255 bytes 0 to 2.
    const std::size_t from = 3 * (255 - k);
    palette[3 * k] = bytes[from];
    palette[3 * k + 1] = bytes[from + 1];
    palette[3 * k + 2] = bytes[from + 2];
  }
  return palette;
}

std::variant<Palette, platform::FileFailure> ReadPaletteFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::uint64_t size = 0;
  if (auto failure = platform::ReadWholeFile(path, bytes, kPaletteSize)) {
    if (!failure->too_large) return *failure;
    // Refused from its size before anything was read.
    std::error_code error;
    size = std::filesystem::file_size(platform::PathOf(path), error);
  } else {
    size = bytes.size();
  }
  // After a file that was too long the buffer is still empty, so the conversion gives nothing and
  // the message below is returned.
  if (std::optional<Palette> palette = PaletteFromFileBytes(bytes)) return *palette;
  return platform::FileFailure{path, "the file is " + std::to_string(size) +
                                         " bytes long; a palette file is exactly 768 bytes"};
}

}  // namespace tessaly::mdlMain
