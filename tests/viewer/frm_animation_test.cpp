// The Animation window over the main window and the viewer, offscreen: the actions listed, play
// and steps, each frame placed, flipped and blended, its boxes, a missing sprite named, a double
// click selecting the frame's row, an axis edit reaching the next frame drawn, and the onion
// skin in the animation and in the viewer.
#include "viewer/frm_animation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "mainwin/sprite_list_view.h"
#include "platform/file_io.h"
#include "support/main_window_fixture.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/window_controls.h"
#include "viewer/drawing_area.h"
#include "viewer/frm_pcx.h"

namespace tessaly {
namespace {

using testing::Control;

constexpr viewer::ScreenColor kRed = 0x0000C8, kGreen = 0x00C800, kBlue = 0xC80000;

// Sprite 0,0: 2 x 2, axis (1, 1), indices 1 2 / 0 3 (red, green, transparent, blue); sprite 0,1:
// one red pixel, axis (0, 0). Each with its own palette.
testing::SffDescription Character() {
  testing::PcxImage a;
  a.width = a.height = 2;
  a.pixels = {1, 2, 0, 3};
  a.palette[3] = 200;   // 1: red
  a.palette[7] = 200;   // 2: green
  a.palette[11] = 200;  // 3: blue
  testing::PcxImage b = a;
  b.width = b.height = 1;
  b.pixels = {1};
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(0, 0, a, 0), testing::ImageSprite(0, 1, b, 0)};
  sff.sprites[0].axis_x = sff.sprites[0].axis_y = 1;
  return sff;
}

// The fixed point is (108, 152). Frame 0 puts sprite 0,0 at columns 97..98, rows 141..142;
// frame 1 mirrors it at half strength to columns 117..118; frame 2 shows sprite 0,1 at (108,
// 122) with a hit box; frame 3 names a sprite the archive lacks.
constexpr std::string_view kAir =
    "[Begin Action 0]\n"
    "Clsn2Default: 1\n"
    " Clsn2[0] = -30, -60, 30, -40\n"
    "0,0, -10,-10, 4\n"
    "0,0, 10,-10, 3, H, A1\n"
    "Clsn1: 1\n"
    " Clsn1[0] = 0, -20, 5, -15\n"
    "0,1, 0,-30, 2\n"
    "9,9, 0,0, 1\n"
    "[Begin Action 5]\n"
    "Loopstart\n"
    "0,1, 0,0, -1, , , 2, 2\n";

class AnimationWindowTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    const std::string sff = folder_ / "hero.sff";
    testing::WriteSff(sff, Character());
    ASSERT_FALSE(platform::WriteWholeFile(folder_ / "hero.air", kAir));
    Open(sff);
    window_->ShowAnimation();
  }

  frmAnimation& Animation() { return window_->Animation(); }
  viewer::ScreenColor At(int x, int y) { return program_.animation.Surface.At(x, y); }
};

TEST_F(AnimationWindowTest, TheActionsAreListedAndTheFirstIsShown) {
  QListWidget& actions = Control<QListWidget>(Animation(), "lstActions");
  ASSERT_EQ(actions.count(), 2);
  EXPECT_EQ(actions.item(0)->text(), "0: 4 frames, 10 ticks");
  EXPECT_EQ(actions.item(1)->text(), "5: 1 frames, held for ever, loops from frame 0");
  EXPECT_EQ(Control<QListWidget>(Animation(), "lstFrames").count(), 4);
  EXPECT_EQ(Control<QLabel>(Animation(), "lblFrame").text(), "Frame 0 of 4   sprite 0,0   4 ticks");
  EXPECT_EQ(At(97, 141), kRed);
  EXPECT_EQ(At(98, 141), kGreen);
  EXPECT_EQ(At(97, 142), viewer::kBlack);  // index 0 is transparent
  EXPECT_EQ(At(98, 142), kBlue);
  EXPECT_EQ(At(78, 100), viewer::kHurtBoxColor);
  Control<QCheckBox>(Animation(), "chkBoxes").setChecked(false);
  EXPECT_EQ(At(78, 100), viewer::kBlack);

  actions.setCurrentRow(1);
  EXPECT_EQ(Control<QLabel>(Animation(), "lblFrame").text(),
            "Frame 0 of 1   sprite 0,1   -1 ticks");
  EXPECT_NE(Control<QLabel>(Animation(), "lblNote")
                .text()
                .indexOf(QString::fromUtf8("補間、拡大率、角度は反映せず")),
            -1);
}

