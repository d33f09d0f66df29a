// The PNG decoder on arbitrary data. The first byte chooses indices or RGBA (bit 0) and the size:
// with bit 1 the one the stream's header declares, so that most inputs reach the pixels, else the
// input's next four bytes as for the other decoders; then the sprite's data. A decoded sprite has
// exactly its cells.
#include <algorithm>

#include "archive/png_image.h"
#include "sprite_input.h"

using namespace tessaly;

namespace {

// A 32-bit field of the PNG header (most significant byte first), cut to a node's 16 bits.
std::int32_t HeaderField(const std::vector<std::uint8_t>& data, std::size_t at) {
  const std::uint32_t value = static_cast<std::uint32_t>(data[at]) << 24 |
                              static_cast<std::uint32_t>(data[at + 1]) << 16 |
                              static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
  return static_cast<std::int32_t>(std::min<std::uint32_t>(value, 65535));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  const bool rgba = (bytes[0] & 1) != 0;
  fuzzing::SpriteInput in(bytes + 1, size - 1);
  if ((bytes[0] & 2) != 0) {
    // After the length field, the 8-byte signature and IHDR's length and type: width, height.
    constexpr std::size_t kWidthAt = 4 + 8 + 8;
    in.data.assign(bytes + 1, bytes + size);
    in.width = in.data.size() >= kWidthAt + 8 ? HeaderField(in.data, kWidthAt) : 0;
    in.height = in.data.size() >= kWidthAt + 8 ? HeaderField(in.data, kWidthAt + 4) : 0;
  }
  if (in.Cells() > fuzzing::kMostFuzzedCells) return 0;
  DecodedSprite out;
  if (DecodePng(in.data, in.width, in.height, rgba, out)) return 0;
  if (out.width != in.width || out.height != in.height || out.rgba != rgba ||
      out.cells.size() != in.Cells() * (rgba ? 4 : 1)) {
    __builtin_trap();
  }
  return 0;
}
