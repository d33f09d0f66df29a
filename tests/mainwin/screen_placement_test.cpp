#include "mainwin/screen_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly {
namespace {

// A 1024 x 768 screen with a panel of 32 pixels along its bottom, and frames as a window
// manager's borders make them: a main window of 482 x 254, with buttons along its left side and
// its bottom only, as far as this rule is concerned, and a viewer of 346 x 262.
const QRect kAvailable(0, 0, 1024, 736);

const QSize kMain(482, 254);
const QSize kViewer(346, 262);
const std::vector<QRect> kButtons{QRect(8, 8, 90, 18), QRect(8, 190, 206, 18),
                                  QRect(8, 214, 206, 18)};

TEST(ScreenPlacement, TheViewerGoesRightThenLeftThenBelowThenAboveMovingTheMainWindowForRoom) {
  struct Case {
    const char* what;
    QRect available;
    QPoint main;
    PairPlacement placed;
  };
  const Case cases[] = {
      {"room on the right", kAvailable, {0, 0}, {{0, 0}, {482, 0}}},
      {"room on the left only", kAvailable, {542, 0}, {{542, 0}, {196, 0}}},
      {"centred: moved left", kAvailable, {271, 257}, {{196, 257}, {678, 257}}},
      {"too low: moved up", kAvailable, {0, 600}, {{0, 474}, {482, 474}}},
      {"a panel on the left", QRect(64, 0, 960, 736), {400, 0}, {{196, 0}, {678, 0}}},
      {"too narrow: below", QRect(0, 0, 800, 600), {159, 173}, {{159, 84}, {159, 338}}},
      {"too narrow, low: above", QRect(0, 0, 800, 600), {159, 346}, {{159, 346}, {159, 84}}},
  };
  for (const Case& c : cases) {
    const PairPlacement placed =
        PlacedTogether(QRect(c.main, kMain), kViewer, c.available, kButtons);
    EXPECT_EQ(placed.main, c.placed.main) << c.what;
    EXPECT_EQ(placed.viewer, c.placed.viewer) << c.what;
  }
}

TEST(ScreenPlacement, WhereBothCannotFitTheViewerCoversNoButton) {
  // 700 x 480: neither side by side (828) nor one above the other (516).
  const QRect available(0, 0, 700, 480);
  const PairPlacement placed =
      PlacedTogether(QRect(QPoint(109, 113), kMain), kViewer, available, kButtons);
  EXPECT_EQ(placed.main, QPoint(109, 113));
  const QRect viewer(placed.viewer, kViewer);
  EXPECT_TRUE(available.contains(viewer));
  for (const QRect& button : kButtons) {
    EXPECT_FALSE(viewer.intersects(button.translated(placed.main)));
  }
  // As near the main window's right side as that allows: against the screen's right edge.
  EXPECT_EQ(viewer.right(), available.right());
  // With a button in every place it could go, the least of them is covered.
  const std::vector<QRect> everywhere{QRect(0, 0, 482, 254)};
  const PairPlacement covering =
      PlacedTogether(QRect(QPoint(109, 113), kMain), kViewer, available, everywhere);
  // 237 x 149 of it, at the place of that cover nearest the main window's right side.
  EXPECT_EQ(covering.main, QPoint(109, 113));
  EXPECT_EQ(covering.viewer, QPoint(354, 218));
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
