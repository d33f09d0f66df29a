// The values that place the sprite in the viewer: where its axis is drawn, where its top-left
// grid pixel lands, how far the magnified image reaches around the axis, the scroll and zoom
// values last taken into account, and the background colour. Window pixel coordinates, y down.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "viewer/palette.h"

namespace tessaly::viewer {

// The drawing area is window pixels 0..217 x 0..185; the axis starts near its lower middle.
inline constexpr std::int32_t kDrawingAreaLastX = 217;
inline constexpr std::int32_t kDrawingAreaLastY = 185;
inline constexpr std::int32_t kDefaultAxisPointX = 108;
inline constexpr std::int32_t kDefaultAxisPointY = 152;

struct ViewFields {
  std::int32_t AxisPointX = kDefaultAxisPointX;
  std::int32_t AxisPointY = kDefaultAxisPointY;
  std::int32_t ImageOriginX = 0;  // kept at AxisPoint - axis * ZoomFactor
  std::int32_t ImageOriginY = 0;
  std::int32_t LeftExtent = 0;
  std::int32_t RightExtent = 0;
  std::int32_t TopExtent = 0;
  std::int32_t BottomExtent = 0;
  std::int32_t LastScrollH = 0;
  std::int32_t LastScrollV = 0;
  std::int32_t LastZoom = 100;
  ScreenColor BackgroundColor = kBlack;
};

// Axis values and zoom factors are typed by the user, so their products can pass the 32-bit
// range of the fields; they are limited to it rather than wrapping.
inline std::int32_t Saturate32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tessaly::viewer
