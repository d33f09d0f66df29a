// The RLE8 decoder on an arbitrary size and data, compared with the plain decoding one code at a
// time; a size the data cannot fill is refused.
#include "archive/rle8.h"
#include "sprite_input.h"
#include "support/sprite_reference.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const fuzzing::SpriteInput in(bytes, size);
  if (fuzzing::Skipped(in)) return 0;
  const bool refused = in.SizeRefused();
  DecodedSprite out;
  if (DecodeRle8(in.data, in.width, in.height, out).has_value() != refused) __builtin_trap();
  if (!refused && out.cells != testing::Rle8OnePacketAtATime(in.data, in.Cells())) {
    __builtin_trap();
  }
  return 0;
}
