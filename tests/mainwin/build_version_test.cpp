// Build SFF of either version: Build SFF writes the opened archive's version, its context menu
// either one; version 2 is written straight into the work folder, after the same questions.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <set>

#include "archive/sff_loader.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "platform/file_io.h"
#include "support/main_window_fixture.h"
#include "support/pcx_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/window_controls.h"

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
