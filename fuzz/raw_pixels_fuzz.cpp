// The raw decoder on an arbitrary size and data: the grid holds the data's first bytes and 0
// after them, and a size the data cannot fill is refused.
#include <algorithm>

#include "archive/raw_pixels.h"
#include "sprite_input.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const fuzzing::SpriteInput in(bytes, size);
  if (fuzzing::Skipped(in)) return 0;
  const bool refused = in.SizeRefused();
  DecodedSprite out;
  if (DecodeRawPixels(in.data, in.width, in.height, out).has_value() != refused) __builtin_trap();
  if (refused) return 0;
  std::vector<std::uint8_t> expected(in.Cells(), 0);
  std::copy_n(in.data.begin(), std::min(in.data.size(), expected.size()), expected.begin());
  if (out.cells != expected) __builtin_trap();
  return 0;
}
