#include "viewer/renderer.h"

#include <algorithm>
#include <array>
#include <span>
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

// Which surface pixels of one direction show the image, and from which grid index. Drawn at
// origin, the image's step k covers pixels origin + k * step .. origin + k * step + step - 1 for
// k = 0 .. extent / step and shows grid index source + k; a step past the grid's last index
// repeats it. Only the pixels begin .. end - 1 lie on the surface.
struct Reach {
  std::int64_t begin = 0;
  std::int64_t end = 0;        // begin when the image misses the surface
  std::int64_t firstStep = 0;  // k at begin
  std::int64_t phase = 0;      // pixels of that step left of begin
  std::int64_t step = 1;
  std::int64_t lastStep = 0;  // the last k with an index of its own: last - source
};

Reach ReachOf(const Span& span, std::int64_t origin, std::int64_t step, std::int64_t size) {
  Reach r;
  r.step = step;
  r.lastStep = span.last - span.source;
  r.begin = std::clamp<std::int64_t>(origin, 0, size);
  r.end = std::clamp<std::int64_t>(origin + (span.extent / step + 1) * step, r.begin, size);
  r.firstStep = (r.begin - origin) / step;
  r.phase = (r.begin - origin) % step;
  return r;
}

// out[i] = lut[indices[i]] for i < count; none of the three overlaps another, which lets the
// compiler work on several pixels at once.
void LookUp(std::uint32_t* __restrict out, const std::uint8_t* __restrict indices,
            std::size_t count, const std::uint32_t* __restrict lut) {
  for (std::size_t i = 0; i < count; ++i) out[i] = lut[indices[i]];
}

// One grid row of palette indices, offset to the source column, seen through the colour table.
struct IndexRow {
  const std::uint8_t* source;
  const ColorTable& lut;
  ScreenColor At(std::int64_t k) const { return lut[source[k]]; }
  void Copy(std::uint32_t* out, std::int64_t k, std::size_t count) const {
    LookUp(out, source + k, count, lut.data());
  }
};

// One grid row of red, green, blue and alpha bytes, offset to the source column, each pixel laid
// over the background by its alpha.
struct ColorRow {
  const std::uint8_t* source;
  ScreenColor background;
  ScreenColor At(std::int64_t k) const {
    const std::uint8_t* rgba = source + 4 * k;
    const std::uint32_t alpha = rgba[3];
    ScreenColor color = 0;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t under = (background >> (8 * c)) & 0xFF;
      color |= ((rgba[c] * alpha + under * (255 - alpha) + 127) / 255) << (8 * c);
    }
    return color;
  }
  void Copy(std::uint32_t* out, std::int64_t k, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) out[i] = At(k + static_cast<std::int64_t>(i));
  }
};

// The image's pixels of one surface row, begin .. end - 1, from one grid row.
template <typename Row>
void DrawRow(std::uint32_t* out, const Row& source, const Reach& h) {
  std::int64_t x = h.begin;
  std::int64_t k = h.firstStep;
  if (h.step == 1) {
    const std::int64_t own = std::min(h.end, x + std::max<std::int64_t>(h.lastStep - k + 1, 0));
    source.Copy(out + x, k, static_cast<std::size_t>(own - x));
    x = own;
    std::fill(out + x, out + h.end, source.At(h.lastStep));
    return;
  }
  for (std::int64_t phase = h.phase; x < h.end; phase = 0, ++k) {
    const std::int64_t run = std::min(h.step - phase, h.end - x);
    std::fill_n(out + x, run, source.At(std::min(k, h.lastStep)));
    x += run;
  }
}

// The background of one surface row between from and to: the background colour inside the
// drawing area, unset beyond it.
void FillRow(std::uint32_t* out, std::int64_t y, std::int64_t from, std::int64_t to,
             ScreenColor background) {
  const std::int64_t inside = y <= kDrawingAreaLastY ? kDrawingAreaLastX + 1 : 0;
  const std::int64_t split = std::clamp(inside, from, to);
  std::fill(out + from, out + split, background);
  std::fill(out + split, out + to, kUnsetPixel);
}

