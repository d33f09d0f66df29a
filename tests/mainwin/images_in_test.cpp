// Image files into the main window's rows: Change PCX with a PNG file, whose picture the viewer
// shows and the export and the parameter file use, and Add images of the sprite list's menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "archive/image_file.h"
#include "archive/pcx_encoder.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "mainwin/frm_main.h"
#include "mainwin/frm_path.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "mainwin/sprite_list_model.h"
#include "mainwin/sprite_list_view.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
#include "support/main_window_fixture.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/window_controls.h"
#include "viewer/frm_pcx.h"

namespace tessaly {
namespace {

using testing::Control;
using testing::ImageSprite;
using testing::MixedImage;

class ImagesInTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A portrait, the sprite that carries the shared palette (RampPalette), a shared-palette
    // sprite and a link to it.
    testing::SffDescription sff;
    sff.sprites = {ImageSprite(9000, 0, MixedImage(4, 4, 3, 1), 0),
                   ImageSprite(0, 0, MixedImage(6, 5, 1), 0),
                   ImageSprite(0, 1, MixedImage(7, 3, 2), 1), testing::LinkedSprite(0, 2, 2)};
    testing::WriteSff(folder_ / "hero.sff", sff);
    Open(folder_ / "hero.sff");
  }

  int RowOf(const char* group, const char* item) {
    for (int row = 0; row < program_.rows.RowCount(); ++row) {
      if (program_.rows.Text(row, Column::GroupNo) == group &&
          program_.rows.Text(row, Column::ItemNo) == item) {
        return row;
      }
    }
    return -1;
  }
  // An RGBA PNG file of width x 1 pixels: n >= 0 the ramp's colour n, -1 transparent, -2 a
  // colour the ramp lacks.
  std::string Png(const std::string& name, const std::vector<int>& colors) {
    std::vector<std::uint16_t> samples;
    for (const int n : colors) {
      const auto v = static_cast<std::uint16_t>(std::max(n, 0));
      if (n == -2) {
        samples.insert(samples.end(), {1, 1, 1, 255});
      } else {
        samples.insert(samples.end(), {v, std::uint16_t(255 - v), std::uint16_t(v / 2),
                                       std::uint16_t(n == -1 ? 0 : 255)});
      }
    }
    const std::string path = folder_ / name;
    EXPECT_FALSE(platform::WriteWholeFile(
        path, testing::PngFileOf({testing::PngColor::Rgba}, static_cast<int>(colors.size()), 1,
                                 samples)));
    return path;
  }
};

TEST_F(ImagesInTest, ChangePcxTakesAPngFileThatTheViewerShowsAndTheBuildFilesUse) {
  const int row = RowOf("0", "1");
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(row);
  prompts_.ChooseFile(Q(Png("new.png", {-1, 7, 9, 7, 200})));
  Control<QPushButton>(window_->Viewer(), "cmdChangePCX").click();
  EXPECT_EQ(program_.rows.Text(row, Column::PcxName), "new.png");
  EXPECT_EQ(program_.rows.Text(row, Column::PcxPath), folder_.Path());
  EXPECT_EQ(program_.rows.Text(row, Column::PalType), "1");  // its colours are the ramp's
  EXPECT_EQ(program_.viewer.Grid.GridWidth(), 5);
  EXPECT_EQ(program_.viewer.Grid.GridHeight(), 1);
  ASSERT_EQ(program_.viewer.ColorCells.size(), 20u);  // drawn in its own colours
  EXPECT_EQ(program_.viewer.ColorCells[4], 7);

  // Save All PCX writes it as a PCX file beside the others, in the shared palette's indices.
  const std::string work = folder_ / "work/";
  std::filesystem::create_directory(work);
  QTimer::singleShot(0, window_.get(), [&] {
    Control<QLineEdit>(window_->PathDialog(), "txtPath").setText(Q(work));
    Control<QPushButton>(window_->PathDialog(), "cmdOK").click();
  });
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  SpritePicture converted;
  ASSERT_FALSE(ReadImageFile(work + "new.png.pcx", converted));
  EXPECT_EQ(converted.cells, (std::vector<std::uint8_t>{0, 7, 9, 7, 200}));

  // Make Text names that file, and the link still names the sprite's exported one.
  prompts_.ChooseFile(Q(work + "hero_SFF.txt"));
  prompts_.Answer(MessageAnswer::Ok);
  window_->MakeText();
  std::vector<std::uint8_t> text;
  ASSERT_FALSE(platform::ReadWholeFile(work + "hero_SFF.txt", text, platform::kMiB));
  const std::string lines(text.begin(), text.end());
  EXPECT_NE(lines.find("\r\nnew.png.pcx\r\n0\r\n1\r\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\r\nhero_00000_00001.pcx\r\n0\r\n2\r\n"), std::string::npos) << lines;

  // Colours outside the shared palette: the row gets its own, and the user is told.
  prompts_.ChooseFile(Q(Png("other.png", {7, -2})));
  prompts_.Answer(MessageAnswer::Ok);
  Control<QPushButton>(window_->Viewer(), "cmdChangePCX").click();
  EXPECT_EQ(program_.rows.Text(row, Column::PalType), "0");
  EXPECT_FALSE(Control<QCheckBox>(window_->Viewer(), "chkPallet").isChecked());
  EXPECT_TRUE(LastMessage().endsWith("\n0, 1")) << LastMessage().toStdString();

  // Refused: named with its reason, the row keeps its file.
  ASSERT_FALSE(platform::WriteWholeFile(folder_ / "cut.png", std::string("\x89PNG\r\n")));
  prompts_.ChooseFile(Q(folder_ / "cut.png"));
  prompts_.Answer(MessageAnswer::Ok);
  Control<QPushButton>(window_->Viewer(), "cmdChangePCX").click();
  EXPECT_TRUE(LastMessage().contains("cut.png: the file is neither a PNG nor a PCX image"))
      << LastMessage().toStdString();
  EXPECT_EQ(program_.rows.Text(row, Column::PcxName), "other.png");
}

