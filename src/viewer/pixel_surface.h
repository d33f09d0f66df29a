// The pixels of the viewer's drawing region: 232 x 200 screen colours at the top left of the
// window, the part the drawing can be seen in. Pixels set outside it are dropped, so the renderer
// may work with window coordinates of any size.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/palette.h"

namespace tessaly::viewer {

// A pixel no drawing has set since the last Clear: the window's own background shows there. Its
// top byte keeps it apart from every screen colour.
inline constexpr std::uint32_t kUnsetPixel = 0xFF000000;

class PixelSurface {
 public:
  static constexpr std::int32_t kWidth = 232;
  static constexpr std::int32_t kHeight = 200;

  PixelSurface() : pixels_(static_cast<std::size_t>(kWidth * kHeight), kUnsetPixel) {}

  static bool Contains(std::int64_t x, std::int64_t y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
  }
  void Set(std::int64_t x, std::int64_t y, ScreenColor color) {
    if (Contains(x, y)) pixels_[Index(x, y)] = color;
  }
  std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels_[Index(x, y)]; }
  void Clear() { pixels_.assign(pixels_.size(), kUnsetPixel); }

  // Row y (0 <= y < kHeight), kWidth pixels, for drawing that has done its own clipping.
  std::uint32_t* Row(std::int64_t y) { return pixels_.data() + Index(0, y); }

  // Row by row from the top, kWidth pixels a row, for the window to paint.
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

 private:
  static std::size_t Index(std::int64_t x, std::int64_t y) {
    return static_cast<std::size_t>(y * kWidth + x);
  }
  std::vector<std::uint32_t> pixels_;
};

}  // namespace tessaly::viewer
