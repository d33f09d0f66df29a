#include "viewer/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "support/pcx_writer.h"
#include "viewer/viewer_state.h"

namespace tessaly::viewer {
namespace {

using Pixel = std::pair<int, int>;

// The marker's 33 offsets; image checks skip the pixels it covers.
std::set<Pixel> MarkerPixels(int px, int py) {
  std::set<Pixel> pixels;
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dy = -3; dy <= 3; ++dy) {
      if (std::abs(dx) + std::abs(dy) <= 4 || dx == 0 || dy == 0) pixels.insert({px + dx, py + dy});
    }
  }
  return pixels;
}

// A viewer whose colour table maps index n to screen colour 0x100 + n, so a pixel names the
// grid index it came from.
struct Viewer {
  ViewerInputs inputs;
  ViewerState state{[this] { return inputs; }};

  Viewer() {
    for (std::size_t n = 0; n < 256; ++n) state.Colors[n] = 0x100 + static_cast<ScreenColor>(n);
    state.Load();
  }
  void Show(PixelGrid grid, int ax, int ay, const std::string& zoom) {
    inputs.axisXText = std::to_string(ax);
    inputs.axisYText = std::to_string(ay);
    inputs.zoomText = zoom;
    state.Grid = std::move(grid);
    state.intScr();
    state.ViewPCX();
  }
  ScreenColor At(int x, int y) const { return state.Surface.At(x, y); }
};

PixelGrid Numbered(int width, int height) {
  PixelGrid grid(width, height);
  for (std::size_t k = 0; k < grid.Cells().size(); ++k) {
    grid.Cells()[k] = static_cast<std::uint8_t>(k + 1);
  }
  return grid;
}

TEST(ZoomFactor, RoundsThePercentageHalfToEven) {
  const std::pair<std::optional<std::int16_t>, std::int32_t> cases[] = {
      {100, 1}, {101, 1}, {149, 1}, {150, 2}, {250, 2},  {350, 4},
      {400, 4}, {51, 1},  {50, 0},  {0, 0},   {-150, 0}, {std::nullopt, 0}};
  for (auto [percent, factor] : cases) EXPECT_EQ(ZoomFactor(percent), factor);
}

