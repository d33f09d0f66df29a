#include "viewer/frame_drawing.h"

#include <algorithm>
#include <array>

#include "viewer/view_fields.h"

namespace tessaly::viewer {
namespace {

using mdlMain::AirBlend;
using mdlMain::AirFlip;
using mdlMain::AirFrame;

constexpr std::int64_t kAreaWidth = kDrawingAreaLastX + 1;
constexpr std::int64_t kAreaHeight = kDrawingAreaLastY + 1;

bool FlipsH(AirFlip flip) {
  return flip == AirFlip::H || flip == AirFlip::HV;
}
bool FlipsV(AirFlip flip) {
  return flip == AirFlip::V || flip == AirFlip::HV;
}

std::uint32_t Channel(ScreenColor color, int k) {
  return (color >> (8 * k)) & 0xFF;
}

template <class Op>
ScreenColor PerChannel(ScreenColor behind, ScreenColor color, Op op) {
  ScreenColor out = 0;
  for (int k = 0; k < 3; ++k) out |= op(Channel(behind, k), Channel(color, k)) << (8 * k);
  return out;
}

// color drawn over behind as the frame's blend says.
ScreenColor Blended(const AirFrame& frame, ScreenColor behind, ScreenColor color) {
  switch (frame.blend) {
    case AirBlend::Normal:
      break;
    case AirBlend::Add:
      return PerChannel(behind, color,
                        [](std::uint32_t d, std::uint32_t s) { return std::min(255u, d + s); });
    case AirBlend::AddHalf:
      return PerChannel(behind, color,
                        [](std::uint32_t d, std::uint32_t s) { return std::min(255u, d + s / 2); });
    case AirBlend::Subtract:
      return PerChannel(behind, color,
                        [](std::uint32_t d, std::uint32_t s) { return d > s ? d - s : 0u; });
    case AirBlend::Alpha: {
      const std::uint32_t source = frame.blendSource, dest = frame.blendDest;
      return PerChannel(behind, color, [&](std::uint32_t d, std::uint32_t s) {
        return std::min(255u, (s * source + d * dest) / 256);
      });
    }
  }
  return color;
}

// The result laid over behind at strength (of 256).
ScreenColor AtStrength(ScreenColor behind, ScreenColor result, std::uint32_t strength) {
  if (strength >= 256) return result;
  return PerChannel(behind, result, [&](std::uint32_t d, std::uint32_t r) {
    return (r * strength + d * (256 - strength)) / 256;
  });
}

// A sprite's colour of its own at alpha (of 255), as a colour to blend: laid over behind for a
// normal frame, weakened by its alpha for the others.
ScreenColor WithAlpha(const AirFrame& frame, ScreenColor behind, ScreenColor color,
                      std::uint32_t alpha) {
  if (alpha == 255) return color;
  const std::uint32_t under = frame.blend == AirBlend::Normal ? 1 : 0;
  return PerChannel(behind, color, [&](std::uint32_t d, std::uint32_t s) {
    return (s * alpha + d * under * (255 - alpha) + 127) / 255;
  });
}

ScreenColor ColorOfRgba(const std::uint8_t* rgba) {
  return rgba[0] | (std::uint32_t{rgba[1]} << 8) | (std::uint32_t{rgba[2]} << 16);
}

// Where a sprite drawn by frame begins, in sprite pixels relative to the fixed point.
std::int64_t LeftOf(const FrameSprite& sprite, const AirFrame& frame) {
  return FlipsH(frame.flip) ? std::int64_t{frame.x} + sprite.axisX - sprite.width
                            : std::int64_t{frame.x} - sprite.axisX;
}
std::int64_t TopOf(const FrameSprite& sprite, const AirFrame& frame) {
  return FlipsV(frame.flip) ? std::int64_t{frame.y} + sprite.axisY - sprite.height
                            : std::int64_t{frame.y} - sprite.axisY;
}

// The surface pixels x0..x1 - 1, y0..y1 - 1 that a frame covers within the drawing area.
struct Covered {
  std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Where a sprite drawn by frame lies on the surface: its top left corner, which may lie beyond
// the drawing area, and what it covers of the area.
struct Placement {
  std::int64_t left = 0, top = 0;
  Covered covered;
};

Placement PlacementOf(const FrameSprite& sprite, const AirFrame& frame, const FramePlace& place) {
  const std::int64_t z = place.zoom;
  const std::int64_t left = place.pointX + LeftOf(sprite, frame) * z;
  const std::int64_t top = place.pointY + TopOf(sprite, frame) * z;
  const std::int64_t x0 = std::clamp<std::int64_t>(left, 0, kAreaWidth);
  const std::int64_t x1 = std::clamp<std::int64_t>(left + sprite.width * z, x0, kAreaWidth);
  const std::int64_t y0 = std::clamp<std::int64_t>(top, 0, kAreaHeight);
  const std::int64_t y1 = std::clamp<std::int64_t>(top + sprite.height * z, y0, kAreaHeight);
  return {left, top, {x0, x1, y0, y1}};
}

// The background of the surface but for covered: the drawing area in background, unset beyond.
void Clear(PixelSurface& surface, ScreenColor background, const Covered& covered) {
  for (std::int64_t y = 0; y < PixelSurface::kHeight; ++y) {
    std::uint32_t* row = surface.Row(y);
    const std::int64_t inside = y < kAreaHeight ? kAreaWidth : 0;
    if (y >= covered.y0 && y < covered.y1) {
      std::fill(row, row + covered.x0, background);
      std::fill(row + covered.x1, row + inside, background);
    } else {
      std::fill(row, row + inside, background);
    }
    std::fill(row + inside, row + PixelSurface::kWidth, kUnsetPixel);
  }
}

// Whether cells hold width x height cells, of four bytes with rgba and of one without.
bool HoldsCells(std::span<const std::uint8_t> cells, std::int32_t width, std::int32_t height,
                bool rgba) {
  return width > 0 && height > 0 &&
         cells.size() >=
             static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (rgba ? 4u : 1u);
}

// Whether sprite holds the cells of its size, and the colours its indices name.
bool Whole(const FrameSprite& sprite) {
  return (sprite.rgba || sprite.colors != nullptr) &&
         HoldsCells(sprite.cells, sprite.width, sprite.height, sprite.rgba);
}

bool Drawable(const FrameSprite& sprite, const FramePlace& place, int strength) {
  return place.zoom > 0 && strength > 0 && Whole(sprite);
}

// DrawFrame's work. With fresh, nothing lies behind yet: the covered pixels take that colour
// before the frame is drawn over them, and the rows a sprite row covers come out alike.
void Draw(PixelSurface& surface, const FrameSprite& sprite, const AirFrame& frame,
          const FramePlace& place, int strength, const ScreenColor* fresh) {
  const std::size_t cellBytes = sprite.rgba ? 4 : 1;
  const std::int64_t z = place.zoom;
  const Placement placed = PlacementOf(sprite, frame, place);
  const std::int64_t left = placed.left, top = placed.top;
  const std::int64_t x0 = placed.covered.x0, x1 = placed.covered.x1;
  const std::int64_t y0 = placed.covered.y0, y1 = placed.covered.y1;
  if (fresh != nullptr) Clear(surface, *fresh, placed.covered);
  if (x0 == x1 || y0 == y1) return;
  // The sprite column of each surface column drawn.
  std::array<std::int32_t, kAreaWidth> column{};
  for (std::int64_t x = x0; x < x1; ++x) {
    const std::int64_t k = (x - left) / z;
    column[x - x0] = static_cast<std::int32_t>(FlipsH(frame.flip) ? sprite.width - 1 - k : k);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(sprite.width) * cellBytes;
  const bool plain = frame.blend == AirBlend::Normal && strength >= 256;
  const auto power = static_cast<std::uint32_t>(strength);
  // A plain frame's sprite row as the surface row takes it, kept for the zoom's rows alike: the
  // colours, and all ones where the pixel is drawn (index 0 lets what is behind show).
  std::array<std::uint32_t, kAreaWidth> colors{};
  std::array<std::uint32_t, kAreaWidth> drawn{};
  // The same for the sprite's columns drawn, firstColumn to lastColumn.
  const std::int32_t firstColumn = std::min(column[0], column[x1 - x0 - 1]);
  const std::int32_t lastColumn = std::max(column[0], column[x1 - x0 - 1]);
  std::array<std::uint32_t, kAreaWidth> spriteColors{};
  std::array<std::uint32_t, kAreaWidth> spriteDrawn{};
  std::int64_t looked = -1;
  std::int64_t drawnRow = -1;  // the sprite row of the surface row above
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t k = (y - top) / z;
    const std::int64_t row = FlipsV(frame.flip) ? sprite.height - 1 - k : k;
    const std::uint8_t* cells = sprite.cells.data() + static_cast<std::size_t>(row) * rowBytes;
    std::uint32_t* out = surface.Row(y) + x0;
    const std::int64_t count = x1 - x0;
    if (fresh != nullptr) {
      if (row == drawnRow) {
        std::copy(out - PixelSurface::kWidth, out - PixelSurface::kWidth + count, out);
        continue;
      }
      // A plain frame writes every pixel itself.
      if (!plain || sprite.rgba) std::fill(out, out + count, *fresh);
    }
    drawnRow = row;
    if (!sprite.rgba) {
      const ColorTable& lut = *sprite.colors;
      if (plain) {
        if (row != looked) {
          // Each sprite pixel of the columns drawn looked up once, then spread over the zoom's
          // columns it covers; neither loop waits on the one before.
          for (std::int32_t c = firstColumn; c <= lastColumn; ++c) {
            const std::uint8_t index = cells[c];
            spriteColors[c - firstColumn] = lut[index];
            spriteDrawn[c - firstColumn] = index != 0 ? ~0u : 0u;
          }
          for (std::int64_t i = 0; i < count; ++i) {
            colors[i] = spriteColors[column[i] - firstColumn];
            drawn[i] = spriteDrawn[column[i] - firstColumn];
          }
          looked = row;
        }
        if (fresh != nullptr) {
          const std::uint32_t background = *fresh;
          for (std::int64_t i = 0; i < count; ++i) {
            out[i] = (colors[i] & drawn[i]) | (background & ~drawn[i]);
          }
        } else {
          for (std::int64_t i = 0; i < count; ++i) {
            out[i] = (colors[i] & drawn[i]) | (out[i] & ~drawn[i]);
          }
        }
        continue;
      }
      for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t index = cells[column[i]];
        if (index != 0) out[i] = AtStrength(out[i], Blended(frame, out[i], lut[index]), power);
      }
      continue;
    }
    for (std::int64_t i = 0; i < count; ++i) {
      const std::uint8_t* rgba = cells + 4 * static_cast<std::size_t>(column[i]);
      if (rgba[3] == 0) continue;
      const ScreenColor color = WithAlpha(frame, out[i], ColorOfRgba(rgba), rgba[3]);
      out[i] = AtStrength(out[i], Blended(frame, out[i], color), power);
    }
  }
}

}  // namespace

void ClearFrameSurface(PixelSurface& surface, ScreenColor background) {
  Clear(surface, background, {});
}

void DrawFrame(PixelSurface& surface, const FrameSprite& sprite, const AirFrame& frame,
               const FramePlace& place, int strength) {
  if (Drawable(sprite, place, strength)) Draw(surface, sprite, frame, place, strength, nullptr);
}

void ClearAndDrawFrame(PixelSurface& surface, ScreenColor background, const FrameSprite& sprite,
                       const AirFrame& frame, const FramePlace& place, int strength) {
  if (Drawable(sprite, place, strength)) {
    Draw(surface, sprite, frame, place, strength, &background);
  } else {
    ClearFrameSurface(surface, background);
  }
}

void DrawUnderImage(PixelSurface& surface, const FrameSprite& sprite, const FramePlace& place,
                    const ShownImage& image) {
  if (place.zoom <= 0 || image.zoom <= 0 || !Whole(sprite)) return;
  const bool imageCells = HoldsCells(image.cells, image.width, image.height, image.rgba);
  // How much of the background the image lets through at (x, y), out of 255.
  auto through = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
    if (!imageCells || x < image.originX || y < image.originY) return 255;
    const std::int64_t cx = (x - image.originX) / image.zoom;
    const std::int64_t cy = (y - image.originY) / image.zoom;
    if (cx >= image.width || cy >= image.height) return 255;
    const std::size_t cell = static_cast<std::size_t>(cy * image.width + cx);
    if (image.rgba) return 255u - image.cells[4 * cell + 3];
    return image.cells[cell] == 0 && image.indexZeroIsBackground ? 255 : 0;
  };
  const std::int64_t z = place.zoom;
  const AirFrame frame;
  const Placement placed = PlacementOf(sprite, frame, place);
  const std::int64_t left = placed.left, top = placed.top;
  const std::int64_t x0 = placed.covered.x0, x1 = placed.covered.x1;
  const std::int64_t y0 = placed.covered.y0, y1 = placed.covered.y1;
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t row = (y - top) / z;
    std::uint32_t* out = surface.Row(y);
    for (std::int64_t x = x0; x < x1; ++x) {
      const std::size_t cell = static_cast<std::size_t>(row * sprite.width + (x - left) / z);
      const std::uint32_t open = through(x, y);
      if (open == 0) continue;
      ScreenColor color = 0;
      if (sprite.rgba) {
        const std::uint8_t* rgba = sprite.cells.data() + 4 * cell;
        if (rgba[3] == 0) continue;
        color = WithAlpha(frame, out[x], ColorOfRgba(rgba), rgba[3]);
      } else {
        if (sprite.cells[cell] == 0) continue;
        color = (*sprite.colors)[sprite.cells[cell]];
      }
      out[x] = AtStrength(out[x], color, kOnionStrength * open / 255);
    }
  }
}

