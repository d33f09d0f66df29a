// Keeping the view fields and the two scroll bars consistent with the image size, the axis
// values and the zoom.
//
// The scroll bars do not move the image themselves: their handler turns a change of value into a
// shift of the axis point and the image origin. The placement methods store the remembered
// scroll value before they set a bar to it (or set it while the remembered value is 0), and a
// value pulled down by a lowered maximum is not reported, so their own settings never move the
// view.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "archive/pcx_decoder.h"
#include "viewer/scroll_bar_model.h"
#include "viewer/view_fields.h"
#include "viewer/viewer_inputs.h"

namespace tessaly::viewer {

// After a new image, a change of the axis values, the window's load and each resize: extents and
// image origin from the axis boxes and the zoom box, then each bar's maximum and value. Computed
// values outside a bar's range are limited to it. Does nothing while the zoom factor is 0.
void intScr(ViewFields& fields, ScrollBarModel& scrlH, ScrollBarModel& scrlV, const PixelGrid& grid,
            const ViewerInputs& inputs);

// After the zoom slider moved to sliderPercent (the zoom box already holds it): scales both bars
// and the remembered scroll values by sliderPercent / LastZoom and recomputes the image origin.
// Where the scaled remembered value lies past the new image origin, it takes that origin. Does
// nothing while the zoom factor is 0.
void ZoomRescale(ViewFields& fields, ScrollBarModel& scrlH, ScrollBarModel& scrlV,
                 std::int32_t sliderPercent, const ViewerInputs& inputs);

// The zoom slider's position snapped to a whole multiple of 100, halves to the even multiple
// (150 gives 200, 250 gives 200, 350 gives 400).
std::int32_t SnappedZoom(std::int32_t sliderPosition);

// The zoom update once the slider was snapped to sliderPercent and the zoom box given it: at
// 100 % the axis point returns to its default, then ZoomRescale, then LastZoom = sliderPercent.
// The caller redraws; the drawing does not read LastZoom.
void ZoomUpdate(ViewFields& fields, ScrollBarModel& scrlH, ScrollBarModel& scrlV,
                std::int32_t sliderPercent, const ViewerInputs& inputs);

// The zoom box's text when it is left: a number that rounds (halves to even) into 100..400, taken
// to the nearest multiple of 10 the same way (155 gives 160, 145 gives 140). Nothing for any other
// text.
std::optional<std::int32_t> AcceptedZoomBox(std::string_view zoomText);

// The scroll bars' value-change handlers. True when the view needs a redraw.
bool ScrollUpdateH(ViewFields& fields, const ScrollBarModel& scrlH);
bool ScrollUpdateV(ViewFields& fields, const ScrollBarModel& scrlV);

}  // namespace tessaly::viewer
