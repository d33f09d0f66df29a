// The animation file reader on arbitrary bytes: whatever it reads, each frame's boxes lie within
// the file's boxes, each loop start within its action, each blend text in upper case (and held by
// the file), and the notes within their bound.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "archive/animation_file.h"

using namespace tessaly::mdlMain;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AnimationFile file = AnimationFromBytes(std::span(data, size));
  if (file.notes.size() > kMostAnimationNotes) std::abort();
  for (const AirAction& action : file.actions) {
    if (action.loopStart < 0 || static_cast<std::size_t>(action.loopStart) > action.frames.size()) {
      std::abort();
    }
    for (const AirFrame& frame : action.frames) {
      if (std::uint64_t{frame.clsn1First} + frame.clsn1Count > file.boxes.size() ||
          std::uint64_t{frame.clsn2First} + frame.clsn2Count > file.boxes.size()) {
        std::abort();
      }
      if (frame.blendSource > 256 || frame.blendDest > 256) std::abort();
      for (char c : frame.blendText) {
        if (c >= 'a' && c <= 'z') std::abort();
      }
    }
  }
  return 0;
}
