// The reader of image files on arbitrary bytes, and the turning of what it reads into palette
// indices. A PNG file whose header declares more than a few hundred thousand pixels is passed
// over, so that each run stays fast; its size refusals are the tests' concern. A picture read has
// exactly its cells and indices within its palette, and its indices draw it exactly.
#include "archive/image_file.h"
#include "archive/palette_mapping.h"
#include "sprite_input.h"

using namespace tessaly;

namespace {

// The pixels a PNG file's header declares, or 0 for any other input.
std::uint64_t DeclaredPixels(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::size_t kWidthAt = 16;
  if (size < kWidthAt + 8 || bytes[0] != 0x89) return 0;
  auto field = [&](std::size_t at) {
    return std::uint64_t{bytes[at]} << 24 | std::uint64_t{bytes[at + 1]} << 16 |
           std::uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  return field(kWidthAt) * field(kWidthAt + 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (DeclaredPixels(bytes, size) > fuzzing::kMostFuzzedCells) return 0;
  const std::vector<std::uint8_t> file(bytes, bytes + size);
  SpritePicture picture;
  if (DecodeImageFile(file, picture)) return 0;
  const std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (picture.width < 1 || picture.height < 1 ||
      picture.cells.size() != pixels * (picture.rgba ? 4 : 1)) {
    __builtin_trap();
  }
  SpritePicture indexed;
  if (IndexColors(picture, indexed)) return 0;
  if (indexed.rgba || indexed.cells.size() != pixels) __builtin_trap();
  for (std::size_t k = 0; k < pixels; ++k) {
    const std::uint8_t index = indexed.cells[k];
    if (!picture.rgba) {
      if (index != picture.cells[k] || index >= picture.colorCount) __builtin_trap();
      continue;
    }
    const std::uint8_t* pixel = &picture.cells[4 * k];
    if ((index == 0) != (pixel[3] == 0) || index >= indexed.colorCount) __builtin_trap();
    for (int c = 0; c < 3 && index != 0; ++c) {
      if (indexed.palette[3 * index + c] != pixel[c]) __builtin_trap();
    }
  }
  return 0;
}
