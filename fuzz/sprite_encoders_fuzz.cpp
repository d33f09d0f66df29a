// The RLE8 and LZ5 encoders on arbitrary pixels, one row of them: whatever the pixels, the stored
// data decodes back to exactly them. LZ5 takes the pixels with their indices cut to 5 bits, and
// refuses them as they are exactly when one is 32 or more.
#include <algorithm>

#include "archive/lz5.h"
#include "archive/rle8.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> pixels(bytes, size);
  const auto width = static_cast<std::int32_t>(size);
  DecodedSprite out;
  if (DecodeRle8(EncodeRle8(pixels), width, 1, out) || !std::ranges::equal(out.cells, pixels)) {
    __builtin_trap();
  }
  const bool wide = std::ranges::any_of(pixels, [](std::uint8_t index) { return index >= 32; });
  if (EncodeLz5(pixels).has_value() == wide) __builtin_trap();
  std::vector<std::uint8_t> narrow(pixels.begin(), pixels.end());
  for (std::uint8_t& index : narrow) index &= 31;
  const std::optional<std::vector<std::uint8_t>> lz5 = EncodeLz5(narrow);
  if (!lz5 || DecodeLz5(*lz5, width, 1, out) || out.cells != narrow) __builtin_trap();
  return 0;
}
