// Build SFF of either version: Build SFF writes the opened archive's version, its context menu
// either one; version 2 is written straight into the work folder, after the same questions.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <set>

#include "archive/image_file.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "mainwin/sprite_list_view.h"
#include "platform/file_io.h"
#include "support/main_window_fixture.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/window_controls.h"
#include "viewer/frm_pcx.h"

namespace tessaly {
namespace {

using testing::Control;

class BuildVersionTest : public testing::MainWindowFixture {
 protected:
  // The announcement answered and the work folder dialog set to answer with folder.
  void ReadyFolder(const std::string& folder) {
    prompts_.Answer(MessageAnswer::Ok);
    AnswerFolderDialog(folder, true);
  }

  // The version and image count of the archive at path.
  std::pair<int, int> Loaded(const std::string& path) {
    SffArchive archive;
    SpriteList rows;
    const mdlMain::LoadResult loaded =
        mdlMain::LoadSff(path, "hero.sff", archive, rows, [] { return true; });
    EXPECT_EQ(loaded.outcome, mdlMain::LoadOutcome::Loaded) << loaded.reason;
    return {archive.Version, archive.SffImageCount};
  }
};

// Every format, RGBA and RLE5 included: no PCX file, no batch, the new file and its count told.
TEST_F(BuildVersionTest, BuildSffWritesAVersion2ArchiveStraightIntoTheWorkFolder) {
  const std::string path = folder_ / "hero.sff";
  testing::WriteSff2(path, testing::Sff2Character());
  Open(path);
  const std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  ReadyFolder(out);
  prompts_.Answer(MessageAnswer::Ok);
  window_->BuildSff();
  EXPECT_EQ(testing::FileNamesIn(out), std::set<std::string>{"hero.sff"});
  EXPECT_EQ(Loaded(out + "hero.sff"), std::make_pair(2, 9));
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("SFF ファイルが作成されました。")))
      << LastMessage().toStdString();
  EXPECT_NE(LastMessage().indexOf(QStringLiteral("9")), -1);
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Information);
}

TEST_F(BuildVersionTest, TheContextMenuOffersEitherVersion) {
  const QList<QAction*> actions = Control<QMenu>(*window_, "buildMenu").actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("バージョン1で作成"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("バージョン2で作成"));
  EXPECT_EQ(Control<QPushButton>(*window_, "cmdBuildSFF").contextMenuPolicy(),
            Qt::CustomContextMenu);
  // A version-1 archive built as version 2.
  testing::SffDescription hero;
  hero.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(6, 5, 1), 0),
                  testing::ImageSprite(0, 1, testing::MixedImage(5, 4, 2), 1),
                  testing::LinkedSprite(0, 2, 1)};
  const std::string path = folder_ / "hero.sff";
  testing::WriteSff(path, hero);
  Open(path);
  const std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  ReadyFolder(out);
  prompts_.Answer(MessageAnswer::Ok);
  actions[1]->trigger();
  EXPECT_EQ(testing::FileNamesIn(out), std::set<std::string>{"hero.sff"});
  EXPECT_EQ(Loaded(out + "hero.sff"), std::make_pair(2, 3));
}

// A version-1 archive takes a picture of colours that no palette holds (Change PCX), as a
// version-2 archive does: the viewer shows it, Build SFF as version 1 names it with the reason
// and asks nothing, and Build as version 2 stores it as it is.
TEST_F(BuildVersionTest, AVersion1ArchiveTakesAPictureOfColoursThatVersion2StoresAsItIs) {
  testing::SffDescription hero;
  hero.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(6, 5, 1), 0),
                  testing::ImageSprite(0, 1, testing::MixedImage(5, 4, 2), 1)};
  const std::string path = folder_ / "hero.sff";
  testing::WriteSff(path, hero);
  Open(path);
  const std::string art = folder_ / "art.png";
  ASSERT_FALSE(platform::WriteWholeFile(art, testing::ColourfulPngFile(300)));
  int row = 0;
  while (program_.rows.Text(row, Column::ItemNo) != "1") ++row;
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(row);
  prompts_.Answer(MessageAnswer::Ok);  // a shared-palette sprite, it gets colours of its own
  prompts_.ChooseFile(Q(art));
  Control<QPushButton>(window_->Viewer(), "cmdChangePCX").click();
  ASSERT_EQ(program_.rows.Text(row, Column::PcxName), "art.png");
  EXPECT_EQ(program_.viewer.ColorCells.size(), 1200u);  // drawn in its own colours

  const std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  prompts_.Answer(MessageAnswer::Ok);
  window_->BuildSff();
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Critical);
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("RGB、RGBA、RLE5 の画像は")));
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("「バージョン2で作成」")));
  EXPECT_TRUE(LastMessage().endsWith(
      QStringLiteral("\nart.png: pixel (1, 0) has alpha 128: only pixels of alpha 0 (transparent) "
                     "or 255 (opaque) become palette indices")))
      << LastMessage().toStdString();
  EXPECT_TRUE(testing::FileNamesIn(out).empty());

  ReadyFolder(out);
  prompts_.Answer(MessageAnswer::Ok);
  Control<QMenu>(*window_, "buildMenu").actions()[1]->trigger();
  ASSERT_EQ(testing::FileNamesIn(out), std::set<std::string>{"hero.sff"});
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(
      mdlMain::LoadSff(out + "hero.sff", "hero.sff", archive, rows, [] { return true; }).outcome,
      mdlMain::LoadOutcome::Loaded);
  SpritePicture built, file;
  int shown = 0;
  while (rows.Text(shown, Column::ItemNo) != "1") ++shown;
  ASSERT_FALSE(PictureOfRow(archive, rows, shown, built));
  ASSERT_FALSE(ReadImageFile(art, file));
  EXPECT_TRUE(built.rgba);
  EXPECT_EQ(built.cells, file.cells);
}

// The work folder is the archive's own: asked first, No writing nothing; a row that cannot be
// stored is named and nothing is written.
TEST_F(BuildVersionTest, AsksBeforeReplacingTheOpenedArchiveAndNamesARowItCannotStore) {
  const std::string path = folder_ / "hero.sff";
  testing::WriteSff2(path, testing::Sff2Character());
  std::vector<std::uint8_t> before;
  ASSERT_FALSE(platform::ReadWholeFile(path, before, 1 << 20));
  Open(path);
  ReadyFolder(folder_.Path());
  prompts_.Answer(MessageAnswer::No);
  window_->BuildSff();
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("作成するSFFファイルは")));
  std::vector<std::uint8_t> after;
  ASSERT_FALSE(platform::ReadWholeFile(path, after, 1 << 20));
  EXPECT_EQ(after, before);

  program_.rows.SetText(2, Column::AxisX, "40000");
  const std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  ReadyFolder(out);
  prompts_.Answer(MessageAnswer::Ok);
  window_->BuildSffAs(2);
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("次の画像をSFFファイルに書き込めない")));
  EXPECT_NE(LastMessage().indexOf(QStringLiteral("X axis \"40000\"")), -1)
      << LastMessage().toStdString();
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Critical);
  EXPECT_TRUE(testing::FileNamesIn(out).empty());
}

}  // namespace
}  // namespace tessaly
