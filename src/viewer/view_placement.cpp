/*
 * Keeps the axis point, the image origin and both scroll bars in step when an image is placed,
 * zoomed or scrolled. intScr computes extents, origin and bar ranges anew from the grid, while
 * ZoomUpdate scales the existing ranges by the change in zoom. ScrollUpdateH and ScrollUpdateV
 * turn a bar's movement into a shift of axis and image. They share the last scroll values in
 * ViewFields, against which the next movement is measured.
 */
#include "viewer/view_placement.h"

#include <algorithm>

#include "archive/number_helpers.h"
#include "viewer/renderer.h"

namespace tessaly::viewer {
namespace {

// The fields of one direction, so that both bars share the arithmetic.
struct Axis {
  std::int32_t& axisPoint;
  std::int32_t& imageOrigin;
  std::int32_t& lastScroll;
  std::int32_t areaLast;  // last pixel of the drawing area in this direction
};

Axis Horizontal(ViewFields& f) {
  return {f.AxisPointX, f.ImageOriginX, f.LastScrollH, kDrawingAreaLastX};
}
Axis Vertical(ViewFields& f) {
  return {f.AxisPointY, f.ImageOriginY, f.LastScrollV, kDrawingAreaLastY};
}

std::int64_t Limited(std::int64_t value, const ScrollBarModel& bar) {
  return std::clamp<std::int64_t>(value, 0, bar.maximum());
}

// axisPoint / areaLast * maximum, truncated toward zero.
std::int64_t Share(std::int32_t axisPoint, std::int32_t areaLast, std::int32_t maximum) {
  // Divided as doubles, because 108 / 217 would be 0 in integers; here, times 300, it gives 149.
  return mFuncs::FixToLong(axisPoint / static_cast<double>(areaLast) * maximum);
}

void PlaceBar(Axis a, ScrollBarModel& bar, std::int64_t extentBefore, std::int64_t extentAfter,
              std::int64_t maximum) {
  bar.setMaximum(maximum);
  // Read back, because setMaximum limits the range to 32767.
  const std::int32_t max = bar.maximum();
  if (extentBefore > a.axisPoint) {
    bar.setValue(a.lastScroll);
    // With no earlier scroll, an extent of 150 before an axis point of 108 and a maximum of 300
    // gives 300 - 42 = 258.
    if (a.lastScroll == 0) bar.setValue(max - (extentBefore - a.axisPoint));
  } else if (a.areaLast - a.axisPoint < extentAfter) {
    bar.setValue(a.lastScroll);
    if (a.lastScroll == 0) bar.setValue(max - (extentAfter - (a.areaLast - a.axisPoint)));
  } else {
    a.lastScroll =
        static_cast<std::int32_t>(Limited(max - Share(a.axisPoint, a.areaLast, max), bar));
    bar.setValue(a.lastScroll);
  }
  // The bar may have limited the value; storing what it holds keeps ScrollUpdate from seeing a
  // movement.
  a.lastScroll = bar.value();
}

void RescaleBar(Axis a, ScrollBarModel& bar, float r, std::int64_t axisTimesZoom) {
  // Lowering the maximum may pull the value down; that moves nothing.
  bar.setMaximum(mFuncs::FixToLong(static_cast<float>(bar.maximum()) * r));
  const std::int64_t newOrigin = a.axisPoint - axisTimesZoom;
  const std::int32_t max = bar.maximum();
  const std::int32_t v = bar.value();
  std::int64_t last = 0;
  if (v == 0) {
    // Scaling 0 would give 0 at every zoom, so the position comes from the axis point, as in
    // PlaceBar's last case.
    last = std::max<std::int64_t>(0, max - Share(a.axisPoint, a.areaLast, max));
  } else {
    last = mFuncs::FixToLong(static_cast<float>(v) * r);
  }
  if (newOrigin < last && max > a.areaLast) last = newOrigin;
  // Stored before setValue, so that a valueChanged handler calling ScrollUpdate finds no
  // difference and leaves the axis alone.
  a.lastScroll = static_cast<std::int32_t>(Limited(last, bar));
  bar.setValue(a.lastScroll);
}

bool ScrollUpdate(Axis a, const ScrollBarModel& bar) {
  const std::int32_t v = bar.value();
  if (v == a.lastScroll) return false;
  // A scroll from 50 to 60 moves axis and image by -10. A last value of 0 gives no shift; the new
  // value is only recorded.
  const std::int32_t d = a.lastScroll != 0 ? v - a.lastScroll : 0;
  if (bar.maximum() > 0) {
    a.axisPoint = Saturate32(std::int64_t{a.axisPoint} - d);
    a.imageOrigin = Saturate32(std::int64_t{a.imageOrigin} - d);
  }
  a.lastScroll = v;
  return true;
}

}  // namespace

void intScr(ViewFields& fields, ScrollBarModel& scrlH, ScrollBarModel& scrlV, const PixelGrid& grid,
            const ViewerInputs& inputs) {
  const std::int64_t z = ZoomFactor(ZoomPercent(inputs.zoomText));
  if (z == 0) return;
  const std::int64_t u1 = grid.GridWidth() - 1;
  const std::int64_t u2 = grid.GridHeight() - 1;
  const std::int64_t ax = AxisValue(inputs.axisXText);
  const std::int64_t ay = AxisValue(inputs.axisYText);

  fields.LeftExtent = Saturate32(ax * z);
  fields.RightExtent = Saturate32((u1 - ax) * z);
  fields.TopExtent = Saturate32(ay * z);
  fields.BottomExtent = Saturate32((u2 - ay) * z);
  fields.ImageOriginX = Saturate32(fields.AxisPointX - ax * z);
  fields.ImageOriginY = Saturate32(fields.AxisPointY - ay * z);

  PlaceBar(Horizontal(fields), scrlH, fields.LeftExtent, fields.RightExtent, u1 * z);
  PlaceBar(Vertical(fields), scrlV, fields.TopExtent, fields.BottomExtent, u2 * z);
}

void ZoomRescale(ViewFields& fields, ScrollBarModel& scrlH, ScrollBarModel& scrlV,
                 std::int32_t sliderPercent, const ViewerInputs& inputs) {
  const std::int64_t z = ZoomFactor(ZoomPercent(inputs.zoomText));
  if (z == 0) return;
  const float r = static_cast<float>(sliderPercent) / static_cast<float>(fields.LastZoom);
  const std::int64_t ax = AxisValue(inputs.axisXText);
  const std::int64_t ay = AxisValue(inputs.axisYText);

  RescaleBar(Horizontal(fields), scrlH, r, ax * z);
  RescaleBar(Vertical(fields), scrlV, r, ay * z);
  fields.ImageOriginX = Saturate32(fields.AxisPointX - ax * z);
  fields.ImageOriginY = Saturate32(fields.AxisPointY - ay * z);
}

std::int32_t SnappedZoom(std::int32_t sliderPosition) {
  // Whole hundreds, ties going to the even one: 250 gives 200, 350 gives 400.
  return mFuncs::FixToLong(mFuncs::RoundHalfEven(sliderPosition / 100.0) * 100.0);
}

void ZoomUpdate(ViewFields& fields, ScrollBarModel& scrlH, ScrollBarModel& scrlV,
                std::int32_t sliderPercent, const ViewerInputs& inputs) {
  // The axis must be reset first, since ZoomRescale derives the bar positions and the origin from
  // it.
  if (sliderPercent == 100) {
    fields.AxisPointX = kDefaultAxisPointX;
    fields.AxisPointY = kDefaultAxisPointY;
  }
  ZoomRescale(fields, scrlH, scrlV, sliderPercent, inputs);
  // Stored only now, as ZoomRescale divides by the previous zoom.
  fields.LastZoom = sliderPercent;
}

std::optional<std::int32_t> AcceptedZoomBox(std::string_view zoomText) {
  const std::optional<std::int32_t> n = mFuncs::ParseWholeNumber(zoomText);
  if (!n || *n < 100 || *n > 400) return std::nullopt;
  // Ties go to the even ten: 125 gives 120, 135 gives 140. Both limits are tens, so the result
  // stays within 100..400.
  return mFuncs::FixToLong(mFuncs::RoundHalfEven(*n / 10.0) * 10.0);
}

bool ScrollUpdateH(ViewFields& fields, const ScrollBarModel& scrlH) {
  return ScrollUpdate(Horizontal(fields), scrlH);
}

bool ScrollUpdateV(ViewFields& fields, const ScrollBarModel& scrlV) {
  return ScrollUpdate(Vertical(fields), scrlV);
}

}  // namespace tessaly::viewer
