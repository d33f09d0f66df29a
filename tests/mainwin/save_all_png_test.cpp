// Save All PNG, from Save All PCX's context menu: the same work folder dialog, progress, Cancel
// and end as Save All PCX, with PNG files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <set>
#include <string>

#include "archive/image_file.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "mainwin/sprite_list_view.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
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

class SaveAllPngTest : public testing::MainWindowFixture {
 protected:
  // Chooses Save All PNG in Save All PCX's context menu, the work folder dialog answered with
  // out, and returns the menu entry's text.
  QString SaveAllPngInto(const std::string& out) {
    std::filesystem::create_directory(out);
    AnswerFolderDialog(out, true);
    QPushButton& button = Control<QPushButton>(*window_, "cmdPCX");
    emit button.customContextMenuRequested(button.rect().center());
    QMenu& menu = Control<QMenu>(*window_, "exportMenu");
    EXPECT_TRUE(menu.isVisible());
    QAction* entry = menu.actions().value(0);
    menu.hide();
    entry->trigger();
    return entry->text();
  }
};

TEST_F(SaveAllPngTest, TheContextMenuWritesAPngFileForEachName) {
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(6, 5, 1), 0),
                 testing::ImageSprite(0, 1, testing::MixedImage(5, 4, 2), 1),
                 testing::ImageSprite(9000, 0, testing::MixedImage(8, 6, 4, 2), 0),
                 testing::LinkedSprite(0, 2, 1)};
  testing::WriteSff(folder_ / "hero.sff", sff);
  Open(folder_ / "hero.sff");
  prompts_.Answer(MessageAnswer::Ok);
  const std::string out = folder_ / "out/";
  EXPECT_EQ(SaveAllPngInto(out), "全PNG出力");
  EXPECT_EQ(LastMessage(), "全PNGが出力されました。");
  EXPECT_EQ(program_.WorkFolder, out);
  EXPECT_EQ(testing::FileNamesIn(out),
            (std::set<std::string>{"hero_00000_00000.png", "hero_00000_00001.png",
                                   "hero_09000_00000.png"}));
}

// A row whose image is a file of your own (Change PCX) gets its PNG file, of that file's picture
// and named after it, and the end says that all were written; a file of your own in the work
// folder under the name of a PNG file keeps its bytes, and the rows that would have written over
// it are named with the reason.
TEST_F(SaveAllPngTest, ARowOfAFileOfYourOwnGetsItsFileButNoneIsWrittenOverYours) {
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(6, 5, 1), 0),
                 testing::ImageSprite(0, 1, testing::MixedImage(5, 4, 2), 0),
                 testing::LinkedSprite(0, 2, 1)};
  testing::WriteSff(folder_ / "hero.sff", sff);
  Open(folder_ / "hero.sff");
  auto changePcx = [&](const std::string& item, const std::string& path) {
    int row = 0;
    while (program_.rows.Text(row, Column::ItemNo) != item) ++row;
    Control<SpriteListView>(*window_, "lstFiles").SelectRow(row);
    prompts_.ChooseFile(Q(path));
    Control<QPushButton>(window_->Viewer(), "cmdChangePCX").click();
    ASSERT_EQ(program_.rows.Text(row, Column::PcxPath) + program_.rows.Text(row, Column::PcxName),
              path);
  };
  const std::string mine = folder_ / "mine.pcx";
  ASSERT_FALSE(platform::WriteWholeFile(mine, testing::EncodePcx(testing::MixedImage(3, 2, 7))));
  changePcx("0", mine);
  prompts_.Answer(MessageAnswer::Ok);
  const std::string out = folder_ / "out/";
  SaveAllPngInto(out);
  EXPECT_EQ(LastMessage(), "全PNGが出力されました。");
  EXPECT_EQ(testing::FileNamesIn(out), (std::set<std::string>{"mine.png", "hero_00000_00001.png"}));
  SpritePicture picture;
  ASSERT_FALSE(ReadImageFile(out + "mine.png", picture));
  EXPECT_EQ(picture.width, 3);

  // The PNG file of sprite 0,1, edited and taken back from the work folder; its link names it too.
  const std::string edited = out + "hero_00000_00001.png";
  const std::vector<std::uint16_t> samples{1, 2, 3, 255, 4, 5, 6, 255};
  const std::vector<std::uint8_t> bytes =
      testing::PngFileOf({testing::PngColor::Rgba}, 2, 1, samples);
  ASSERT_FALSE(platform::WriteWholeFile(edited, bytes));
  prompts_.Answer(MessageAnswer::Ok);  // its colours are not the shared palette's
  changePcx("1", edited);
  prompts_.Answer(MessageAnswer::Ok);
  SaveAllPngInto(out);
  EXPECT_EQ(testing::ReadBytes(edited), bytes);
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Warning);
  EXPECT_EQ(LastMessage(), QStringLiteral("次の画像はPNGファイルに出力しませんでした：\n"
                                          "hero_00000_00001.png: its PNG file would replace ") +
                               Q(edited) +
                               ", an image file of your own that a sprite takes its picture from");
}

// Cancel in the progress dialog stops it after whole files, and says how many. One thread writes
// a file between two yields, so that the Cancel always comes before the last.
TEST_F(SaveAllPngTest, CancelStopsItAfterWholeFiles) {
  testing::SffDescription many;
  for (int i = 0; i < 3000; ++i) {
    many.sprites.push_back(
        testing::ImageSprite(i / 100, i % 100, testing::MixedImage(4, 3, i % 200), i == 0 ? 0 : 1));
  }
  testing::WriteSff(folder_ / "many.sff", many);
  Open(folder_ / "many.sff");
  window_->SetProgressShownAfter(std::chrono::milliseconds(0));
  window_->SetExportWriters(1);
  QString label;
  QTimer::singleShot(0, window_.get(), [&] {
    QTimer::singleShot(0, window_.get(), [&] {
      auto* dialog = window_->findChild<QProgressDialog*>();
      ASSERT_NE(dialog, nullptr);
      label = dialog->labelText();
      dialog->findChild<QPushButton*>()->click();
    });
  });
  prompts_.Answer(MessageAnswer::Ok);
  const std::string out = folder_ / "save/";
  SaveAllPngInto(out);
  EXPECT_TRUE(label.startsWith("PNGファイルを出力しています。出力したファイル数： "))
      << label.toStdString();
  const std::size_t written = testing::FileNamesIn(out).size();
  EXPECT_LT(written, 3000u);
  EXPECT_EQ(LastMessage(),
            QStringLiteral("PNGファイルの出力を中止しました。\n出力したファイル数： ") +
                QString::number(written));
}

// A version-2 archive: pictures of colours of their own are written too; the RLE5 sprite is
// named at the end.
TEST_F(SaveAllPngTest, AVersion2ArchiveNamesOnlyItsRle5Sprite) {
  testing::WriteSff2(folder_ / "jen.sff", testing::Sff2Character());
  Open(folder_ / "jen.sff");
  prompts_.Answer(MessageAnswer::Ok);
  const std::string out = folder_ / "out/";
  SaveAllPngInto(out);
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Warning);
  EXPECT_TRUE(LastMessage().startsWith("次の画像はPNGファイルに出力しませんでした：\n"))
      << LastMessage().toStdString();
  EXPECT_TRUE(LastMessage().endsWith(": RLE5 is not supported")) << LastMessage().toStdString();
  EXPECT_EQ(testing::FileNamesIn(out).size(), 7u);
  EXPECT_EQ(testing::FileNamesIn(out).count("jen_00006_00000.png"), 1u);  // colours of its own
}

}  // namespace
}  // namespace tessaly