TEST_F(AnimationWindowTest, StepsAndTicksDrawEachFrameFlippedAndBlendedAsItAsks) {
  Control<QPushButton>(Animation(), "cmdNext").click();
  EXPECT_EQ(Control<QLabel>(Animation(), "lblFrame").text(), "Frame 1 of 4   sprite 0,0   3 ticks");
  EXPECT_EQ(At(117, 141), 0x006400u);  // green at half, mirrored to the left column
  EXPECT_EQ(At(118, 141), 0x000064u);
  EXPECT_EQ(At(97, 141), viewer::kBlack);

  // At 200 % the offset and the sprite double around the fixed point.
  Control<QLineEdit>(window_->Viewer(), "txtZoom").setText("200");
  Animation().Redraw();
  EXPECT_EQ(At(108 + 2 * 9, 152 - 2 * 11), 0x006400u);
  EXPECT_EQ(At(108 + 2 * 9 + 1, 152 - 2 * 11 + 1), 0x006400u);
  Control<QLineEdit>(window_->Viewer(), "txtZoom").setText("100");

  for (int t = 0; t < 3; ++t) Animation().Tick();
  EXPECT_EQ(Control<QLabel>(Animation(), "lblFrame").text(), "Frame 2 of 4   sprite 0,1   2 ticks");
  EXPECT_EQ(At(108, 122), kRed);
  EXPECT_EQ(At(110, 132), viewer::kHitBoxColor);
  Animation().Tick();
  Animation().Tick();
  EXPECT_EQ(Control<QLabel>(Animation(), "lblFrame").text(), "Frame 3 of 4   sprite 9,9   1 ticks");
  EXPECT_NE(Control<QLabel>(Animation(), "lblNote").text().indexOf("the archive has no sprite 9,9"),
            -1);
  Animation().Tick();
  EXPECT_EQ(Control<QLabel>(Animation(), "lblFrame").text(), "Frame 0 of 4   sprite 0,0   4 ticks");
  Control<QPushButton>(Animation(), "cmdBack").click();
  EXPECT_EQ(Control<QLabel>(Animation(), "lblFrame").text(), "Frame 3 of 4   sprite 9,9   1 ticks");

  // Play runs on the timer; the window's Pause stops it.
  Control<QPushButton>(Animation(), "cmdPlay").click();
  EXPECT_TRUE(Control<QTimer>(Animation(), "timer").isActive());
  EXPECT_EQ(Control<QPushButton>(Animation(), "cmdPlay").text(), "Pause");
  Control<QPushButton>(Animation(), "cmdPlay").click();
  EXPECT_FALSE(Control<QTimer>(Animation(), "timer").isActive());
}

TEST_F(AnimationWindowTest, ADoubleClickSelectsTheRowAndAnAxisEditReachesTheNextFrame) {
  QListWidget& frames = Control<QListWidget>(Animation(), "lstFrames");
  // A double click comes after the press of its first click.
  auto doubleClick = [&](int frame) {
    const QPoint at = frames.visualItemRect(frames.item(frame)).center();
    QTest::mouseClick(frames.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(frames.viewport(), Qt::LeftButton, {}, at);
  };
  doubleClick(2);
  EXPECT_EQ(Control<SpriteListView>(*window_, "lstFiles").SelectedRow(), 1);
  EXPECT_EQ(window_->ShownItem(), 2);
  doubleClick(0);
  EXPECT_EQ(Control<SpriteListView>(*window_, "lstFiles").SelectedRow(), 0);

  Animation().Step(-1);
  Animation().Step(1);  // frame 0 again
  Control<QLineEdit>(window_->Viewer(), "txtX").setText("3");
  EXPECT_EQ(At(95, 141), kRed);  // the axis moved two to the right: the sprite two to the left
  EXPECT_EQ(At(96, 141), kGreen);
}

TEST_F(AnimationWindowTest, TheOnionSkinDrawsTheFrameBeforeAtAThird) {
  Control<QCheckBox>(Animation(), "chkOnion").setChecked(true);
  Animation().Step(1);
  EXPECT_EQ(At(97, 141), 200u * 85 / 256);  // frame 0's red under frame 1
  EXPECT_EQ(At(117, 141), 0x006400u);

  // In the viewer, the row shown before under the one shown now.
  frmPCX& viewer = window_->Viewer();
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(1);
  program_.viewer.onionSkin = true;
  viewer.ViewPCX();
  EXPECT_EQ(program_.viewer.Surface.At(108, 151), (200u * 85 / 256) << 8);
  program_.viewer.onionSkin = false;
  viewer.ViewPCX();
  EXPECT_EQ(program_.viewer.Surface.At(108, 151), viewer::kBlack);
}

TEST_F(AnimationWindowTest, AnotherAnimationFileOrOneThatCannotBeRead) {
  ASSERT_FALSE(platform::WriteWholeFile(folder_ / "other.air",
                                        std::string_view("walk\n[Begin Action 3]\n0,1,0,0,5\n")));
  prompts_.ChooseFile(Q(folder_ / "other.air"));
  Control<QPushButton>(Animation(), "cmdOpen").click();
  ASSERT_EQ(Control<QListWidget>(Animation(), "lstActions").count(), 1);
  EXPECT_EQ(Control<QListWidget>(Animation(), "lstActions").item(0)->text(),
            "3: 1 frames, 5 ticks");
  EXPECT_NE(Control<QLabel>(Animation(), "lblNote")
                .text()
                .indexOf(QString::fromUtf8("読み飛ばした行の数：1")),
            -1);
  EXPECT_TRUE(Animation().windowTitle().endsWith("other.air"));

  prompts_.ChooseFile(Q(folder_.Path()));  // a folder: refused, the actions listed stay
  prompts_.Answer(MessageAnswer::Ok);
  Control<QPushButton>(Animation(), "cmdOpen").click();
  ASSERT_FALSE(prompts_.messages.empty());
  EXPECT_TRUE(prompts_.messages.back().text.startsWith(
      QString::fromUtf8("アニメーションファイルを読み込めませんでした。")));
  EXPECT_EQ(Control<QListWidget>(Animation(), "lstActions").count(), 1);
}

}  // namespace
}  // namespace tessaly