TEST(ViewPCX, TwoByTwoAt200CoversSquaresUnderTheMarker) {
  Viewer v;
  v.Show(Numbered(2, 2), 0, 0, "200");
  const std::set<Pixel> marker = MarkerPixels(108, 152);
  for (int x = 106; x <= 113; ++x) {
    for (int y = 150; y <= 157; ++y) {
      if (marker.count({x, y})) continue;
      ScreenColor expected = kBlack;
      if (x >= 108 && x <= 111 && y >= 152 && y <= 155) {
        expected = 0x100 + 1 + static_cast<ScreenColor>((x - 108) / 2 + 2 * ((y - 152) / 2));
      }
      EXPECT_EQ(v.At(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(v.At(107, 150), kWhite);  // inner ring on top of the image
  EXPECT_EQ(v.At(108, 152), 0x101u);  // open centre on a black background
}

TEST(ViewPCX, GridPixelZeroLandsAtTheImageOrigin) {
  struct Case {
    int ax, ay;
    const char* zoom;
    int x, y;  // window pixel of grid pixel (0, 0)
  };
  const Case cases[] = {
      {10, 20, "100", 98, 132},
      {-5, 0, "100", 113, 152},
      {-5, 0, "300", 123, 152},
      {10, 20, "300", 78, 92},
  };
  for (const Case& c : cases) {
    Viewer v;
    v.Show(Numbered(3, 3), c.ax, c.ay, c.zoom);
    const int z = std::stoi(c.zoom) / 100;
    EXPECT_EQ(v.At(c.x - 1, c.y + 1), kBlack) << c.zoom;
    EXPECT_EQ(v.At(c.x, c.y), 0x101u) << c.ax << " " << c.zoom;
    EXPECT_EQ(v.At(c.x + z - 1, c.y + z - 1), 0x101u);
    EXPECT_EQ(v.At(c.x + z, c.y), 0x102u);
  }
}

// Both draw each grid pixel once, grid pixel (0, 0) at the axis point (108, 152) less the axis
// (12, 30): at (96, 122).
TEST(ViewPCX, HundredAndHundredAndOnePercentDrawTheSame) {
  PixelGrid grid(60, 40);
  grid.Cells() = testing::MixedPixels(60, 40);
  for (const char* zoom : {"100", "101"}) {
    SCOPED_TRACE(zoom);
    Viewer v;
    v.Show(grid, 12, 30, zoom);
    const std::set<Pixel> marker = MarkerPixels(108, 152);
    for (int y = 0; y < 186; ++y) {
      for (int x = 0; x < 218; ++x) {
        if (marker.count({x, y})) continue;
        const int gx = x - 96;
        const int gy = y - 122;
        const bool inside = gx >= 0 && gx < 60 && gy >= 0 && gy < 40;
        const ScreenColor expected = inside ? 0x100 + ScreenColor{grid.At(gx, gy)} : kBlack;
        ASSERT_EQ(v.At(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(ViewPCX, BelowHundredPercentStartsAtTheCorner) {
  Viewer v;
  v.Show(Numbered(2, 2), 30, 30, "75");
  EXPECT_EQ(v.At(0, 0), 0x101u);
  EXPECT_EQ(v.At(1, 1), 0x104u);
  EXPECT_EQ(v.At(2, 0), kBlack);
}

TEST(ViewPCX, ZoomFactorZeroDrawsBackgroundAndMarkerOnly) {
  for (const char* zoom : {"50", "abc", "-200"}) {
    Viewer v;
    v.state.Fields.BackgroundColor = kWhite;
    v.inputs.zoomText = zoom;
    v.state.Grid = Numbered(4, 4);
    v.state.ViewPCX();
    std::set<ScreenColor> seen(v.state.Surface.Pixels().begin(), v.state.Surface.Pixels().end());
    EXPECT_EQ(seen, (std::set<ScreenColor>{kWhite, kBlack, kUnsetPixel})) << zoom;
  }
}

TEST(ViewPCX, WhiteBackgroundAndHiddenIndexZero) {
  Viewer v;
  v.inputs.hideBackColor = true;
  PixelGrid grid(2, 1);  // indices 0 and 0
  v.Show(grid, 20, 0, "100");
  EXPECT_EQ(v.At(88, 152), kBlack);
  v.state.SetWhiteBackColor(true);
  EXPECT_EQ(v.At(88, 152), kWhite);
  EXPECT_EQ(v.At(0, 0), kWhite);
  EXPECT_EQ(v.At(217, 185), kWhite);
  EXPECT_EQ(v.At(218, 185), kUnsetPixel);  // the drawing area ends there
  v.inputs.hideBackColor = false;
  v.state.ViewPCX();
  EXPECT_EQ(v.At(88, 152), 0x100u);
}

TEST(ViewerState, HeldRedrawsDrawTheLastStateOnce) {
  Viewer v;
  v.Show(Numbered(3, 3), 0, 0, "100");
  const std::vector<ScreenColor> before = v.state.Surface.Pixels();
  Viewer expected;
  expected.Show(Numbered(3, 3), 2, 1, "200");

  v.state.WithOneRedraw([&] {
    v.inputs.axisXText = "2";
    v.state.intScr();
    v.state.ViewPCX();
    v.state.WithOneRedraw([&] {
      v.inputs.zoomText = "200";
      v.inputs.axisYText = "1";
      v.state.intScr();
      v.state.ViewPCX();
    });
    EXPECT_EQ(v.state.Surface.Pixels(), before);  // nothing drawn until the outer step ends
  });
  EXPECT_EQ(v.state.Surface.Pixels(), expected.state.Surface.Pixels());

  // A step that asks for no redraw draws nothing; redraws are no longer held after it.
  v.state.WithOneRedraw([&] { v.inputs.zoomText = "100"; });
  EXPECT_EQ(v.state.Surface.Pixels(), expected.state.Surface.Pixels());
  v.state.ViewPCX();
  EXPECT_NE(v.state.Surface.Pixels(), expected.state.Surface.Pixels());
}

// The picture shown before, at the axis the fields gave it then, lies under the one shown now at a
// third of its strength: after an image decoded over the grid in place, after one refused (the
// picture shown is its own onion skin), once the image is forgotten, and from colours of its own.
TEST(ViewerState, TheOnionSkinIsThePictureShownBefore) {
  Viewer v;
  v.state.Colors[1] = 0x0000C8;
  v.state.Colors[2] = 0x00C800;
  v.state.onionSkin = true;
  const auto third = [](ScreenColor color) {
    ScreenColor faded = 0;
    for (int n = 0; n < 3; ++n) faded |= ((color >> (8 * n) & 0xFF) * 85 / 256) << (8 * n);
    return faded;
  };
  const auto square = [](int side, std::uint8_t index) {
    testing::PcxImage image;
    image.width = side;
    image.height = side;
    image.pixels.assign(static_cast<std::size_t>(side * side), index);
    return testing::EncodePcx(image);
  };
  // The image steps for PCX data, at axis (0, 0).
  const auto take = [&](std::vector<std::uint8_t> data) {
    v.state.PcxBuffer = std::move(data);
    v.state.SetPcx();
    v.state.PcxRle();
    v.inputs.axisXText = "0";
    v.inputs.axisYText = "0";
    v.state.intScr();
    v.state.ViewPCX();
  };
  // Kept with its axis 20 pixels left of the next one's: drawn 20 pixels to its right.
  const auto keep = [&] {
    v.inputs.axisXText = "-20";
    v.state.KeepOnionSkin();
  };
  const auto at = [&](int dx) {
    return v.At(v.state.Fields.AxisPointX + dx, v.state.Fields.AxisPointY + 5);
  };

  take(square(16, 1));
  keep();
  take(square(8, 2));
  EXPECT_EQ(at(5), 0x00C800u);
  EXPECT_EQ(at(10), kBlack);
  EXPECT_EQ(at(25), third(0x0000C8));

  keep();
  take(square(16, 1));  // the same size again: decoded into the cells the onion skin held
  EXPECT_EQ(at(5), 0x0000C8u);
  EXPECT_EQ(at(25), third(0x00C800));
  EXPECT_EQ(at(30), kBlack);

  keep();
  take({1, 2, 3});  // refused: the picture stays, and lies under itself
  EXPECT_EQ(at(5), 0x0000C8u);
  EXPECT_EQ(at(30), third(0x0000C8));

  v.state.ForgetImage();
  v.state.intScr();
  v.state.ViewPCX();
  EXPECT_EQ(v.state.Grid.GridWidth(), 1);
  EXPECT_EQ(at(30), third(0x0000C8));

  v.state.Grid = PixelGrid(8, 8);
  v.state.ColorCells.clear();
  for (int k = 0; k < 64; ++k)
    v.state.ColorCells.insert(v.state.ColorCells.end(), {0, 200, 0, 255});
  keep();
  take(square(16, 1));
  EXPECT_EQ(at(5), 0x0000C8u);
  EXPECT_EQ(at(25), third(0x00C800));
  EXPECT_EQ(at(30), kBlack);
}

// The axis marker, rows y = -3..3 around its centre: 'W' white, 'B' black, '.' left as drawn.
// On a white background its centre cross is black.
constexpr const char* kMarkerOnBlack[] = {"..B.B..", ".BW.WB.", "BWW.WWB", ".......",
                                          "BWW.WWB", ".BW.WB.", "..B.B.."};
constexpr const char* kMarkerOnWhite[] = {"..B.B..", ".B.B.B.", "B..B..B", ".BBBBB.",
                                          "B..B..B", ".B.B.B.", "..B.B.."};

void PutMarker(PixelSurface& surface, int px, int py, ScreenColor background) {
  const char* const* rows = background == kWhite ? kMarkerOnWhite : kMarkerOnBlack;
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      const char c = rows[dy + 3][dx + 3];
      if (c != '.') surface.Set(px + dx, py + dy, c == 'W' ? kWhite : kBlack);
    }
  }
}

TEST(DrawAxis, MarkerOnBlackAndOnWhite) {
  for (ScreenColor background : {kBlack, kWhite}) {
    PixelSurface surface;
    initSCR(surface, background);
    drawAxis(surface, 1, 150, kWhite, kBlack, background);  // clipped on the left
    drawAxis(surface, 50, 50, kWhite, kBlack, background);
    const char* const* rows = background == kBlack ? kMarkerOnBlack : kMarkerOnWhite;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        const char c = rows[dy + 3][dx + 3];
        const ScreenColor expected = c == 'W' ? kWhite : c == 'B' ? kBlack : background;
        EXPECT_EQ(surface.At(50 + dx, 50 + dy), expected) << dx << "," << dy;
      }
    }
    EXPECT_EQ(surface.At(0, 149), kWhite);  // inner pixel (-1, -1) of the clipped marker
  }
}

// The drawing rules followed literally, every pixel set wherever it falls, with the zoom factor z
// of the percentage p given as expected: the clipped renderer must give the same surface.
PixelSurface Reference(const ViewFields& f, const ScrollBarModel& h, const ScrollBarModel& v,
                       const PixelGrid& grid, const std::function<ScreenColor(int, int)>& color,
                       int p, int z) {
  PixelSurface s;
  for (int y = 0; y < 186; ++y) {  // the drawing area, 218 x 186 pixels
    for (int x = 0; x < 218; ++x) s.Set(x, y, f.BackgroundColor);
  }
  const int u1 = grid.GridWidth() - 1;
  const int u2 = grid.GridHeight() - 1;
  int sx = static_cast<int>(std::trunc((h.maximum() - h.value()) / double(z)));
  int sy = static_cast<int>(std::trunc((v.maximum() - v.value()) / double(z)));
  int w = h.maximum() > 0 ? h.maximum() : 217;
  int hh = v.maximum() > 0 ? v.maximum() : 185;
  if (u1 * z < sx + w) w = u1 * z, sx = 0;
  if (u2 * z < sy + hh) hh = u2 * z, sy = 0;
  if (p > 100) {
    int i = 0;
    for (int X = 0; X <= w; X += z) {
      int j = 0;
      for (int Y = 0; Y <= hh; Y += z) {
        for (int d = 0; d < z; ++d) {
          for (int e = 0; e < z; ++e) {
            s.Set(f.ImageOriginX + X + e, f.ImageOriginY + Y + d, color(sx + i, sy + j));
          }
        }
        if (sy + ++j > u2) j = u2 - sy;
      }
      if (sx + ++i > u1) i = u1 - sx;
    }
  } else {
    const int ox = p == 100 ? f.ImageOriginX : 0;
    const int oy = p == 100 ? f.ImageOriginY : 0;
    for (int X = 0; X <= w; ++X) {
      for (int Y = 0; Y <= hh; ++Y) s.Set(ox + X, oy + Y, color(sx + X, sy + Y));
    }
  }
  PutMarker(s, f.AxisPointX, f.AxisPointY, f.BackgroundColor);
  return s;
}

std::function<ScreenColor(int, int)> IndexColors(const Viewer& v) {
  return [&v](int x, int y) { return v.state.Colors[v.state.Grid.At(x, y)]; };
}

TEST(ViewPCX, ClippedDrawingGivesThePixelsOfTheFullRules) {
  struct Case {
    int width, height, ax, ay;
    int p;
    int scrollH, scrollV;  // values set after placement; -1 keeps the placed value
    int zoomAfter;         // drawn at another zoom than placed with (a typed zoom box); 0: same
    int z;                 // the zoom factor it is drawn with
  };
  const Case cases[] = {
      {300, 20, 0, 0, 100, -1, -1, 0, 1},      // wider than the area: drawn to the surface's edge
      {300, 250, 150, 120, 100, 40, 7, 0, 1},  // scrolled
      {60, 80, 30, 79, 400, -1, -1, 0, 4},
      {60, 80, 30, 79, 300, 0, 0, 0, 3},
      {17, 9, 40, -30, 200, 3, 1, 0, 2},  // axis outside the image
      {17, 9, 4, 3, 250, 3, 1, 0, 2},     // 2.5 rounds to the even 2
      {17, 9, 4, 3, 350, -1, -1, 0, 4},   // 3.5 rounds to the even 4
      {80, 80, 0, 0, 75, 10, 10, 0, 1},
      {40, 30, 5, 5, 100, -1, -1, 400, 4},  // ranges from 100 %, drawn at 400 %
      {40, 30, 5, 5, 400, 20, 20, 200, 2},  // ranges from 400 %, drawn at 200 %
      {40, 30, 5, 5, 300, 0, -1, 400, 4},   // scrolled past the grid: the last pixel repeats
      {1, 1, 0, 0, 300, -1, -1, 0, 3},
  };
  for (const Case& c : cases) {
    Viewer v;
    PixelGrid grid(c.width, c.height);
    grid.Cells() = testing::MixedPixels(c.width, c.height, 7);
    v.Show(grid, c.ax, c.ay, std::to_string(c.p));
    if (c.scrollH >= 0) v.state.ScrollH.setValue(c.scrollH);
    if (c.scrollV >= 0) v.state.ScrollV.setValue(c.scrollV);
    const int p = c.zoomAfter ? c.zoomAfter : c.p;
    v.inputs.zoomText = std::to_string(p);
    v.state.ViewPCX();
    const PixelSurface expected = Reference(v.state.Fields, v.state.ScrollH, v.state.ScrollV,
                                            v.state.Grid, IndexColors(v), p, c.z);
    EXPECT_EQ(v.state.Surface.Pixels(), expected.Pixels())
        << c.width << "x" << c.height << " at " << p;
  }
}

TEST(ViewPCX, MagnifiedImageCutAtTheLeftAndTopStartsInsideAStep) {
  // Image origins left of and above the surface by a number of pixels that is no multiple of the
  // zoom factor: the first visible column and row show part of a step.
  struct Case {
    int axisPointX, axisPointY, ax, ay, p, z;
  };
  const Case cases[] = {
      {107, 151, 40, 60, 300, 3}, {106, 150, 41, 39, 400, 4}, {107, 152, 60, 77, 200, 2}};
  for (const Case& c : cases) {
    Viewer v;
    v.state.Fields.AxisPointX = c.axisPointX;
    v.state.Fields.AxisPointY = c.axisPointY;
    PixelGrid grid(90, 70);
    grid.Cells() = testing::MixedPixels(90, 70, 5);
    v.Show(grid, c.ax, c.ay, std::to_string(c.p));
    ASSERT_LT(v.state.Fields.ImageOriginX, 0);
    const PixelSurface expected = Reference(v.state.Fields, v.state.ScrollH, v.state.ScrollV,
                                            v.state.Grid, IndexColors(v), c.p, c.z);
    EXPECT_EQ(v.state.Surface.Pixels(), expected.Pixels()) << c.ax << "," << c.ay << " at " << c.p;
  }
}

// A picture of colours of its own is placed as an index grid of its size is, each pixel laid over
// the background by its alpha, on black and on white.
TEST(ViewPCX, ColoursOfTheirOwnAreLaidOverTheBackgroundByTheirAlpha) {
  const int width = 70;
  const int height = 50;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
  for (std::size_t k = 0; k < rgba.size(); ++k) rgba[k] = static_cast<std::uint8_t>(k * 7 + k / 5);
  rgba[3] = 0;  // fully transparent
  rgba[7] = 255;
  for (ScreenColor background : {kBlack, kWhite}) {
    for (const char* zoom : {"100", "300", "75"}) {
      Viewer v;
      v.state.Fields.BackgroundColor = background;
      v.state.Grid = PixelGrid(width, height);
      v.state.ColorCells = rgba;
      v.inputs.axisXText = "20";
      v.inputs.axisYText = "45";
      v.inputs.zoomText = zoom;
      v.state.intScr();
      v.state.ViewPCX();
      const auto blend = [&](int x, int y) {
        const std::uint8_t* c = rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x);
        ScreenColor color = 0;
        for (int n = 0; n < 3; ++n) {
          const std::uint32_t under = (background >> (8 * n)) & 0xFF;
          const std::uint32_t mixed = (c[n] * c[3] + under * (255u - c[3]) + 127) / 255;
          color |= mixed << (8 * n);
        }
        return color;
      };
      EXPECT_EQ(blend(0, 0), background);
      EXPECT_EQ(blend(1, 0), ScreenColor{rgba[4]} | rgba[5] << 8 | rgba[6] << 16);
      const PixelSurface expected =
          Reference(v.state.Fields, v.state.ScrollH, v.state.ScrollV, v.state.Grid, blend,
                    std::stoi(zoom), std::max(1, std::stoi(zoom) / 100));
      // The marker is the renderer's own, on either background.
      const std::set<Pixel> marker =
          MarkerPixels(v.state.Fields.AxisPointX, v.state.Fields.AxisPointY);
      int differing = 0;
      for (int y = 0; y < PixelSurface::kHeight; ++y) {
        for (int x = 0; x < PixelSurface::kWidth; ++x) {
          differing += !marker.count({x, y}) && v.state.Surface.At(x, y) != expected.At(x, y);
        }
      }
      EXPECT_EQ(differing, 0) << background << " at " << zoom;
    }
  }
}

}  // namespace
}  // namespace tessaly::viewer
