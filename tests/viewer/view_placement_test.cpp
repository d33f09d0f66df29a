#include "viewer/view_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "viewer/scroll_bar_model.h"
#include "viewer/viewer_state.h"

namespace tessaly::viewer {
namespace {

TEST(ScrollBarModel, LimitsAndNotifiesOnlyRealChanges) {
  ScrollBarModel bar;
  int changes = 0;
  bar.valueChanged = [&] { ++changes; };
  bar.setValue(5);  // maximum 0: stays 0
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(changes, 0);

  bar.setMaximum(100000);
  EXPECT_EQ(bar.maximum(), 32767);
  bar.setValue(40);
  bar.setValue(40);
  EXPECT_EQ(changes, 1);
  bar.setValue(-3);
  EXPECT_EQ(bar.value(), 0);
  bar.setValue(40);
  EXPECT_EQ(changes, 3);

  bar.setMaximum(30);  // below the value: pulled down, and that is no reported change
  EXPECT_EQ(bar.value(), 30);
  EXPECT_EQ(changes, 3);
  bar.setMaximum(-7);
  EXPECT_EQ(bar.maximum(), 0);
  EXPECT_EQ(bar.value(), 0);
  bar.setMaximum(50);  // raising it leaves the value
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(changes, 3);
}

// A viewer showing a grid of the given size, counting redraws.
struct Placed {
  ViewerInputs inputs;
  ViewerState state{[this] {
    ++reads;
    return inputs;
  }};
  int reads = 0;

