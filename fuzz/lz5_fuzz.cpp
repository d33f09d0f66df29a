// The LZ5 decoder on an arbitrary size and data, compared with the plain decoding one packet at a
// time, which also tells a copy from before the first pixel; a size the data cannot fill is
// refused.
#include "archive/lz5.h"
#include "sprite_input.h"
#include "support/sprite_reference.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const fuzzing::SpriteInput in(bytes, size);
  if (fuzzing::Skipped(in)) return 0;
  const bool tooLarge = in.SizeRefused();
  DecodedSprite out;
  const bool refused = DecodeLz5(in.data, in.width, in.height, out).has_value();
  if (tooLarge) {
    if (!refused) __builtin_trap();
    return 0;
  }
  const testing::Lz5Decoding plain = testing::Lz5OnePacketAtATime(in.data, in.Cells());
  if (refused != plain.copiesBeforeStart) __builtin_trap();
  if (!refused && out.cells != plain.cells) __builtin_trap();
  return 0;
}
