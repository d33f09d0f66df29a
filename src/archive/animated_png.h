// Animated PNG files: frames of red, green, blue and alpha on one canvas, each shown for its
// delay, as one PNG file that every PNG reader shows the first frame of.
//
// libpng writes no animation chunks, so each frame is encoded as a PNG of its own (EncodeRgbaPng)
// and its compressed image data is moved into the animation: the first frame's stays in IDAT, the
// others' go into fdAT chunks, each frame led by an fcTL chunk (its size, place and delay), all
// counted by the acTL chunk before the first IDAT. Every frame covers the whole canvas and
// replaces what was shown before it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

struct AnimatedPngFrame {
  std::span<const std::uint8_t> rgba;  // width x height x 4 bytes, row by row from the top
  std::uint16_t delay = 0;             // in ticks of 1/60 s
};

// The animated PNG file of frames (at least one) into file, played plays times (0: for ever), or
// why there is none (no frame, a frame of fewer bytes than the canvas, not enough memory).
std::optional<std::string> EncodeAnimatedPng(std::int32_t width, std::int32_t height,
                                             std::span<const AnimatedPngFrame> frames,
                                             std::uint32_t plays, std::vector<std::uint8_t>& file);

}  // namespace tessaly
