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

// One direction of the image's placement: the source offset into the grid from the scroll bar,
// and the drawn extent in surface pixels.
struct Span {
  std::int64_t source = 0;
  std::int64_t extent = 0;
  std::int64_t last = 0;  // last grid index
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

// The grid index that each surface pixel of one direction shows, or -1 where the image does not
// reach. Drawn at origin, the image's step k covers pixels origin + k * z .. origin + k * z + z -
// 1 for k = 0 .. extent / z; with z = 1 that is pixels origin .. origin + extent. A step past the
// grid's last index repeats it.
template <std::size_t N>
void SourceIndices(const Span& span, std::int64_t origin, std::int64_t z,
                   std::array<std::int64_t, N>& out) {
  const std::int64_t end = origin + (span.extent / z + 1) * z;
  for (std::size_t n = 0; n < N; ++n) {
    const auto pixel = static_cast<std::int64_t>(n);
    out[n] = pixel < origin || pixel >= end
                 ? -1
                 : span.source + std::min((pixel - origin) / z, span.last - span.source);
  }
}

void DrawImage(PixelSurface& surface, const ViewFields& fields, const ScrollBarModel& scrlH,
               const ScrollBarModel& scrlV, const PixelGrid& grid, const ColorTable& colorTable,
               const ViewerInputs& inputs, std::int16_t p, std::int32_t z) {
  const Span h = PlaceAxis(scrlH, grid.GridWidth(), z, kDrawingAreaLastX);
  const Span v = PlaceAxis(scrlV, grid.GridHeight(), z, kDrawingAreaLastY);
  // Magnified and 100 % images start at the image origin; below 100 % at the window's corner.
  const std::int64_t originX = p >= 100 ? fields.ImageOriginX : 0;
  const std::int64_t originY = p >= 100 ? fields.ImageOriginY : 0;
  const std::int64_t step = p > 100 ? z : 1;
  std::array<std::int64_t, PixelSurface::kWidth> columns{};
  std::array<std::int64_t, PixelSurface::kHeight> rows{};
  SourceIndices(h, originX, step, columns);
  SourceIndices(v, originY, step, rows);

  const auto first = std::find_if(columns.begin(), columns.end(), [](auto i) { return i >= 0; });
  const auto x0 = first - columns.begin();
  const auto x1 = std::find(first, columns.end(), -1) - columns.begin();
  const std::uint8_t* cells = grid.Cells().data();
  const auto width = static_cast<std::size_t>(grid.GridWidth());
  for (std::int64_t y = 0; y < PixelSurface::kHeight; ++y) {
    if (rows[y] < 0) continue;
    std::uint32_t* out = surface.Row(y);
    if (y > 0 && rows[y] == rows[y - 1]) {
      // The rows of one magnified step are alike.
      std::copy(out - PixelSurface::kWidth + x0, out - PixelSurface::kWidth + x1, out + x0);
      continue;
    }
    const std::uint8_t* source = cells + static_cast<std::size_t>(rows[y]) * width;
    for (std::int64_t x = x0; x < x1; ++x) {
      out[x] = ActRGB(colorTable, source[columns[x]], inputs.hideBackColor, fields.BackgroundColor);
    }
  }
}

}  // namespace

std::int32_t ZoomFactor(std::optional<std::int16_t> percent) {
  if (!percent) return 0;
  return std::max(0, static_cast<std::int32_t>(mFuncs::RoundHalfEven(*percent / 100.0)));
}

void initSCR(PixelSurface& surface, ScreenColor tRGB) {
  for (std::int32_t y = 0; y <= kDrawingAreaLastY; ++y) {
    std::fill_n(surface.Row(y), kDrawingAreaLastX + 1, tRGB);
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