void DrawBoxes(PixelSurface& surface, std::span<const mdlMain::AirBox> boxes, ScreenColor color,
               const AirFrame& frame, const FramePlace& place) {
  const std::int64_t sx = FlipsH(frame.flip) ? -1 : 1;
  const std::int64_t sy = FlipsV(frame.flip) ? -1 : 1;
  auto put = [&](std::int64_t x, std::int64_t y) {
    if (x >= 0 && x < kAreaWidth && y >= 0 && y < kAreaHeight) surface.Set(x, y, color);
  };
  for (const mdlMain::AirBox& box : boxes) {
    const std::int64_t ax = place.pointX + sx * box.x1 * place.zoom;
    const std::int64_t bx = place.pointX + sx * box.x2 * place.zoom;
    const std::int64_t ay = place.pointY + sy * box.y1 * place.zoom;
    const std::int64_t by = place.pointY + sy * box.y2 * place.zoom;
    const std::int64_t left = std::max<std::int64_t>(std::min(ax, bx), -1);
    const std::int64_t right = std::min<std::int64_t>(std::max(ax, bx), kAreaWidth);
    const std::int64_t top = std::max<std::int64_t>(std::min(ay, by), -1);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(ay, by), kAreaHeight);
    for (std::int64_t x = left; x <= right; ++x) {
      put(x, std::min(ay, by));
      put(x, std::max(ay, by));
    }
    for (std::int64_t y = top; y <= bottom; ++y) {
      put(std::min(ax, bx), y);
      put(std::max(ax, bx), y);
    }
  }
}

