// Where the main window, the viewer and the Animation window go when they are shown, on screens of
// the sizes users have: the windows themselves, on the offscreen platform with a screen of each
// size (window_placement_probe).
#include <gtest/gtest.h>

#include <QRect>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly {
namespace {

// A rectangle that no printed line fills stays null, and a null QRect neither intersects another
// nor is contained in one, so the contains checks are what catch a missing window.
struct Frames {
  QRect screen;
  QRect main;
  QRect viewer;
  QRect animation;
  std::vector<QRect> buttons;
};

// The frames the probe printed on a screen of width x height.
Frames FramesOnScreen(int width, int height) {
  testing::TempFolder folder;
  const std::string config = folder / "screen.json";
  // The stream is a temporary: the file is flushed and closed at the end of this statement, before
  // the probe starts and reads it.
  std::ofstream(config) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": )" << width
                        << R"(, "height": )" << height
                        << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  const std::string output = folder / "frames.txt";
  // EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a value; after a
  // failed run the parsing below still goes on.
  EXPECT_EQ(
      testing::RunTool({testing::BuiltProgram("window_placement_probe")}, folder.Path(), {}, output,
                       {"QT_QPA_PLATFORM=offscreen:configfile=" + config,
                        "ASAN_OPTIONS=detect_leaks=0", "XDG_CONFIG_HOME=" + folder.Path()}),
      0);
  Frames frames;
  std::istringstream lines(testing::ReadText(output));
  std::string what;
  int x, y, w, h;
  // Reading ends at the first line that is not a word and four integers, or at the end of the
  // output.
  while (lines >> what >> x >> y >> w >> h) {
    const QRect rect(x, y, w, h);
    if (what == "screen") frames.screen = rect;
    if (what == "main") frames.main = rect;
    if (what == "viewer") frames.viewer = rect;
    if (what == "animation") frames.animation = rect;
    if (what == "button") frames.buttons.push_back(rect);
  }
  EXPECT_FALSE(frames.buttons.empty()) << width << " x " << height;
  return frames;
}

TEST(WindowPlacement, TheViewerStandsBesideTheMainWindowWhereTheScreenHasRoomForBoth) {
  for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
    const std::string screen = std::to_string(size.width()) + " x " + std::to_string(size.height());
    const Frames frames = FramesOnScreen(size.width(), size.height());
    EXPECT_EQ(frames.screen, QRect(QPoint(0, 0), size)) << screen;
    EXPECT_TRUE(frames.screen.contains(frames.main)) << screen;
    EXPECT_TRUE(frames.screen.contains(frames.viewer)) << screen;
    EXPECT_FALSE(frames.viewer.intersects(frames.main)) << screen;
    // QRect's right() is x + width - 1: a main window 482 wide at x 0 has its right edge at 481,
    // and the viewer must start at 482, touching but not overlapping.
    EXPECT_EQ(frames.viewer.topLeft(), frames.main.topRight() + QPoint(1, 0)) << screen;
  }
  // Where there is room beside the centred main window it stays where it is.
  const Frames wide = FramesOnScreen(1920, 1080);
  // Centres are whole pixels, so halving may round; hence the allowance of 2. The narrower screen
  // is left out because a centred window may have to move there to make room.
  EXPECT_LE(std::abs(wide.main.center().x() - wide.screen.center().x()), 2);
}

TEST(WindowPlacement, TheAnimationWindowGoesBelowTheOthersCoveringNeither) {
  for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
    const std::string screen = std::to_string(size.width()) + " x " + std::to_string(size.height());
    const Frames frames = FramesOnScreen(size.width(), size.height());
    EXPECT_TRUE(frames.screen.contains(frames.animation)) << screen;
    EXPECT_FALSE(frames.animation.intersects(frames.main)) << screen;
    EXPECT_FALSE(frames.animation.intersects(frames.viewer)) << screen;
    EXPECT_FALSE(frames.viewer.intersects(frames.main)) << screen;
    // The left edges line up, whichever side the viewer is on.
    EXPECT_EQ(frames.animation.left(), frames.main.left()) << screen;
  }
}

TEST(WindowPlacement, OnAScreenTooNarrowForBothTheViewerGoesBelow) {
  const Frames frames = FramesOnScreen(800, 600);
  EXPECT_TRUE(frames.screen.contains(frames.main));
  EXPECT_TRUE(frames.screen.contains(frames.viewer));
  EXPECT_FALSE(frames.viewer.intersects(frames.main));
  // bottom() is likewise y + height - 1, so one more pixel gives the first free row.
  EXPECT_EQ(frames.viewer.topLeft(), frames.main.bottomLeft() + QPoint(0, 1));
}

}  // namespace
}  // namespace tessaly