TEST_F(ImagesInTest, APngFileDroppedOnTheViewerIsChangePcxWithIt) {
  const int row = RowOf("0", "1");
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(row);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Q(Png("dropped.png", {7, 8})))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window_->Viewer(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window_->Viewer(), &drop);
  EXPECT_EQ(program_.rows.Text(row, Column::PcxName), "dropped.png");
  EXPECT_EQ(program_.viewer.Grid.GridWidth(), 2);
}

TEST_F(ImagesInTest, AddImagesAddsRowsAndReplacesNamedOnesAfterOneQuestion) {
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(RowOf("0", "1"));
  const int count = program_.rows.RowCount();
  const QString images = Control<QLabel>(*window_, "lblImage").text();
  prompts_.ChooseFiles({Q(Png("hero_00000_00001.png", {3})), Q(Png("new_00007_00003.png", {4})),
                        Q(Png("sketch.png", {-2})), Q(folder_ / "cut.png")});
  ASSERT_FALSE(platform::WriteWholeFile(folder_ / "cut.png", std::string("\x89PNG\r\n")));
  prompts_.Answer(MessageAnswer::Yes);  // replace hero_00000_00001.png's sprite
  prompts_.Answer(MessageAnswer::Ok);   // cut.png refused
  Control<QMenu>(*window_, "listMenu").actions().at(0)->trigger();

  ASSERT_EQ(prompts_.messages.size(), 2u);
  const QString asked = prompts_.messages[prompts_.messages.size() - 2].text;
  EXPECT_TRUE(asked.endsWith("\nhero_00000_00001.png")) << asked.toStdString();
  EXPECT_TRUE(LastMessage().contains("cut.png: the file is neither a PNG nor a PCX image"))
      << LastMessage().toStdString();
  EXPECT_EQ(program_.rows.RowCount(), count + 2);
  EXPECT_EQ(Control<QLabel>(*window_, "lblImage").text().toInt(), images.toInt() + 2);
  EXPECT_EQ(program_.rows.Text(RowOf("0", "1"), Column::PcxName), "hero_00000_00001.png");
  const int added = RowOf("7", "3");
  ASSERT_GE(added, 0);
  EXPECT_EQ(program_.rows.Text(added, Column::PalType), "1");
  EXPECT_EQ(program_.rows.Text(added, Column::AxisX), "0");
  // Named otherwise: the selected row's group and its next free item, here after the link's 2.
  const int sketch = RowOf("0", "3");
  ASSERT_GE(sketch, 0);
  EXPECT_EQ(program_.rows.Text(sketch, Column::PcxName), "sketch.png");
  EXPECT_EQ(program_.rows.Text(sketch, Column::PalType), "0");
  // Sorted as the list's key sorts: shared-palette sprites first, by group and item.
  EXPECT_LT(RowOf("0", "2"), added);
  EXPECT_GT(sketch, added);
}