// Every pixel of the surface once: the image where it reaches, around it the background colour
// inside the drawing area and unset beyond it.
void DrawSurface(PixelSurface& surface, const ViewFields& fields, const ScrollBarModel& scrlH,
                 const ScrollBarModel& scrlV, const PixelGrid& grid, const ColorTable& colorTable,
                 std::span<const std::uint8_t> colorCells, const ViewerInputs& inputs,
                 std::int16_t p, std::int32_t z) {
  Reach h;
  Reach v;
  // The grid's size with its colours, 4 bytes a cell, in place of its indices.
  const bool colored = !colorCells.empty();
  const std::size_t cellBytes = colored ? 4 : 1;
  const std::uint8_t* cells = colored ? colorCells.data() : grid.Cells().data();
  const auto width = static_cast<std::size_t>(grid.GridWidth()) * cellBytes;
  if (z > 0) {
    // Magnified and 100 % images start at the image origin; below 100 % at the window's corner.
    const std::int64_t originX = p >= 100 ? fields.ImageOriginX : 0;
    const std::int64_t originY = p >= 100 ? fields.ImageOriginY : 0;
    const std::int64_t step = p > 100 ? z : 1;
    const Span sh = PlaceAxis(scrlH, grid.GridWidth(), z, kDrawingAreaLastX);
    const Span sv = PlaceAxis(scrlV, grid.GridHeight(), z, kDrawingAreaLastY);
    h = ReachOf(sh, originX, step, PixelSurface::kWidth);
    v = ReachOf(sv, originY, step, PixelSurface::kHeight);
    if (h.begin == h.end) v.end = v.begin;
    cells += static_cast<std::size_t>(sv.source) * width +
             static_cast<std::size_t>(sh.source) * cellBytes;
  }
  // Index 0 in the background colour when Hide BackColor is ticked, looked up like any other.
  ColorTable lut = colorTable;
  lut[0] = ActRGB(colorTable, 0, inputs.hideBackColor, fields.BackgroundColor);

  std::int64_t k = v.firstStep;
  std::int64_t phase = v.phase;
  std::int64_t drawnRow = -1;  // the grid row of the image row above, -1 for none
  for (std::int64_t y = 0; y < PixelSurface::kHeight; ++y) {
    std::uint32_t* out = surface.Row(y);
    if (y < v.begin || y >= v.end) {
      FillRow(out, y, 0, PixelSurface::kWidth, fields.BackgroundColor);
      continue;
    }
    FillRow(out, y, 0, h.begin, fields.BackgroundColor);
    FillRow(out, y, h.end, PixelSurface::kWidth, fields.BackgroundColor);
    const std::int64_t row = std::min(k, v.lastStep);
    if (row == drawnRow) {
      // The rows of one magnified step are alike, and so are rows past the grid's last one.
      std::copy(out - PixelSurface::kWidth + h.begin, out - PixelSurface::kWidth + h.end,
                out + h.begin);
    } else {
      const std::uint8_t* source = cells + static_cast<std::size_t>(row) * width;
      if (colored) {
        DrawRow(out, ColorRow{source, fields.BackgroundColor}, h);
      } else {
        DrawRow(out, IndexRow{source, lut}, h);
      }
      drawnRow = row;
    }
    if (++phase == v.step) {
      phase = 0;
      ++k;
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
             const ViewerInputs& inputs, std::span<const std::uint8_t> colorCells) {
  const std::optional<std::int16_t> p = ZoomPercent(inputs.zoomText);
  DrawSurface(surface, fields, scrlH, scrlV, grid, colorTable, colorCells, inputs, p.value_or(0),
              ZoomFactor(p));
  drawAxis(surface, fields.AxisPointX, fields.AxisPointY, kWhite, kBlack, fields.BackgroundColor);
}

}  // namespace tessaly::viewer
