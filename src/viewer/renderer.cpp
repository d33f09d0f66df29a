#include "viewer/renderer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "archive/number_helpers.h"

namespace tessaly::viewer {
namespace {

using Offset = std::pair<int, int>;

constexpr std::array<Offset, 12> kInnerRing = {{{-1, -2},
                                                {-2, -1},
                                                {-1, -1},
                                                {1, -2},
                                                {1, -1},
                                                {2, -1},
                                                {-2, 1},
                                                {-1, 1},
                                                {-1, 2},
                                                {1, 1},
                                                {2, 1},
                                                {1, 2}}};
constexpr std::array<Offset, 12> kOuterRing = {{{-1, -3},
                                                {1, -3},
                                                {-2, -2},
                                                {2, -2},
                                                {-3, -1},
                                                {3, -1},
                                                {-3, 1},
                                                {3, 1},
                                                {-2, 2},
                                                {2, 2},
                                                {-1, 3},
                                                {1, 3}}};
constexpr std::array<Offset, 9> kCentreCross = {
    {{0, 0}, {1, 0}, {2, 0}, {-1, 0}, {-2, 0}, {0, 1}, {0, 2}, {0, -1}, {0, -2}}};

// One axis of the image's placement on the surface: the source offset into the grid, the drawn
// extent and the window pixel of grid pixel 0.
struct Span {
  std::int64_t source = 0;
  std::int64_t extent = 0;
  std::int64_t origin = 0;
  std::int64_t last = 0;  // last grid index

  // Window pixels origin + first .. origin + end - 1 hold image pixels; limited to the surface.
  std::pair<std::int64_t, std::int64_t> Visible(std::int64_t drawnEnd, std::int64_t size) const {
    return {std::max<std::int64_t>(0, origin), std::min<std::int64_t>(size, origin + drawnEnd)};
  }
};

Span PlaceAxis(const ScrollBarModel& bar, std::int32_t gridSize, std::int32_t z,
               std::int32_t defaultExtent) {
  Span span;
  span.last = gridSize - 1;
  const auto difference = static_cast<std::int16_t>(bar.maximum() - bar.value());
  span.source = mFuncs::FixToLong(difference / static_cast<double>(z));
  span.extent = bar.maximum() > 0 ? bar.maximum() : defaultExtent;
  if (span.last * z < span.source + span.extent) {
    span.extent = span.last * z;
    span.source = 0;
  }
  // A scroll range left from another image or zoom cannot lead outside the grid.
  span.source = std::clamp<std::int64_t>(span.source, 0, span.last);
  return span;
}

void DrawImage(PixelSurface& surface, const ViewFields& fields, const ScrollBarModel& scrlH,
               const ScrollBarModel& scrlV, const PixelGrid& grid, const ColorTable& colorTable,
               const ViewerInputs& inputs, std::int16_t p, std::int32_t z) {
  Span h = PlaceAxis(scrlH, grid.GridWidth(), z, kDrawingAreaLastX);
  Span v = PlaceAxis(scrlV, grid.GridHeight(), z, kDrawingAreaLastY);
  auto color = [&](std::int64_t x, std::int64_t y) {
    return ActRGB(colorTable, grid.At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)),
                  inputs.hideBackColor, fields.BackgroundColor);
  };

  if (p > 100) {
    // Block k covers window pixels origin + k * z .. origin + k * z + z - 1 for k = 0 ..
    // extent / z; every block past the grid's last pixel repeats it.
    h.origin = fields.ImageOriginX;
    v.origin = fields.ImageOriginY;
    const auto [x0, x1] = h.Visible((h.extent / z + 1) * z, PixelSurface::kWidth);
    const auto [y0, y1] = v.Visible((v.extent / z + 1) * z, PixelSurface::kHeight);
    for (std::int64_t x = x0; x < x1; ++x) {
      const std::int64_t i = std::min((x - h.origin) / z, h.last - h.source);
      for (std::int64_t y = y0; y < y1; ++y) {
        const std::int64_t j = std::min((y - v.origin) / z, v.last - v.source);
        surface.Set(x, y, color(h.source + i, v.source + j));
      }
    }
    return;
  }
  // 100 % draws at the image origin; below 100 % the image starts at the window's corner.
  h.origin = p == 100 ? fields.ImageOriginX : 0;
  v.origin = p == 100 ? fields.ImageOriginY : 0;
  const auto [x0, x1] = h.Visible(h.extent + 1, PixelSurface::kWidth);
  const auto [y0, y1] = v.Visible(v.extent + 1, PixelSurface::kHeight);
  for (std::int64_t x = x0; x < x1; ++x) {
    for (std::int64_t y = y0; y < y1; ++y) {
      surface.Set(x, y, color(h.source + x - h.origin, v.source + y - v.origin));
    }
  }
}

}  // namespace

std::int32_t ZoomFactor(std::optional<std::int16_t> percent) {
  if (!percent) return 0;
  return std::max(0, static_cast<std::int32_t>(mFuncs::RoundHalfEven(*percent / 100.0)));
}

void initSCR(PixelSurface& surface, ScreenColor tRGB) {
  for (std::int32_t x = 0; x <= kDrawingAreaLastX; ++x) {
    for (std::int32_t y = 0; y <= kDrawingAreaLastY; ++y) surface.Set(x, y, tRGB);
  }
}

void drawAxis(PixelSurface& surface, std::int32_t px, std::int32_t py, ScreenColor fc,
              ScreenColor bc, ScreenColor BackgroundColor) {
  auto put = [&](Offset offset, ScreenColor color) {
    surface.Set(std::int64_t{px} + offset.first, std::int64_t{py} + offset.second, color);
  };
  for (std::size_t k = 0; k < kInnerRing.size(); ++k) {
    put(kInnerRing[k], fc);
    put(kOuterRing[k], bc);
  }
  if (BackgroundColor == fc) {
    for (Offset offset : kCentreCross) put(offset, bc);
  }
}

void ViewPCX(PixelSurface& surface, const ViewFields& fields, const ScrollBarModel& scrlH,
             const ScrollBarModel& scrlV, const PixelGrid& grid, const ColorTable& colorTable,
             const ViewerInputs& inputs) {
  surface.Clear();
  initSCR(surface, fields.BackgroundColor);
  const std::optional<std::int16_t> p = ZoomPercent(inputs.zoomText);
  const std::int32_t z = ZoomFactor(p);
  if (z > 0) DrawImage(surface, fields, scrlH, scrlV, grid, colorTable, inputs, *p, z);
  drawAxis(surface, fields.AxisPointX, fields.AxisPointY, kWhite, kBlack, fields.BackgroundColor);
}

}  // namespace tessaly::viewer
