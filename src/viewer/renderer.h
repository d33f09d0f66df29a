// Drawing the sprite onto the pixel surface: the background, the image at 100 % or magnified
// around its axis point, and the axis marker on top. Drawing reads the view fields and the
// scroll bars and changes neither.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "archive/pcx_decoder.h"
#include "viewer/palette.h"
#include "viewer/pixel_surface.h"
#include "viewer/scroll_bar_model.h"
#include "viewer/view_fields.h"
#include "viewer/viewer_inputs.h"

namespace tessaly::viewer {

// The magnification of a zoom percentage: percent / 100 rounded half to even (150 gives 2, 250
// gives 2). 0 for 50 % or less, for a negative percentage and for a zoom box that holds no
// percentage: nothing but the background and the marker is drawn then.
std::int32_t ZoomFactor(std::optional<std::int16_t> percent);

// Fills the drawing area (window pixels 0..217 x 0..185) with tRGB.
void initSCR(PixelSurface& surface, ScreenColor tRGB);

// The axis marker around (px, py): an inner ring in fc, an outer ring in bc and, only when the
// background is fc (where the inner ring would vanish), a plus sign in bc.
void drawAxis(PixelSurface& surface, std::int32_t px, std::int32_t py, ScreenColor fc,
              ScreenColor bc, ScreenColor BackgroundColor);

// The full redraw. Only the part of the image that lands on the surface is visited, so the cost
// follows the visible area, not the sprite's size. A picture of colours of its own (colorCells:
// red, green, blue and alpha for each cell of grid, whose size it has) is drawn from them, over
// the background by its alpha, in place of grid's indices.
void ViewPCX(PixelSurface& surface, const ViewFields& fields, const ScrollBarModel& scrlH,
             const ScrollBarModel& scrlV, const PixelGrid& grid, const ColorTable& colorTable,
             const ViewerInputs& inputs, std::span<const std::uint8_t> colorCells = {});

}  // namespace tessaly::viewer