// Sprite 0,1's file of Save All PCX, edited in the work folder and made its image by Change PCX:
// Save All PCX and Build as version 2 into that folder keep the file as it is, and the link to
// 0,1, whose exported file it is as well, takes it as 0,1 does (Make Text names it alike for both,
// so that the archive maker links them).
TEST_F(ImagesInTest, NoExportWritesOverAnEditedFileOfTheWorkFolderAndTheLinkTakesItToo) {
  const std::string work = folder_ / "work/";
  std::filesystem::create_directory(work);
  auto saveAllPcx = [&] {
    AnswerFolderDialog(work, true);
    prompts_.Answer(MessageAnswer::Ok);
    window_->SaveAllPcxCommand();
    EXPECT_EQ(LastMessage(), "全PCXが出力されました。");
  };
  saveAllPcx();
  const std::string edited = work + "hero_00000_00001.pcx";
  SpritePicture picture;
  ASSERT_FALSE(ReadImageFile(edited, picture));
  std::reverse(picture.cells.begin(), picture.cells.end());
  std::vector<std::uint8_t> bytes;
  ASSERT_FALSE(
      EncodePcxImage(picture.width, picture.height, picture.cells, picture.palette, bytes));
  ASSERT_FALSE(platform::WriteWholeFile(edited, bytes));
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(RowOf("0", "1"));
  prompts_.ChooseFile(Q(edited));
  Control<QPushButton>(window_->Viewer(), "cmdChangePCX").click();
  ASSERT_EQ(program_.rows.Text(RowOf("0", "1"), Column::PcxPath), work);

  saveAllPcx();
  EXPECT_EQ(testing::ReadBytes(edited), bytes);
  prompts_.ChooseFile(Q(work + "hero_SFF.txt"));
  prompts_.Answer(MessageAnswer::Ok);
  window_->MakeText();
  const std::string text = testing::ReadText(work + "hero_SFF.txt");
  for (const char* item : {"1", "2"}) {
    EXPECT_NE(text.find("\r\nhero_00000_00001.pcx\r\n0\r\n" + std::string(item) + "\r\n"),
              std::string::npos)
        << text;
  }

  prompts_.Answer(MessageAnswer::Ok);  // the announcement
  AnswerFolderDialog(work, true);
  prompts_.Answer(MessageAnswer::Ok);  // how it ended
  Control<QMenu>(*window_, "buildMenu").actions()[1]->trigger();
  EXPECT_EQ(testing::ReadBytes(edited), bytes);
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(
      mdlMain::LoadSff(work + "hero.sff", "hero.sff", archive, rows, [] { return true; }).outcome,
      mdlMain::LoadOutcome::Loaded);
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (rows.Text(row, Column::GroupNo) != "0" || rows.Text(row, Column::ItemNo) == "0") continue;
    SpritePicture built;
    ASSERT_FALSE(PictureOfRow(archive, rows, row, built));
    EXPECT_EQ(built.cells, picture.cells) << rows.Text(row, Column::ItemNo);
  }
}

// Sprite 0,0's exported file made the image of 0,1, another sprite: Save All PCX writes every
// other file and names that one with the reason, and Build as version 2 keeps 0,0's own picture.
TEST_F(ImagesInTest, AnExportedFileMadeAnotherSpritesImageIsNotWrittenOverAndNamed) {
  const std::string work = folder_ / "work/";
  std::filesystem::create_directory(work);
  AnswerFolderDialog(work, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  const std::string taken = work + "hero_00000_00000.pcx";
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(taken);
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(RowOf("0", "1"));
  prompts_.ChooseFile(Q(taken));
  Control<QPushButton>(window_->Viewer(), "cmdChangePCX").click();

  AnswerFolderDialog(work, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Warning);
  EXPECT_EQ(LastMessage(), QStringLiteral("PCXファイルの出力に失敗しました。\n") + Q(taken) +
                               ": its PCX file would replace " + Q(taken) +
                               ", an image file of your own that a sprite takes its picture from");
  EXPECT_EQ(testing::ReadBytes(taken), bytes);

  prompts_.Answer(MessageAnswer::Ok);  // the announcement
  AnswerFolderDialog(work, true);
  prompts_.Answer(MessageAnswer::Ok);  // how it ended
  Control<QMenu>(*window_, "buildMenu").actions()[1]->trigger();
  SffArchive built;
  SpriteList rows;
  ASSERT_EQ(
      mdlMain::LoadSff(work + "hero.sff", "hero.sff", built, rows, [] { return true; }).outcome,
      mdlMain::LoadOutcome::Loaded);
  for (const char* item : {"0", "1"}) {
    int row = 0;
    while (rows.Text(row, Column::GroupNo) != "0" || rows.Text(row, Column::ItemNo) != item) ++row;
    SpritePicture picture, file;
    ASSERT_FALSE(PictureOfRow(built, rows, row, picture));
    ASSERT_FALSE(ReadImageFile(taken, file));
    EXPECT_EQ(picture.cells, file.cells) << item;
  }
}

}  // namespace
}  // namespace tessaly