  Placed(int width, int height, int ax, int ay, const char* zoom) {
    inputs.axisXText = std::to_string(ax);
    inputs.axisYText = std::to_string(ay);
    inputs.zoomText = zoom;
    state.Load();
    state.Grid = PixelGrid(width, height);
    state.intScr();
  }
  const ViewFields& f() const { return state.Fields; }
};

TEST(IntScr, ImageThatFitsAtHundredPercent) {
  Placed p(60, 80, 30, 79, "100");
  EXPECT_EQ(p.f().LeftExtent, 30);
  EXPECT_EQ(p.f().RightExtent, 29);
  EXPECT_EQ(p.f().TopExtent, 79);
  EXPECT_EQ(p.f().BottomExtent, 0);
  EXPECT_EQ(p.f().ImageOriginX, 78);
  EXPECT_EQ(p.f().ImageOriginY, 73);
  EXPECT_EQ(p.state.ScrollH.maximum(), 59);
  EXPECT_EQ(p.state.ScrollH.value(), 30);  // 59 - trunc(108 / 217 * 59)
  EXPECT_EQ(p.f().LastScrollH, 30);
  EXPECT_EQ(p.state.ScrollV.maximum(), 79);
  EXPECT_EQ(p.state.ScrollV.value(), 15);  // 79 - trunc(152 / 185 * 79)
  EXPECT_EQ(p.f().LastScrollV, 15);
  EXPECT_EQ(p.f().AxisPointX, 108);  // its own settings never move the view
  EXPECT_EQ(p.f().AxisPointY, 152);
}

TEST(IntScr, ImageThatReachesPastTheEdgesAtFourHundredPercent) {
  Placed p(60, 80, 30, 79, "400");
  EXPECT_EQ(p.state.ScrollH.maximum(), 236);
  EXPECT_EQ(p.state.ScrollH.value(), 224);  // 236 - (120 - 108)
  EXPECT_EQ(p.f().LastScrollH, 224);
  EXPECT_EQ(p.state.ScrollV.maximum(), 316);
  EXPECT_EQ(p.state.ScrollV.value(), 152);  // 316 - (316 - 152)
  EXPECT_EQ(p.f().ImageOriginX, -12);
  EXPECT_EQ(p.f().AxisPointX, 108);

  // A second placement keeps the remembered values where the image does not fit.
  p.state.ScrollH.setValue(200);
  p.state.intScr();
  EXPECT_EQ(p.state.ScrollH.value(), 200);
}

TEST(IntScr, ComputedValuesOutsideTheRangeAreLimited) {
  // Axis far above a 9-row image: 8 - (108 - 33) is below 0.
  Placed p(10, 9, 0, -100, "100");
  EXPECT_EQ(p.state.ScrollV.maximum(), 8);
  EXPECT_EQ(p.state.ScrollV.value(), 0);
  EXPECT_EQ(p.f().LastScrollV, 0);
  EXPECT_EQ(p.f().AxisPointY, 152);
}

TEST(IntScr, OneByOneGridNeverScrolls) {
  Placed p(1, 1, 0, 0, "300");
  EXPECT_EQ(p.state.ScrollH.maximum(), 0);
  EXPECT_EQ(p.state.ScrollV.maximum(), 0);
  p.state.ScrollH.setValue(5);
  p.state.ScrollV.setValue(5);
  EXPECT_EQ(p.f().AxisPointX, 108);
  EXPECT_EQ(p.f().AxisPointY, 152);
  EXPECT_EQ(p.f().ImageOriginX, 108);
}

TEST(IntScr, ZoomFactorZeroChangesNothing) {
  Placed p(60, 80, 30, 79, "100");
  const ViewFields before = p.f();
  p.inputs.zoomText = "40";
  p.state.Grid = PixelGrid(5, 5);
  p.state.intScr();
  p.state.ZoomRescale(200);
  EXPECT_EQ(p.f().ImageOriginX, before.ImageOriginX);
  EXPECT_EQ(p.f().LeftExtent, before.LeftExtent);
  EXPECT_EQ(p.state.ScrollH.maximum(), 59);
  EXPECT_EQ(p.state.ScrollH.value(), 30);
}

TEST(ScrollUpdate, ShiftsByTheDifferenceExceptAfterZero) {
  Placed p(60, 80, 30, 79, "100");  // horizontal value and remembered value 30
  const int redrawsBefore = p.reads;
  p.state.ScrollH.setValue(0);  // shifts right by 30
  EXPECT_EQ(p.f().AxisPointX, 138);
  EXPECT_EQ(p.f().ImageOriginX, 108);
  p.state.ScrollH.setValue(5);  // recorded, no shift: the remembered value was 0
  EXPECT_EQ(p.f().LastScrollH, 5);
  EXPECT_EQ(p.f().AxisPointX, 138);
  p.state.ScrollH.setValue(15);  // thumb right: picture left
  EXPECT_EQ(p.f().AxisPointX, 128);
  EXPECT_EQ(p.f().ImageOriginX, 98);
  EXPECT_EQ(p.reads - redrawsBefore, 3);  // each handled change redraws

  p.state.ScrollV.setValue(20);  // thumb down: picture up
  EXPECT_EQ(p.f().AxisPointY, 147);
  EXPECT_EQ(p.f().ImageOriginY, 68);
}

TEST(ZoomRescale, ScalesRangesAndRememberedValues) {
  Placed p(60, 80, 30, 79, "100");
  p.inputs.zoomText = "200";
  p.state.ZoomRescale(200);
  EXPECT_EQ(p.state.ScrollH.maximum(), 118);
  EXPECT_EQ(p.f().LastScrollH, 60);
  EXPECT_EQ(p.state.ScrollH.value(), 60);
  EXPECT_EQ(p.state.ScrollV.maximum(), 158);
  EXPECT_EQ(p.f().LastScrollV, 30);
  EXPECT_EQ(p.f().ImageOriginX, 48);
  EXPECT_EQ(p.f().ImageOriginY, -6);
  EXPECT_EQ(p.f().AxisPointX, 108);  // the rescale's own settings move nothing
}

TEST(ZoomRescale, RememberedValuePastTheNewOriginTakesIt) {
  // 100 to 400: the scaled values 120 and 60 lie past the new origins -12 and -164, and the
  // maxima pass the drawing area, so both take the origin, limited to 0.
  Placed p(60, 80, 30, 79, "100");
  p.inputs.zoomText = "400";
  p.state.ZoomRescale(400);
  EXPECT_EQ(p.state.ScrollH.maximum(), 236);
  EXPECT_EQ(p.f().LastScrollH, 0);
  EXPECT_EQ(p.state.ScrollH.value(), 0);
  EXPECT_EQ(p.state.ScrollV.maximum(), 316);
  EXPECT_EQ(p.f().LastScrollV, 0);
  EXPECT_EQ(p.f().AxisPointX, 108);
  EXPECT_EQ(p.f().ImageOriginX, -12);

  // An origin right of the scaled value leaves it: 300 % to 400 %, 49 * 4 / 3 in single precision.
  Placed q(80, 10, -20, 0, "300");
  q.state.Fields.LastZoom = 300;
  ASSERT_EQ(q.state.ScrollH.maximum(), 237);
  ASSERT_EQ(q.state.ScrollH.value(), 49);  // 237 - (297 - 109)
  q.inputs.zoomText = "400";
  q.state.ZoomRescale(400);
  EXPECT_EQ(q.state.ScrollH.maximum(), 316);
  EXPECT_EQ(q.f().LastScrollH, 65);
  EXPECT_EQ(q.f().ImageOriginX, 188);

  // A new maximum of exactly the drawing area's last pixel (434 halved, 200 % to 100 %) does not
  // pass it: the scaled value stays although the origin lies left of it.
  Placed e(218, 10, 200, 0, "200");
  e.state.Fields.LastZoom = 200;
  ASSERT_EQ(e.state.ScrollH.maximum(), 434);
  ASSERT_EQ(e.state.ScrollH.value(), 142);
  e.inputs.zoomText = "100";
  e.state.ZoomRescale(100);
  EXPECT_EQ(e.state.ScrollH.maximum(), 217);
  EXPECT_EQ(e.f().ImageOriginX, -92);
  EXPECT_EQ(e.f().LastScrollH, 71);  // 142 halved; the origin would give 0
}

TEST(ZoomRescale, FromValueZeroPlacesByTheAxisPoint) {
  Placed p(60, 80, 30, 79, "100");
  p.state.ScrollH.setValue(0);  // shifts the axis point to 138
  p.inputs.zoomText = "200";
  p.state.ZoomRescale(200);
  EXPECT_EQ(p.f().LastScrollH, 118 - static_cast<int>(138.0 / 217 * 118));
}

TEST(ZoomSlider, SnapsToWholeHundredsHalvesToEven) {
  const std::pair<int, int> cases[] = {{100, 100}, {149, 100}, {150, 200}, {151, 200}, {249, 200},
                                       {250, 200}, {251, 300}, {349, 300}, {350, 400}, {400, 400}};
  for (const auto& [position, snapped] : cases) {
    EXPECT_EQ(SnappedZoom(position), snapped) << position;
  }
}

// A viewer as the window drives it: images shown one after another, the zoom slider, the
// horizontal bar moved by the user. Index 1 of the grid is drawn in a colour of its own.
struct Driven {
  static constexpr ScreenColor kSprite = 0x123456;
  ViewerInputs inputs;
  ViewerState state{[this] { return inputs; }};
  int width = 1;
  int height = 1;

