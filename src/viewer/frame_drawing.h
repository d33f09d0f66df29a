// Drawing an animation's frames onto the pixel surface: each frame's sprite with its axis at one
// fixed point plus the frame's offset, magnified as the viewer magnifies, flipped about the axis
// point and blended over what is behind as the frame asks; its collision boxes as outlines.
//
// Palette index 0 is transparent, as the engine draws sprites, and so are pixels of alpha 0 in a
// sprite of colours of its own. Everything is clipped to the drawing area.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archive/animation_file.h"
#include "viewer/palette.h"
#include "viewer/pixel_surface.h"

namespace tessaly::viewer {

// Hit boxes are drawn red, hurt boxes blue (screen colours 0x00BBGGRR).
inline constexpr ScreenColor kHitBoxColor = 0x0000FF;
inline constexpr ScreenColor kHurtBoxColor = 0xFF0000;
// The onion skin: the frame before drawn at a third of its strength, out of 256.
inline constexpr int kOnionStrength = 85;

// A sprite as a frame draws it: width x height cells, row by row from the top, of palette indices
// seen through colors, or with rgba of red, green, blue and alpha bytes; and its axis.
struct FrameSprite {
  std::int32_t width = 0, height = 0;
  bool rgba = false;
  std::span<const std::uint8_t> cells;
  const ColorTable* colors = nullptr;
  std::int32_t axisX = 0, axisY = 0;
};

// Where frames are drawn: the surface pixel of the animation's fixed point and the magnification.
struct FramePlace {
  std::int32_t pointX = 0, pointY = 0;
  std::int32_t zoom = 1;
};

// The surface as an animation starts each picture: the drawing area in background, unset beyond.
void ClearFrameSurface(PixelSurface& surface, ScreenColor background);

// Draws sprite as frame says (offset, flip, blend) at place; strength below 256 lays the result
// over what is behind at that strength, as the onion skin does.
void DrawFrame(PixelSurface& surface, const FrameSprite& sprite, const mdlMain::AirFrame& frame,
               const FramePlace& place, int strength = 256);

// ClearFrameSurface and then DrawFrame, in one pass over the pixels the frame covers.
void ClearAndDrawFrame(PixelSurface& surface, ScreenColor background, const FrameSprite& sprite,
                       const mdlMain::AirFrame& frame, const FramePlace& place, int strength = 256);

// The image the viewer shows, for drawing under it: width x height cells (indices, or with rgba
// red, green, blue and alpha bytes) whose cell (0, 0) lands on surface pixel (originX, originY),
// each cell a zoom x zoom square. Where indexZeroIsBackground, index 0 shows the background.
struct ShownImage {
  std::int32_t originX = 0, originY = 0, zoom = 1;
  std::int32_t width = 0, height = 0;
  bool rgba = false;
  std::span<const std::uint8_t> cells;
  bool indexZeroIsBackground = false;
};

// The viewer's onion skin: sprite with its axis on (pointX, pointY) of place, at kOnionStrength,
// wherever image lets the background through: outside it, on its pixels of index 0 drawn in the
// background colour, and through its pixels of colours of their own by what alpha leaves.
void DrawUnderImage(PixelSurface& surface, const FrameSprite& sprite, const FramePlace& place,
                    const ShownImage& image);

// The outlines of boxes, corners relative to the fixed point (a frame's offset is not added),
// mirrored as frame's flip mirrors its sprite.
void DrawBoxes(PixelSurface& surface, std::span<const mdlMain::AirBox> boxes, ScreenColor color,
               const mdlMain::AirFrame& frame, const FramePlace& place);

// The rectangle a frame's sprite covers at 100 %, relative to the fixed point: left, top and
// one past right and bottom.
struct FrameBounds {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
FrameBounds BoundsOf(const FrameSprite& sprite, const mdlMain::AirFrame& frame);

// The frame's sprite at 100 % on a canvas of red, green, blue and alpha bytes (width x height,
// row by row, transparent where nothing is drawn) whose top-left pixel is (left, top) relative
// to the fixed point: each pixel as the sprite has it, flipped, not blended.
void DrawFrameRgba(std::vector<std::uint8_t>& canvas, std::int32_t width, std::int32_t height,
                   std::int32_t left, std::int32_t top, const FrameSprite& sprite,
                   const mdlMain::AirFrame& frame);

}  // namespace tessaly::viewer