FrameBounds BoundsOf(const FrameSprite& sprite, const AirFrame& frame) {
  const std::int64_t left = LeftOf(sprite, frame);
  const std::int64_t top = TopOf(sprite, frame);
  return {Saturate32(left), Saturate32(top), Saturate32(left + sprite.width),
          Saturate32(top + sprite.height)};
}

void DrawFrameRgba(std::vector<std::uint8_t>& canvas, std::int32_t width, std::int32_t height,
                   std::int32_t left, std::int32_t top, const FrameSprite& sprite,
                   const AirFrame& frame) {
  if (!Whole(sprite) ||
      canvas.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return;
  }
  const std::int64_t x0 = LeftOf(sprite, frame) - left;
  const std::int64_t y0 = TopOf(sprite, frame) - top;
  for (std::int64_t r = 0; r < sprite.height; ++r) {
    const std::int64_t y = y0 + r;
    if (y < 0 || y >= height) continue;
    const std::int64_t row = FlipsV(frame.flip) ? sprite.height - 1 - r : r;
    for (std::int64_t c = 0; c < sprite.width; ++c) {
      const std::int64_t x = x0 + c;
      if (x < 0 || x >= width) continue;
      const std::int64_t column = FlipsH(frame.flip) ? sprite.width - 1 - c : c;
      const std::size_t cell = static_cast<std::size_t>(row * sprite.width + column);
      std::uint8_t* out = canvas.data() + 4 * static_cast<std::size_t>(y * width + x);
      if (sprite.rgba) {
        const std::uint8_t* rgba = sprite.cells.data() + 4 * cell;
        if (rgba[3] != 0) std::copy(rgba, rgba + 4, out);
        continue;
      }
      const std::uint8_t index = sprite.cells[cell];
      if (index == 0) continue;
      const ScreenColor color = (*sprite.colors)[index];
      out[0] = static_cast<std::uint8_t>(Channel(color, 0));
      out[1] = static_cast<std::uint8_t>(Channel(color, 1));
      out[2] = static_cast<std::uint8_t>(Channel(color, 2));
      out[3] = 255;
    }
  }
}

}  // namespace tessaly::viewer
