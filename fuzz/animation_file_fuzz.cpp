// The animation file reader on arbitrary bytes: whatever it reads, each frame's boxes lie within
// the file's boxes, each loop start within its action, each blend text in upper case (and held by
// the file), and the notes within their bound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>

#include "archive/animation_file.h"

using namespace tessaly::mdlMain;

namespace {

// Whether the boxes lie within one of the file's blocks of them.
bool HeldBoxes(const AnimationFile& file, std::span<const AirBox> boxes) {
  if (boxes.empty()) return true;
  return std::any_of(
      file.boxBlocks.begin(), file.boxBlocks.end(), [&](const std::vector<AirBox>& block) {
        return std::less_equal<>()(block.data(), boxes.data()) &&
               std::less_equal<>()(boxes.data() + boxes.size(), block.data() + block.size());
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AnimationFile file = AnimationFromBytes(std::span(data, size));
  if (file.notes.size() > kMostAnimationNotes) std::abort();
  for (const AirAction& action : file.actions) {
    if (action.loopStart < 0 || static_cast<std::size_t>(action.loopStart) > action.frames.size()) {
      std::abort();
    }
    for (const AirFrame& frame : action.frames) {
      if (!HeldBoxes(file, frame.clsn1) || !HeldBoxes(file, frame.clsn2)) std::abort();
      if (frame.blendSource > 256 || frame.blendDest > 256) std::abort();
      for (char c : frame.blendText) {
        if (c >= 'a' && c <= 'z') std::abort();
      }
    }
  }
  return 0;
}