  Driven() {
    state.Load();
    state.Colors[1] = kSprite;
  }
  void Show(int w, int h, int ax, int ay) {
    width = w;
    height = h;
    PixelGrid grid(w, h);
    std::fill(grid.Cells().begin(), grid.Cells().end(), std::uint8_t{1});
    state.Grid = std::move(grid);
    inputs.axisXText = std::to_string(ax);
    inputs.axisYText = std::to_string(ay);
    state.intScr();
    state.ViewPCX();
  }
  void Zoom(int percent) {
    inputs.zoomText = std::to_string(percent);
    state.ZoomUpdate(percent);
  }
  // A drag to the right end: the first step off 0 moves nothing, the rest by the difference.
  void ScrollToTheRightEnd() {
    state.ScrollH.setValue(state.ScrollH.value() + 1);
    state.ScrollH.setValue(state.ScrollH.maximum());
  }
  // Every image pixel in the drawing area, away from the marker, shows the sprite; how many.
  int SpritePixelsDrawn() const {
    const int z = std::stoi(inputs.zoomText) / 100;
    const ViewFields& f = state.Fields;
    int drawn = 0;
    for (int y = std::max(0, f.ImageOriginY);
         y <= std::min(kDrawingAreaLastY, f.ImageOriginY + height * z - 1); ++y) {
      for (int x = std::max(0, f.ImageOriginX);
           x <= std::min(kDrawingAreaLastX, f.ImageOriginX + width * z - 1); ++x) {
        if (std::abs(x - f.AxisPointX) <= 3 && std::abs(y - f.AxisPointY) <= 3) continue;
        EXPECT_EQ(state.Surface.At(x, y), kSprite) << x << "," << y;
        ++drawn;
      }
    }
    return drawn;
  }
};

TEST(ViewPlacement, LoweredRangesLeaveTheViewWhereItWas) {
  struct Case {
    const char* what;
    void (*steps)(Driven&);
    int axisX, axisY, originX, originY;
  };
  const Case cases[] = {
      // 257 pulled down to 5 used to move the axis point to 360, out of sight.
      {"a wide sprite, then a small one",
       [](Driven& d) {
         d.Show(300, 20, 150, 10);
         d.Show(6, 5, 2, 4);
       },
       108, 152, 106, 148},
      // 109 pulled down to 39 used to move the marker to x = 178 for good.
      {"a portrait with axis (0, 0), then a smaller sprite",
       [](Driven& d) {
         d.Show(120, 140, 0, 0);
         d.Show(40, 60, 0, 0);
       },
       108, 152, 108, 152},
      // 236 pulled down to 59 used to give the axis point (285, 152).
      {"400 %, the right end, then 100 %",
       [](Driven& d) {
         d.Show(60, 80, 30, 79);
         d.Zoom(400);
         d.ScrollToTheRightEnd();
         d.Zoom(100);
       },
       108, 152, 78, 73},
      // Away from 100 % the axis point stays where the scrolling put it: 108 - (20 - 12).
      {"400 %, the right end, then 300 %",
       [](Driven& d) {
         d.Show(6, 5, 2, 4);
         d.Zoom(400);
         d.ScrollToTheRightEnd();
         d.Zoom(300);
       },
       100, 152, 94, 140},
  };
  for (const Case& c : cases) {
    Driven d;
    c.steps(d);
    EXPECT_EQ(d.state.Fields.AxisPointX, c.axisX) << c.what;
    EXPECT_EQ(d.state.Fields.AxisPointY, c.axisY) << c.what;
    EXPECT_EQ(d.state.Fields.ImageOriginX, c.originX) << c.what;
    EXPECT_EQ(d.state.Fields.ImageOriginY, c.originY) << c.what;
    EXPECT_EQ(d.state.Fields.LastScrollH, d.state.ScrollH.value()) << c.what;
    EXPECT_EQ(d.state.Fields.LastScrollV, d.state.ScrollV.value()) << c.what;
    EXPECT_EQ(d.state.Fields.LastZoom, std::stoi(d.inputs.zoomText)) << c.what;
    EXPECT_GT(d.SpritePixelsDrawn(), 0) << c.what;
  }
}

TEST(ZoomBox, AcceptsHundredToFourHundredToTheNearestTen) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {{"250", 250},
                                                                       {"155", 160},
                                                                       {"145", 140},
                                                                       {"100.5", 100},
                                                                       {"400.5", 400},
                                                                       {" 1e2 ", 100},
                                                                       {"99.5", 100},
                                                                       {"401", std::nullopt},
                                                                       {"50", std::nullopt},
                                                                       {"-5", std::nullopt},
                                                                       {"4000000", std::nullopt},
                                                                       {"1e300", std::nullopt},
                                                                       {"abc", std::nullopt},
                                                                       {"", std::nullopt}};
  for (const auto& [text, accepted] : cases) EXPECT_EQ(AcceptedZoomBox(text), accepted) << text;
}

}  // namespace
}  // namespace tessaly::viewer
