/*
 * Draws small hand-made sprites onto a pixel surface and compares single pixels, or whole
 * surfaces, with values worked out by hand. Fixture ties together a colour table, the index cells,
 * the sprite and a surface already cleared to a grey, so a test just fills an AirFrame, calls the
 * drawing function with a fixed point and a zoom, and reads pixels back. Colours are written
 * 0xBBGGRR, red in the low byte. The surface has to be cleared before a frame is drawn, unless the
 * call that clears while drawing is used.
 */
#include "viewer/frame_drawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly::viewer {
namespace {

using mdlMain::AirBlend;
using mdlMain::AirFlip;
using mdlMain::AirFrame;

// A mid grey, so that blends show in both directions: there is room to add up to 255 and to
// subtract down to 0.
constexpr ScreenColor kBack = 0x404040;

// Entry 0 stays zero, yet pixels of index 0 are expected to show kBack: the index is skipped, not
// painted black.
ColorTable Colors() {
  ColorTable colors{};
  colors[1] = 0x0000F0;  // red 240
  colors[2] = 0x00F000;  // green 240
  colors[3] = 0x808080;
  return colors;
}

// The sprite points at the colour table in the same object, so a copied or moved Fixture would
// still point into the one it came from. Build it in place and keep it there while drawing.
struct Fixture {
  ColorTable colors = Colors();
  std::vector<std::uint8_t> cells;
  FrameSprite sprite;
  PixelSurface surface;
  Fixture(int width, int height, std::vector<std::uint8_t> indices, int axisX, int axisY)
      : cells(std::move(indices)) {
    sprite.width = width;
    sprite.height = height;
    sprite.cells = cells;
    sprite.colors = &colors;
    sprite.axisX = axisX;
    sprite.axisY = axisY;
    ClearFrameSurface(surface, kBack);
  }
};

// At 200 % with offset (3, -1) the axis point is (100 + 3 * 2, 100 - 1 * 2) = (106, 98), and the
// sprite starts 1 * 2 before it, at (104, 96). A flip mirrors about the edge of the axis pixel,
// not its centre: column c lands on 100 - c, so column 0 goes to 100 and column 1 to 99.
TEST(FrameDrawing, TheAxisLandsOnTheFixedPointPlusTheOffsetMagnifiedAndFlipped) {
  struct Case {
    const char* name;
    AirFlip flip;
    int x, y, zoom;
    // Surface pixels and their colours.
    std::vector<std::pair<std::pair<int, int>, ScreenColor>> expected;
  };
  // 2 x 2 sprite, axis (1, 1): its pixel (1, 1) has its top-left corner on the axis point.
  //   1 2
  //   0 3
  const std::vector<Case> cases = {
      {"at 100 %",
       AirFlip::None,
       0,
       0,
       1,
       {{{99, 99}, 0x0000F0}, {{100, 99}, 0x00F000}, {{99, 100}, kBack}, {{100, 100}, 0x808080}}},
      {"at 200 % with an offset, each pixel a square",
       AirFlip::None,
       3,
       -1,
       2,
       {{{104, 96}, 0x0000F0},
        {{105, 97}, 0x0000F0},
        {{106, 96}, 0x00F000},
        {{107, 99}, 0x808080},
        {{104, 98}, kBack},
        {{108, 96}, kBack}}},
      {"mirrored about the axis point",
       AirFlip::H,
       0,
       0,
       1,
       {{{100, 99}, 0x0000F0}, {{99, 99}, 0x00F000}, {{99, 100}, 0x808080}, {{100, 100}, kBack}}},
      {"upside down",
       AirFlip::V,
       0,
       0,
       1,
       {{{99, 100}, 0x0000F0}, {{100, 100}, 0x00F000}, {{100, 99}, 0x808080}, {{99, 99}, kBack}}},
      {"both ways at 300 %",
       AirFlip::HV,
       0,
       0,
       3,
       {{{102, 102}, 0x0000F0},
        {{100, 100}, 0x0000F0},
        {{97, 100}, 0x00F000},
        {{99, 97}, 0x808080},
        {{102, 97}, kBack}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(2, 2, {1, 2, 0, 3}, 1, 1);
    AirFrame frame;
    frame.flip = c.flip;
    frame.x = c.x;
    frame.y = c.y;
    DrawFrame(f.surface, f.sprite, frame, {100, 100, c.zoom});
    for (const auto& [at, color] : c.expected) {
      EXPECT_EQ(f.surface.At(at.first, at.second), color) << at.first << "," << at.second;
    }
  }
}

TEST(FrameDrawing, BlendsOverWhatIsBehind) {
  struct Case {
    const char* name;
    AirBlend blend;
    // Weights out of 256. The half of AddHalf comes from the blend itself: both weights are 256 in
    // its case.
    std::uint16_t source, dest;
    int strength;
    ScreenColor expected;  // of colour 3 (0x80 each) over 0x40 each, and of colour 1 (red 240)
    ScreenColor expectedRed;
  };
  // Worked per channel: Add gives 240 + 64 = 304, held at 255; AddHalf 240 / 2 + 64 = 184 (0xB8);
  // AS64D192 gives (128 * 64 + 64 * 192) / 256 = 80 (0x50). The onion skin weighs 85 against 171
  // and divides after summing: (128 * 85 + 64 * 171) / 256 = 85 (0x55), where two separate
  // divisions would give 84.
  const std::vector<Case> cases = {
      {"normal", AirBlend::Normal, 256, 256, 256, 0x808080, 0x0000F0},
      {"added, up to full", AirBlend::Add, 256, 256, 256, 0xC0C0C0, 0x4040FF},
      {"added at half", AirBlend::AddHalf, 256, 256, 256, 0x808080, 0x4040B8},
      {"subtracted, down to none", AirBlend::Subtract, 256, 256, 256, 0x000000, 0x404000},
      {"AS64D192", AirBlend::Alpha, 64, 192, 256, 0x505050, 0x30306C},
      {"the onion skin's third", AirBlend::Normal, 256, 256, kOnionStrength, 0x555555, 0x2A2A7A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(2, 1, {3, 1}, 0, 0);
    AirFrame frame;
    frame.blend = c.blend;
    frame.blendSource = c.source;
    frame.blendDest = c.dest;
    DrawFrame(f.surface, f.sprite, frame, {10, 10, 1}, c.strength);
    EXPECT_EQ(f.surface.At(10, 10), c.expected);
    EXPECT_EQ(f.surface.At(11, 10), c.expectedRed);
  }
}

// Four bytes a pixel, in the order red, green, blue, alpha, and no colour table is set. Drawn from
// (215, 185), the three pixels end at column 217, the last of the drawing area; row 185 is its
// last row.
TEST(FrameDrawing, ColoursOfTheirOwnByAlphaAndNothingOutsideTheDrawingArea) {
  const std::vector<std::uint8_t> cells = {255, 0, 0, 255, 0, 0, 255, 128, 9, 9, 9, 0};
  FrameSprite sprite;
  sprite.width = 3;
  sprite.height = 1;
  sprite.rgba = true;
  sprite.cells = cells;
  PixelSurface surface;
  ClearFrameSurface(surface, 0);
  DrawFrame(surface, sprite, AirFrame{}, {215, 185, 1});
  EXPECT_EQ(surface.At(215, 185), 0x0000FFu);
  EXPECT_EQ(surface.At(216, 185), 0x800000u);  // blue at half over black
  EXPECT_EQ(surface.At(217, 185), 0u);         // alpha 0
  EXPECT_EQ(surface.At(218, 185), kUnsetPixel);
  EXPECT_EQ(surface.At(100, 186), kUnsetPixel);
}

// Clearing as the first frame is drawn gives what clearing and then drawing gives, for every
// flip, blend and zoom, half off the drawing area too.
TEST(FrameDrawing, ClearingWhileDrawingIsClearingThenDrawing) {
  std::vector<std::uint8_t> cells(40 * 30);
  // The indices run 0, 3, 2, 1 and repeat, so a quarter of the pixels are transparent and must
  // show the cleared colour.
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint8_t>(i * 7 % 4);
  for (AirFlip flip : {AirFlip::None, AirFlip::H, AirFlip::V, AirFlip::HV}) {
    for (AirBlend blend : {AirBlend::Normal, AirBlend::Add, AirBlend::Alpha}) {
      for (int zoom : {1, 3}) {
        // Offset 70 at zoom 3 puts the axis at 108 + 210 = 318 and the columns at 258 to 377, all
        // past the area, which leaves just the clear. Flipped vertically at zoom 3, the rows run
        // from 149 to 238 and are cut at 185.
        for (int x : {0, 70}) {
          Fixture f(40, 30, cells, 20, 29);
          AirFrame frame;
          frame.flip = flip;
          frame.blend = blend;
          frame.blendSource = 100;
          frame.blendDest = 156;
          frame.x = x;
          const FramePlace place{108, 152, zoom};
          DrawFrame(f.surface, f.sprite, frame, place, kOnionStrength);
          // Not cleared beforehand, and used again below with the first picture still on it, so
          // leftover pixels would show in the comparison.
          PixelSurface fused;
          ClearAndDrawFrame(fused, kBack, f.sprite, frame, place, kOnionStrength);
          ASSERT_EQ(fused.Pixels(), f.surface.Pixels());
          ClearFrameSurface(f.surface, kBack);
          DrawFrame(f.surface, f.sprite, frame, place);
          ClearAndDrawFrame(fused, kBack, f.sprite, frame, place);
          ASSERT_EQ(fused.Pixels(), f.surface.Pixels())
              << static_cast<int>(flip) << " " << static_cast<int>(blend) << " " << zoom;
        }
      }
    }
  }
}

// At zoom 2 the box spans 100 + 1 * 2 = 102 to 106 across and 94 to 98 down; mirrored it spans 94
// to 98 across. The two outlines share no column, so the second can be drawn without clearing the
// first.
TEST(FrameDrawing, BoxesAreOutlinesMirroredWithTheFrame) {
  PixelSurface surface;
  ClearFrameSurface(surface, 0);
  const std::vector<mdlMain::AirBox> boxes = {{1, -3, 3, -1}};
  AirFrame frame;
  frame.x = 50;  // the offset moves the sprite, not its boxes
  DrawBoxes(surface, boxes, kHitBoxColor, frame, {100, 100, 2});
  EXPECT_EQ(surface.At(102, 94), kHitBoxColor);
  EXPECT_EQ(surface.At(106, 98), kHitBoxColor);
  EXPECT_EQ(surface.At(104, 94), kHitBoxColor);
  EXPECT_EQ(surface.At(104, 96), 0u);  // inside
  EXPECT_EQ(surface.At(101, 94), 0u);  // outside
  frame.flip = AirFlip::H;
  DrawBoxes(surface, boxes, kHurtBoxColor, frame, {100, 100, 2});
  EXPECT_EQ(surface.At(98, 94), kHurtBoxColor);
  EXPECT_EQ(surface.At(94, 98), kHurtBoxColor);
}

}  // namespace
}  // namespace tessaly::viewer
