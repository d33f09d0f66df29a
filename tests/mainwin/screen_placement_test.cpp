#include "mainwin/screen_placement.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// A 1024 x 768 screen with a panel of 32 pixels along its bottom; the main window's frame is
// 482 x 254 and the viewer's 346 x 262, as with a window manager's borders.
const QRect kAvailable(0, 0, 1024, 736);
const QSize kViewer(346, 262);

TEST(ScreenPlacement, TheViewerGoesRightThenLeftThenTheLeastShiftInside) {
  struct Case {
    const char* what;
    QPoint main;
    QPoint viewer;
  };
  const Case cases[] = {
      {"room on the right", {0, 0}, {482, 0}},
      {"right side touching the edge", {196, 100}, {678, 100}},
      {"room on the left only", {542, 0}, {196, 0}},
      {"centred: neither side", {271, 257}, {678, 257}},
      {"too low for either side", {0, 600}, {482, 474}},
      {"off the screen's top left", {-600, -50}, {0, 0}},
  };
  for (const Case& c : cases) {
    const QRect main(c.main, QSize(482, 254));
    const QPoint viewer = PlacedBeside(main, kViewer, kAvailable);
    EXPECT_EQ(viewer, c.viewer) << c.what;
    EXPECT_TRUE(kAvailable.contains(QRect(viewer, kViewer))) << c.what;
  }
  // An area with a panel on its left: the left side must clear it too.
  EXPECT_EQ(PlacedBeside(QRect(QPoint(400, 0), QSize(482, 254)), kViewer, QRect(64, 0, 960, 736)),
            QPoint(678, 0));
}

TEST(ScreenPlacement, AWindowIsShiftedInsideOnlyAsFarAsNeeded) {
  EXPECT_EQ(ShiftedInside(QRect(10, 20, 100, 50), kAvailable), QPoint(10, 20));
  EXPECT_EQ(ShiftedInside(QRect(1000, 700, 100, 50), kAvailable), QPoint(924, 686));
  EXPECT_EQ(ShiftedInside(QRect(-5, -7, 100, 50), kAvailable), QPoint(0, 0));
  // Larger than the area: its top left shows.
  EXPECT_EQ(ShiftedInside(QRect(300, 300, 2000, 1000), kAvailable), QPoint(0, 0));
}

}  // namespace
}  // namespace tessaly
