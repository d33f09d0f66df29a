#include "mainwin/frm_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "archive/little_endian.h"
#include "archive/pcx_export.h"
#include "archive/sprite_list.h"
#include "mainwin/frm_about.h"
#include "mainwin/frm_path.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "mainwin/remembered_places.h"
#include "mainwin/screen_placement.h"
#include "mainwin/sprite_list_model.h"
#include "mainwin/sprite_list_view.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
#include "support/main_window_fixture.h"
#include "support/pcx_writer.h"
#include "support/scripted_prompts.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/window_controls.h"
#include "support/window_input.h"
#include "viewer/drawing_area.h"
#include "viewer/frm_animation.h"
#include "viewer/frm_pcx.h"

namespace tessaly {
namespace {

using testing::Control;
using testing::ImageSprite;
using testing::LinkedSprite;
using testing::MixedImage;
using testing::SffDescription;
using testing::SffSprite;

// Portraits with their own palette, shared-palette sprites in another order than the list's,
// one more with its own palette and a linked one.
SffDescription Hero() {
  SffDescription sff;
  sff.sprites = {ImageSprite(0, 0, MixedImage(6, 5, 1), 0),  // carries the shared palette
                 ImageSprite(0, 1, MixedImage(5, 4, 2), 1),
                 ImageSprite(9000, 1, MixedImage(4, 4, 3, 1), 0),
                 ImageSprite(9000, 0, MixedImage(8, 6, 4, 2), 0),
                 ImageSprite(200, 3, MixedImage(3, 3, 5, 3), 0),
                 LinkedSprite(0, 2, 1)};
  // Index 1 is the sprite of group 0, item 1. X and Y differ, so an exchanged pair would show when
  // the rows are compared after a rebuild.
  sff.sprites[1].axis_x = 2;
  sff.sprites[1].axis_y = 3;
  return sff;
}

class MainWindowTest : public testing::MainWindowFixture {
 protected:
  // The content is the same for each name. The name alone decides what the window shows and how
  // the PCX names begin: "other.sff" gives "other_00000_00000.pcx". Calling it again with the same
  // name writes the file again, which the tests that loop rely on.
  std::string WriteHero(const std::string& name = "hero.sff") {
    std::string path = folder_ / name;
    testing::WriteSff(path, Hero());
    return path;
  }

  // Save All PCX into a new folder, with step run inside the export's first yield; its end
  // message answered. Returns whether step ran.
  bool SaveAllPcxRunning(const std::function<void()>& step) {
    std::string out = folder_ / "busy/";
    std::filesystem::create_directory(out);
    AnswerFolderDialog(out, true);
    bool ran = false;
    // Two nested timers: the outer one is due together with the one that answers the folder
    // dialog, and the inner one is armed only then, so it waits until events are processed again,
    // which is the export's yield. A single timer would run step while the dialog is still
    // closing. The locals captured by reference outlive both, since the command returns before
    // this function does.
    QTimer::singleShot(0, window_.get(), [&] {
      QTimer::singleShot(0, window_.get(), [&] {
        step();
        ran = true;
      });
    });
    prompts_.Answer(MessageAnswer::Ok);
    window_->SaveAllPcxCommand();
    // Callers check this result, because expectations inside step would be skipped without a trace
    // if the timer did not fire during the command.
    return ran;
  }

  // Drags paths over target and drops them there, as a file manager does; true when the window
  // took the drag.
  static bool Drop(QWidget* target, const QStringList& paths) {
    // The events point to this object without owning it, so it is declared before them and
    // outlives both.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent whatever the enter event's answer was. The result speaks for the enter
    // event alone, so tests check separately that a refused drop changed nothing.
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted();
  }

  // The batch runs as it does where no terminal window can be shown.
  void NoTerminal() {
    // Kept in members instead of locals so that the changed search path and the missing display
    // last beyond this call, until the fixture is destroyed.
    path_ = std::make_unique<testing::ScopedPath>("/usr/bin:/bin");
    display_ = std::make_unique<testing::ScopedDisplay>(std::nullopt);
  }

  // Build SFF's announcement answered and its work folder dialog set to answer with a new
  // folder of that name, whose path is returned.
  std::string ReadyBuildFolder(const std::string& name) {
    // Covers the two steps that open Build SFF, the announcement and the folder dialog. The
    // message at the end is left to the caller, since it differs from test to test and is absent
    // when a terminal shows the batch. Callers that append file names to the result pass a name
    // ending in a slash.
    std::string out = folder_ / name;
    std::filesystem::create_directory(out);
    prompts_.Answer(MessageAnswer::Ok);
    AnswerFolderDialog(out, true);
    return out;
  }

  // Build SFF made ready without a terminal: the real interpreter beside an archive maker that
  // runs script, the hero opened, the announcement answered and the work folder dialog set to
  // answer with a new folder of that name.
  void ReadyBuildWithMaker(const std::string& name, const std::string& script) {
    // The name is given without a slash because it serves twice: "fail" makes "fail-tools" for the
    // programs and "fail/" for the output. Keeping them apart means the output folder starts
    // empty.
    NoTerminal();
    std::string tools = folder_ / (name + "-tools");
    std::filesystem::create_directory(tools);
    std::filesystem::create_symlink(testing::BuiltProgram("tessaly-cmd"), tools + "/tessaly-cmd");
    testing::WriteScript(tools + "/sprmaker.exe", script);
    // Must be set before Build SFF runs; the window already exists and looks for its companion
    // programs in this folder.
    program_.programFolder = tools;
    Open(WriteHero());
    ReadyBuildFolder(name + "/");
  }

  // An archive maker that says when it has started (the file started), then runs until the test
  // lets it go by removing that file (or a minute has passed): the window finds it running
  // however busy the machine is.
  static std::string HeldMaker(const std::string& started) {
    return "touch '" + started + "'\ni=0\nwhile [ -e '" + started +
           "' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\n";
  }

  QString Cell(int row, Column column) { return window_->Rows().Text(row, column); }
  int RowCount() { return program_.rows.RowCount(); }

  std::unique_ptr<testing::ScopedPath> path_;
  std::unique_ptr<testing::ScopedDisplay> display_;
};

TEST_F(MainWindowTest, StartsEmptyWithTheDefaultTexts) {
  EXPECT_EQ(window_->windowTitle(), "Tessaly");
  EXPECT_EQ(Control<QPushButton>(*window_, "cmdSffOpen").text(), "&Open SFF");
  EXPECT_EQ(Control<QPushButton>(*window_, "cmdBuildSFF").text(), "&Build SFF");
  EXPECT_EQ(Control<QCheckBox>(*window_, "chkScreen").text(), "Show &Screen");
  EXPECT_EQ(window_->Rows().headerData(6, Qt::Horizontal).toString(), "PCX Name");
  EXPECT_EQ(window_->Rows().headerData(9, Qt::Horizontal).toString(), "PcxPath");
  EXPECT_EQ(window_->size(), QSize(480, 232));
  EXPECT_TRUE(Control<ElidedLabel>(*window_, "lblSffName").text().isEmpty());
  EXPECT_FALSE(window_->Viewer().isVisible());
  EXPECT_EQ(window_->ShownItem(), 0);
}

TEST_F(MainWindowTest, EveryWindowKeepsItsSizeWithACloseButtonOnly) {
  frmAbout about(window_.get());
  const std::pair<const QWidget*, QSize> windows[] = {{window_.get(), QSize(480, 232)},
                                                      {&window_->Viewer(), QSize(344, 240)},
                                                      {&window_->PathDialog(), QSize(243, 206)},
                                                      {&about, QSize(394, 81)}};
  for (const auto& [window, size] : windows) {
    const std::string title = window->windowTitle().toStdString();
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the flags
    // below then rule out the buttons that would change its size.
    EXPECT_EQ(window->minimumSize(), size) << title;
    EXPECT_EQ(window->maximumSize(), size) << title;
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowFullscreenButtonHint))
        << title;
    EXPECT_TRUE(flags & Qt::WindowTitleHint) << title;
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << title;
  }
}

TEST_F(MainWindowTest, TheImageCountCaptionMarksItsAccessKeyLikeTheOthers) {
  program_.catalog =
      mdlGlobal::MessageCatalog(mdlGlobal::MessageFile::FromBytes("[CAPTION]\nMAIN_IMGCNT=A&&B\n"));
  window_ = std::make_unique<frmMain>(program_, prompts_);
  window_->show();
  // Drawn as "A&B", as a label of that text without access key draws it.
  auto* plain = new QLabel(QStringLiteral("A&B"), window_.get());
  plain->setFont(Control<QLabel>(*window_, "lblImgCnt").font());
  plain->resize(Control<QLabel>(*window_, "lblImgCnt").size());
  EXPECT_EQ(Control<QLabel>(*window_, "lblImgCnt").grab().toImage(), plain->grab().toImage());
}

TEST_F(MainWindowTest, CommandsThatNeedRowsDoNothingOnAnEmptyList) {
  window_->SaveAllPcxCommand();
  window_->MakeText();
  window_->BuildSff();
  window_->Delete();
  window_->Initialize();
  window_->SelectList();
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_TRUE(prompts_.file_requests.empty());
  EXPECT_EQ(window_->ShownItem(), 0);
}

TEST_F(MainWindowTest, OpenListsTheSortedRowsAndShowsTheFirst) {
  Open(WriteHero());
  ASSERT_EQ(prompts_.file_requests.size(), 1u);
  const FileDialogSettings& open = prompts_.file_requests[0].settings;
  EXPECT_EQ(open.file_name, "USER.sff");
  EXPECT_EQ(open.title, "Select Sff File");
  EXPECT_EQ(open.filter, "Sff Files (*.sff)|*.sff|");

  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero.sff");
  EXPECT_EQ(Control<QLabel>(*window_, "lblImage").text(), "6");
  ASSERT_EQ(RowCount(), 6);
  EXPECT_EQ(Cell(0, Column::SortNo), "01");
  EXPECT_EQ(Cell(0, Column::GroupNo), "9000");
  EXPECT_EQ(Cell(0, Column::ItemNo), "0");
  EXPECT_EQ(Cell(1, Column::ItemNo), "1");
  EXPECT_EQ(Cell(2, Column::PcxName), "hero_00000_00000.pcx");
  EXPECT_EQ(window_->ShownItem(), 1);
  EXPECT_EQ(Control<SpriteListView>(*window_, "lstFiles").SelectedRow(), 0);
  EXPECT_EQ(Control<QLineEdit>(window_->Viewer(), "txtGroup").text(), "9000");
  EXPECT_EQ(program_.viewer.Grid.GridWidth(), 8);
}

TEST_F(MainWindowTest, OpenWithAFileListedAsksFirst) {
  Open(WriteHero());
  std::string other = WriteHero("other.sff");

  prompts_.Answer(MessageAnswer::No);
  window_->OpenSff();
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Warning);
  EXPECT_EQ(prompts_.messages.back().default_answer, MessageAnswer::No);
  EXPECT_EQ(LastMessage(), "この操作により、表示中のSFF情報は破棄されます。\n続行しますか？");

  prompts_.Answer(MessageAnswer::Yes);
  prompts_.ChooseFile(std::nullopt);
  window_->OpenSff();
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero.sff");
  EXPECT_EQ(RowCount(), 6);

  prompts_.Answer(MessageAnswer::Yes);
  Open(other);
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "other.sff");
  EXPECT_EQ(Cell(2, Column::PcxName), "other_00000_00000.pcx");
}

TEST_F(MainWindowTest, PaletteModeQuestion) {
  SffDescription sff = Hero();
  sff.palette_mode = 0;
  std::string path = folder_ / "mode.sff";
  testing::WriteSff(path, sff);

  prompts_.Answer(MessageAnswer::No);
  Open(path);
  const MessageRequest& question = prompts_.messages.back();
  EXPECT_EQ(question.icon, MessageIcon::Critical);
  EXPECT_EQ(question.buttons, MessageButtons::YesNo);
  EXPECT_EQ(question.default_answer, MessageAnswer::No);
  EXPECT_EQ(question.text,
            "このSFFファイルは共有パレットモードではありません。\n"
            "このSFFを正しくデコードすることは出来ません。\n\n"
            "デコード結果から、正しくSFFを再構築出来る保証はありません。\n"
            "処理を続行しますか？");
  EXPECT_EQ(RowCount(), 0);
  EXPECT_TRUE(Control<ElidedLabel>(*window_, "lblSffName").text().isEmpty());
  EXPECT_TRUE(Control<QLabel>(*window_, "lblImage").text().isEmpty());

  prompts_.Answer(MessageAnswer::Yes);
  Open(path);
  EXPECT_EQ(RowCount(), 6);
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "mode.sff");
}

TEST_F(MainWindowTest, ADamagedFileIsNamedAndThePreviousFileStaysListed) {
  Open(WriteHero());
  window_->Rows().SetText(2, Column::GroupNo, "77");  // an edit that must survive
  std::vector<std::uint8_t> bytes = testing::BuildSff(Hero());
  bytes.resize(1000);  // the chain now leads outside the file
  std::string damaged = folder_ / "damaged.sff";
  ASSERT_FALSE(platform::WriteWholeFile(damaged, bytes));

  prompts_.Answer(MessageAnswer::Yes);  // discard the listed file?
  prompts_.Answer(MessageAnswer::Ok);   // the damage
  Open(damaged);
  EXPECT_TRUE(LastMessage().startsWith("SFFファイルを読み込めないか、ファイルが壊れています。\n"));
  EXPECT_TRUE(LastMessage().contains(Q(damaged)));
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero.sff");
  EXPECT_EQ(Control<QLabel>(*window_, "lblImage").text(), "6");
  EXPECT_EQ(RowCount(), 6);
  EXPECT_EQ(Cell(2, Column::GroupNo), "77");
}

TEST_F(MainWindowTest, TheCommandLineOpensTheFileItNames) {
  window_->OpenCommandLine({QStringLiteral("tessaly")});
  EXPECT_EQ(RowCount(), 0);
  window_->OpenCommandLine({QStringLiteral("tessaly"), Q(WriteHero())});
  EXPECT_TRUE(prompts_.file_requests.empty());  // no dialog
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero.sff");
  EXPECT_EQ(Control<QLabel>(*window_, "lblImage").text(), "6");
  EXPECT_EQ(window_->ShownItem(), 1);

  // A damaged file gives its message and, with nothing listed before, an empty list.
  Program fresh_program;
  fresh_program.codePage = platform::CodePage::Utf8();
  frmMain fresh(fresh_program, prompts_);
  prompts_.Answer(MessageAnswer::Ok);
  fresh.OpenCommandLine({QStringLiteral("tessaly"), Q(folder_ / "missing.sff")});
  EXPECT_TRUE(LastMessage().startsWith("SFFファイルを読み込めないか、ファイルが壊れています。\n"));
  EXPECT_EQ(fresh_program.rows.RowCount(), 0);
}

TEST_F(MainWindowTest, DroppedFilesActAsTheCommandsAfterTheirDialogs) {
  std::string hero = WriteHero("hero.SFF");
  std::string other = WriteHero("other.sff");
  EXPECT_FALSE(Drop(window_.get(), {Q(hero), Q(other)}));  // two files
  EXPECT_FALSE(Drop(window_.get(), {Q(folder_ / "sprite.pcx")}));
  EXPECT_EQ(RowCount(), 0);
  EXPECT_TRUE(Drop(window_.get(), {Q(hero)}));
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero.SFF");
  EXPECT_EQ(RowCount(), 6);

  // With rows listed the discard question comes first.
  prompts_.Answer(MessageAnswer::No);
  EXPECT_TRUE(Drop(window_.get(), {Q(other)}));
  EXPECT_EQ(LastMessage(), "この操作により、表示中のSFF情報は破棄されます。\n続行しますか？");
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero.SFF");
  prompts_.Answer(MessageAnswer::Yes);
  Drop(window_.get(), {Q(other)});
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "other.sff");
  EXPECT_TRUE(prompts_.file_requests.empty());

  // A PCX file on the viewer replaces the selected row's image; anything else is ignored.
  std::string pcx = folder_ / "sprite.pcx";
  ASSERT_FALSE(platform::WriteWholeFile(pcx, testing::EncodePcx(testing::MixedImage(10, 3, 9))));
  frmPCX& viewer = window_->Viewer();
  EXPECT_FALSE(Drop(&viewer, {Q(hero)}));
  EXPECT_TRUE(Drop(&viewer, {Q(pcx)}));
  EXPECT_EQ(Cell(0, Column::PcxPath), Q(folder_.Path()));
  EXPECT_EQ(Cell(0, Column::PcxName), "sprite.pcx");
  EXPECT_EQ(program_.viewer.Grid.GridWidth(), 10);
  EXPECT_TRUE(prompts_.file_requests.empty());
}

TEST_F(MainWindowTest, DropsAreRefusedWhileAnExportRuns) {
  Open(WriteHero());
  std::string other = WriteHero("other.sff");
  std::string pcx = folder_ / "sprite.pcx";
  ASSERT_FALSE(platform::WriteWholeFile(pcx, testing::EncodePcx(testing::MixedImage(10, 3, 9))));
  EXPECT_TRUE(SaveAllPcxRunning([&] {
    EXPECT_FALSE(Drop(window_.get(), {Q(other)}));
    EXPECT_FALSE(Drop(&window_->Viewer(), {Q(pcx)}));
  }));
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero.sff");
  EXPECT_TRUE(Cell(0, Column::PcxPath).isEmpty());
  EXPECT_EQ(prompts_.messages.size(), 1u);  // only the end of the export
}

TEST_F(MainWindowTest, ClicksThatChooseNoOtherRowLeaveTheSelectionAndTheViewer) {
  Open(WriteHero());
  window_->show();
  SpriteListView* list = &Control<SpriteListView>(*window_, "lstFiles");
  QWidget* area = list->viewport();
  auto centre = [&](int row) { return list->visualRect(window_->Rows().index(row, 1)).center(); };
  const QPoint empty(area->width() / 2, area->height() - 4);
  ASSERT_FALSE(list->indexAt(empty).isValid());
  const std::pair<const char*, std::function<void()>> gestures[] = {
      {"click on the empty area", [&] { QTest::mouseClick(area, Qt::LeftButton, {}, empty); }},
      {"double-click there", [&] { QTest::mouseDClick(area, Qt::LeftButton, {}, empty); }},
      {"drag there",
       [&] {
         QTest::mousePress(area, Qt::LeftButton, {}, empty);
         QTest::mouseMove(area, empty + QPoint(3, 0));
         QTest::mouseRelease(area, Qt::LeftButton, {}, empty + QPoint(3, 0));
       }},
      {"Ctrl-click on the selected row",
       [&] { QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, centre(2)); }},
      {"right-click on another row",  // not a Click, and the list stays with the viewer
       [&] { QTest::mouseClick(area, Qt::RightButton, {}, centre(4)); }},
  };
  for (const auto& [gesture, run] : gestures) {
    QTest::mouseClick(area, Qt::LeftButton, {}, centre(2));
    ASSERT_EQ(window_->ShownItem(), 3);
    run();
    EXPECT_EQ(list->SelectedRow(), 2) << gesture;
    EXPECT_EQ(window_->ShownItem(), 3) << gesture;
  }
  // A Ctrl-click on another row chooses it.
  QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, centre(1));
  EXPECT_EQ(list->SelectedRow(), 1);
  EXPECT_EQ(window_->ShownItem(), 2);
}

TEST_F(MainWindowTest, ColumnsKeepTheirDesignWidthsRoundedToPixels) {
  Open(WriteHero());
  window_->show();
  const int widths[kColumnCount] = {0, 60, 60, 53, 0, 47, 167, 0, 0, 0};
  for (int c = 0; c < kColumnCount; ++c) {
    EXPECT_EQ(Control<SpriteListView>(*window_, "lstFiles").isColumnHidden(c), widths[c] == 0) << c;
    if (widths[c] != 0) {
      EXPECT_EQ(Control<SpriteListView>(*window_, "lstFiles").columnWidth(c), widths[c]) << c;
    }
  }
}

TEST_F(MainWindowTest, EnterAndSpacePressTheFocusedButtonInBothWindows) {
  Open(WriteHero());
  ASSERT_TRUE(testing::ShowActive(window_.get()));
  std::size_t asked = 0;
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    Control<QPushButton>(*window_, "cmdEnd").setFocus();
    prompts_.Answer(MessageAnswer::No);
    testing::PressKey(key);
    EXPECT_EQ(prompts_.messages.size(), ++asked) << key;
    EXPECT_EQ(LastMessage(), "終了しますか？");
  }

  Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
  frmPCX& viewer = window_->Viewer();
  ASSERT_TRUE(testing::ShowActive(&viewer));
  int y = Control<QLineEdit>(viewer, "txtY").text().toInt();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    Control<QPushButton>(viewer, "cmdAxisUp").setFocus();
    testing::PressKey(key);
    EXPECT_EQ(Control<QLineEdit>(viewer, "txtY").text().toInt(), ++y) << key;
  }
}

TEST_F(MainWindowTest, DeleteAsksAndShowsTheFollowingRow) {
  Open(WriteHero());
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(2);
  QString following = Cell(3, Column::PcxName);

  prompts_.Answer(MessageAnswer::No);
  window_->Delete();
  EXPECT_EQ(RowCount(), 6);
  EXPECT_EQ(prompts_.messages.back().default_answer, MessageAnswer::No);
  EXPECT_EQ(LastMessage(), "選択中の画像を削除しますか？");

  prompts_.Answer(MessageAnswer::Yes);
  window_->Delete();
  EXPECT_EQ(Control<QLabel>(*window_, "lblImage").text(), "5");
  EXPECT_EQ(RowCount(), 5);
  EXPECT_EQ(window_->ShownItem(), 3);
  EXPECT_EQ(Cell(2, Column::PcxName), following);

  // The last row: the new last row is shown.
  Control<SpriteListView>(*window_, "lstFiles").SelectRow(4);
  prompts_.Answer(MessageAnswer::Yes);
  window_->Delete();
  EXPECT_EQ(window_->ShownItem(), 4);
  EXPECT_EQ(Control<SpriteListView>(*window_, "lstFiles").SelectedRow(), 3);
}

TEST_F(MainWindowTest, DeletingTheOnlyRowClearsTheViewer) {
  SffDescription sff;
  sff.sprites = {ImageSprite(1, 1, MixedImage(4, 4, 9, 1), 0)};
  std::string path = folder_ / "one.sff";
  testing::WriteSff(path, sff);
  Open(path);
  prompts_.Answer(MessageAnswer::Yes);
  window_->Delete();
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(Control<QLabel>(*window_, "lblImage").text(), "0");
  EXPECT_EQ(Control<QLineEdit>(window_->Viewer(), "txtGroup").text(), "0");
  EXPECT_EQ(program_.viewer.Grid.GridWidth(), 1);
}

TEST_F(MainWindowTest, SaveAllPcxWritesTheSpritesIntoTheChosenFolder) {
  Open(WriteHero());
  std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);

  // First the dialog is cancelled. No answer is queued, so the command must end without a message,
  // and the work folder must stay unset although a path was typed.
  AnswerFolderDialog(out, false);
  window_->SaveAllPcxCommand();
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_TRUE(program_.WorkFolder.empty());

  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  EXPECT_EQ(LastMessage(), "全PCXが出力されました。");
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Information);
  EXPECT_EQ(program_.WorkFolder, out);
  // A name is made of the archive's base name and the two numbers padded to five digits: group
  // 9000, item 0 gives hero_09000_00000.pcx.
  EXPECT_TRUE(std::filesystem::exists(out + "hero_09000_00000.pcx"));
  // The linked sprite shares its picture with another one, so the test is content with either of
  // the two names.
  EXPECT_TRUE(std::filesystem::exists(out + "hero_00000_00002.pcx") ||
              std::filesystem::exists(out + "hero_00000_00001.pcx"));
}

// An export that lasts shows a progress dialog with the count written; its Cancel stops the
// export after the files being written, which stay whole, and Build SFF then runs no batch.
// Written on one thread, a file between two yields: however busy the machine, the Cancel comes
// before the last file (writers on threads of their own could finish them all before the first
// yield; their stop is the export's own test).
TEST_F(MainWindowTest, CancelInTheProgressDialogStopsTheExportAfterWholeFiles) {
  SffDescription many;
  for (int i = 0; i < 3000; ++i) {
    many.sprites.push_back(
        ImageSprite(i / 100, i % 100, MixedImage(4, 3, i % 200), i == 0 ? 0 : 1));
  }
  testing::WriteSff(folder_ / "many.sff", many);
  Open(folder_ / "many.sff");
  window_->SetProgressShownAfter(std::chrono::milliseconds(0));
  window_->SetExportWriters(1);
  for (bool build : {false, true}) {
    SCOPED_TRACE(build ? "Build SFF" : "Save All PCX");
    const std::string out = folder_ / (build ? "build/" : "save/");
    std::filesystem::create_directory(out);
    if (build) prompts_.Answer(MessageAnswer::Ok);  // the announcement
    AnswerFolderDialog(out, true);
    QString label;
    QTimer::singleShot(0, window_.get(), [&] {
      QTimer::singleShot(0, window_.get(), [&] {
        auto* dialog = window_->findChild<QProgressDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        label = dialog->labelText();
        dialog->findChild<QPushButton*>()->click();
      });
    });
    prompts_.Answer(MessageAnswer::Ok);
    build ? window_->BuildSff() : window_->SaveAllPcxCommand();
    EXPECT_TRUE(label.startsWith("PCXファイルを出力しています。出力したファイル数： "))
        << label.toStdString();
    EXPECT_TRUE(label.endsWith(" / 3000")) << label.toStdString();
    EXPECT_EQ(window_->findChild<QProgressDialog*>(), nullptr);

    std::vector<std::uint8_t> expected;
    int written = 0;
    for (int row = 0; row < RowCount(); ++row) {
      const std::string path = out + program_.rows.Text(row, Column::PcxName);
      if (!std::filesystem::exists(path)) continue;
      ++written;
      std::vector<std::uint8_t> bytes;
      ASSERT_FALSE(platform::ReadWholeFile(path, bytes, platform::kMiB));
      ASSERT_FALSE(mdlMain::PcxBytesOfRow(program_.archive, program_.rows, row, expected));
      EXPECT_EQ(bytes, expected) << path;
    }
    EXPECT_LT(written, 3000);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), written);
    EXPECT_EQ(LastMessage(),
              QStringLiteral("PCXファイルの出力を中止しました。\n出力したファイル数： ") +
                  QString::number(written));
  }
}

TEST_F(MainWindowTest, SaveAllPcxIntoAFolderThatCannotTakeFilesListsTheFailures) {
  Open(WriteHero());
  // This folder is not created, so each file written into it fails, while the folder dialog itself
  // accepts the path.
  AnswerFolderDialog(folder_ / "missing/", true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  EXPECT_TRUE(LastMessage().startsWith("PCXファイルの出力に失敗しました。\n"));
  EXPECT_TRUE(LastMessage().contains("hero_09000_00000.pcx"));
  EXPECT_EQ(prompts_.messages.size(), 1u);  // no claim that all files were written
}

TEST_F(MainWindowTest, CommandsThatReplaceRowsOrWriteWaitForARunningExport) {
  Open(WriteHero());
  // No answers are queued for these four commands. A question from any of them would appear in
  // messages next to the one that ends the export, and the count below would no longer be 1.
  EXPECT_TRUE(SaveAllPcxRunning([&] {
    window_->Delete();
    window_->Initialize();
    window_->OpenSff();
    window_->MakeText();
  }));
  EXPECT_EQ(RowCount(), 6);
  EXPECT_EQ(prompts_.messages.size(), 1u);  // only the end of the export
}

TEST_F(MainWindowTest, ClosingDuringAnExportEndsItWithoutACrash) {
  Open(WriteHero());
  std::string out = folder_ / "closing/";
  std::filesystem::create_directory(out);
  AnswerFolderDialog(out, true);
  // Nested timers again, so that the window is closed during the export and not while the folder
  // dialog is open. No end message is queued: after closing, the command has to finish silently.
  QTimer::singleShot(0, window_.get(),
                     [&] { QTimer::singleShot(0, window_.get(), [&] { window_->close(); }); });
  window_->SaveAllPcxCommand();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(MainWindowTest, MakeTextWritesBothFilesWhereChosen) {
  Open(WriteHero());
  std::string out = folder_ / "text/";
  std::filesystem::create_directory(out);
  // Save All PCX runs first because it sets the work folder, which the save dialog must then
  // propose as its starting folder.
  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();

  prompts_.ChooseFile(Q(out + "hero_SFF.txt"));
  prompts_.Answer(MessageAnswer::Ok);
  window_->MakeText();
  const FileDialogSettings& save = prompts_.file_requests.back().settings;
  EXPECT_TRUE(prompts_.file_requests.back().save);
  EXPECT_EQ(save.file_name, "hero_SFF.txt");
  EXPECT_EQ(save.title, "Parameter File Save");
  EXPECT_EQ(save.filter, "txt Files(*.txt)|*.txt|");
  EXPECT_EQ(save.initial_folder, Q(out));
  EXPECT_TRUE(save.warn_overwrite);
  EXPECT_EQ(LastMessage(), "SFF 作成用テキストファイル、及びバッチファイルが出力されました。");
  // The parameter file has CRLF line ends, and the batch feeds it to the archive maker by
  // redirection, so the name inside the batch must be the one just chosen.
  EXPECT_TRUE(testing::ReadText(out + "hero_SFF.txt").starts_with("#\r\n1\r\n2\r\nhero.sff\r\n"));
  EXPECT_NE(testing::ReadText(out + "hero_SFFBuild.bat").find("< \"hero_SFF.txt\""),
            std::string::npos);

  prompts_.ChooseFile(Q(out + "list.text"));
  prompts_.Answer(MessageAnswer::Ok);
  window_->MakeText();
  // The batch's name comes out as the chosen name with its last four characters replaced:
  // hero_SFF.txt gives hero_SFFBuild.bat, while list.text loses just "text" and keeps its dot.
  EXPECT_TRUE(std::filesystem::exists(out + "list.Build.bat"));

  // The open dialog starts where the archive came from, not where Make Text saved.
  prompts_.Answer(MessageAnswer::No);
  window_->OpenSff();
  prompts_.ChooseFile(std::nullopt);
  prompts_.Answer(MessageAnswer::Yes);
  window_->OpenSff();
  // The folder's path ends in a slash and the dialog's starting folder does not, hence the one
  // character cut off.
  EXPECT_EQ(prompts_.file_requests.back().settings.initial_folder, Q(folder_.Path()).chopped(1));
}

// Names are checked before anything is written, so a refused name leaves no file behind.
TEST_F(MainWindowTest, MakeTextWithARefusedNameWritesNeitherFile) {
  Open(WriteHero());
  std::string out = folder_ / "refused/";
  std::filesystem::create_directory(out);
  prompts_.ChooseFile(Q(out + "he\"ro_SFF.txt"));  // a quote cannot go into the batch
  prompts_.Answer(MessageAnswer::Ok);
  window_->MakeText();
  EXPECT_TRUE(LastMessage().startsWith(
      "SFF 作成用テキストファイル、又はバッチファイルに書き込めない名前があります。\n"));
  // The message must also carry the reason, so that the user can tell which character to avoid.
  EXPECT_TRUE(LastMessage().contains("double quote"));
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(MainWindowTest, BuildSffWithANameTheCodePageChangesWritesNothing) {
  // Shift-JIS writes the yen sign as 0x5C, which reads back as a backslash: the PCX names of
  // the parameter file would name other files.
  program_.codePage = platform::CodePage::Cp932();
  // The two bytes are the UTF-8 form of the yen sign. The file can be opened and listed; the
  // trouble begins when the name has to be written in the code page set above.
  Open(WriteHero("he\xC2\xA5ro.sff"));
  std::string out = ReadyBuildFolder("yen/");
  prompts_.Answer(MessageAnswer::Ok);
  window_->BuildSff();
  EXPECT_TRUE(LastMessage().startsWith(
      "SFF 作成用テキストファイル、又はバッチファイルに書き込めない名前があります。\n"));
  EXPECT_TRUE(LastMessage().contains("0x5C")) << LastMessage().toStdString();
  // Not even the PCX files are there: the names are checked before the export starts.
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(MainWindowTest, RowsSharingAGroupAndItemAreNamedBeforeMakeTextAndBuildSff) {
  Open(WriteHero());
  // Gives row 4 the numbers of row 2. The rows keep different images, so this is a clash of
  // numbers and not a linked sprite.
  window_->Rows().SetText(4, Column::GroupNo, Cell(2, Column::GroupNo));
  window_->Rows().SetText(4, Column::ItemNo, Cell(2, Column::ItemNo));
  const QString warning = "グループ番号とイメージ番号が同じ画像があります。処理を続行しますか？\n" +
                          Cell(2, Column::GroupNo) + ", " + Cell(2, Column::ItemNo);

  prompts_.Answer(MessageAnswer::No);
  window_->MakeText();
  EXPECT_EQ(LastMessage(), warning);
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Warning);
  EXPECT_EQ(prompts_.messages.back().buttons, MessageButtons::YesNo);
  EXPECT_EQ(prompts_.messages.back().default_answer, MessageAnswer::No);
  EXPECT_EQ(prompts_.file_requests.size(), 1u);  // only Open SFF's
  prompts_.Answer(MessageAnswer::Yes);
  prompts_.ChooseFile(std::nullopt);
  window_->MakeText();
  EXPECT_EQ(prompts_.file_requests.size(), 2u);

  prompts_.Answer(MessageAnswer::No);
  window_->BuildSff();
  EXPECT_EQ(LastMessage(), warning);  // and not the folder dialog's announcement after it
  prompts_.Answer(MessageAnswer::Yes);
  prompts_.Answer(MessageAnswer::Ok);  // choose the work folder
  AnswerFolderDialog(folder_.Path(), false);
  prompts_.Answer(MessageAnswer::Ok);  // cancelled
  window_->BuildSff();
  // Two messages from Make Text (No, then Yes), one from Build SFF refused, and three from Build
  // SFF accepted: the warning, the announcement at index 4 and the cancellation.
  ASSERT_EQ(prompts_.messages.size(), 6u);
  EXPECT_EQ(prompts_.messages[4].text, "作業用フォルダを指定して下さい。");

  // Numbers made different again: no question.
  window_->Rows().SetText(4, Column::ItemNo, "77");
  prompts_.ChooseFile(std::nullopt);
  window_->MakeText();
  // Still six, as before: once the numbers differ, Make Text goes straight to its file dialog.
  EXPECT_EQ(prompts_.messages.size(), 6u);
}

TEST_F(MainWindowTest, BuildSffMakesAFileThatOpensWithTheSameRows) {
  NoTerminal();
  Open(WriteHero());
  Control<QLineEdit>(window_->Viewer(), "txtX")
      .setText("5");  // an edit of row 1 that the new file must carry
  std::vector<std::array<std::string, kColumnCount>> edited;
  for (int r = 0; r < RowCount(); ++r) edited.push_back(program_.rows.Texts(r));
  std::string out = folder_ / "build/";
  std::filesystem::create_directory(out);

  prompts_.Answer(MessageAnswer::Ok);  // choose the work folder
  AnswerFolderDialog(out, false);
  prompts_.Answer(MessageAnswer::Ok);  // cancelled
  window_->BuildSff();
  EXPECT_EQ(LastMessage(), "キャンセルされました。\n処理を中止します。");
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Warning);

  prompts_.Answer(MessageAnswer::Ok);
  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);  // how it ended
  window_->BuildSff();
  ASSERT_EQ(prompts_.messages.size(), 4u);
  EXPECT_EQ(prompts_.messages[2].text, "作業用フォルダを指定して下さい。");
  EXPECT_EQ(prompts_.messages[2].icon, MessageIcon::Question);
  ASSERT_TRUE(std::filesystem::exists(out + "hero_SFFBuild.bat"));
  ASSERT_TRUE(std::filesystem::exists(out + "hero.sff"))
      << testing::ReadText(out + "CreateLog.txt");
  // Without a terminal window the batch's own words are not seen: Tessaly tells the end.
  EXPECT_EQ(LastMessage(), "SFF ファイルが作成されました。\nhero.sff\n画像数： 6");
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Information);

  prompts_.Answer(MessageAnswer::Yes);
  Open(out + "hero.sff");
  ASSERT_EQ(RowCount(), static_cast<int>(edited.size()));
  for (int r = 0; r < RowCount(); ++r) {
    for (Column c : {Column::GroupNo, Column::ItemNo, Column::AxisX, Column::AxisY}) {
      EXPECT_EQ(program_.rows.Text(r, c),
                edited[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
          << r;
    }
  }
}

// With the archive's own folder as the work folder the new file would replace the opened one:
// asked first, No the default; No writes nothing, Yes builds.
TEST_F(MainWindowTest, BuildSffAsksBeforeTheNewFileReplacesTheOpenedOne) {
  NoTerminal();
  const std::string path = WriteHero();
  Open(path);
  // Read once, before the loop. No has to come first in the loop, since the Yes round replaces the
  // file this text is compared with.
  const std::string original = testing::ReadText(path);
  for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
    SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
    // Cleared in each round so that index 0 is the announcement and index 1 the question about
    // overwriting.
    prompts_.messages.clear();
    prompts_.Answer(MessageAnswer::Ok);
    AnswerFolderDialog(folder_.Path(), true);
    prompts_.Answer(answer);
    if (answer == MessageAnswer::Yes) prompts_.Answer(MessageAnswer::Ok);  // the file was made
    window_->BuildSff();
    ASSERT_GE(prompts_.messages.size(), 2u);
    const MessageRequest& asked = prompts_.messages[1];
    EXPECT_EQ(asked.text, Q("作成するSFFファイルは、現在開いているSFFファイルを上書きします。"
                            "続行しますか？\n" +
                            path));
    EXPECT_EQ(asked.icon, MessageIcon::Warning);
    EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
    EXPECT_EQ(asked.default_answer, MessageAnswer::No);
    // After No neither the parameter file nor a changed archive may exist; after Yes both must.
    // The Yes round therefore also proves that the file was really replaced and not just left
    // alone.
    EXPECT_EQ(std::filesystem::exists(folder_ / "hero_SFF.txt"), answer == MessageAnswer::Yes);
    EXPECT_EQ(testing::ReadText(path) == original, answer == MessageAnswer::No);
  }
  // Into another folder nothing is asked.
  std::string out = ReadyBuildFolder("build/");
  prompts_.Answer(MessageAnswer::Ok);  // the file was made
  window_->BuildSff();
  EXPECT_TRUE(std::filesystem::exists(out + "hero.sff"));
}

TEST_F(MainWindowTest, BuildSffKeepsTheHeaderStartAndASharePalletEdit) {
  NoTerminal();
  SffDescription hero = Hero();
  hero.identification = "HeroFile";
  hero.version = {0, 1, 0, 1};
  std::string path = folder_ / "hero.sff";
  testing::WriteSff(path, hero);
  Open(path);
  Control<SpriteListView>(*window_, "lstFiles")
      .SelectRow(3);  // group 0, item 1, sharing the palette
  Control<QCheckBox>(window_->Viewer(), "chkPallet").setChecked(false);
  ASSERT_EQ(Cell(3, Column::PalType), "0");
  std::string out = ReadyBuildFolder("build/");
  prompts_.Answer(MessageAnswer::Ok);  // the file was made
  window_->BuildSff();

  std::vector<std::uint8_t> made;
  ASSERT_FALSE(platform::ReadWholeFile(out + "hero.sff", made, 64 * platform::kMiB))
      << testing::ReadText(out + "CreateLog.txt");
  std::vector<std::uint8_t> source = testing::BuildSff(hero);
  EXPECT_TRUE(std::equal(source.begin(), source.begin() + 16, made.begin()));
  // Row 4 of the list is subfile 3 of the new file: stored whole, with its own palette.
  std::size_t at = 512;
  for (int i = 0; i < 3; ++i) at = static_cast<std::size_t>(ReadI32(made, at));
  EXPECT_EQ(ReadU16(made, at + 12), 0);
  EXPECT_EQ(ReadU16(made, at + 14), 1);
  EXPECT_EQ(made[at + 18], 0);
  EXPECT_EQ(static_cast<std::size_t>(ReadI32(made, at + 4)),
            std::filesystem::file_size(out + "hero_00000_00001.pcx"));
}

TEST_F(MainWindowTest, BuildSffRefusesAnArchiveWhoseSharedPaletteIsOutsideIt) {
  // Subfile 0 uses the shared palette too, so the palette's owner stores none.
  SffDescription sff;
  sff.sprites = {ImageSprite(0, 0, MixedImage(120, 80, 1), 1),
                 ImageSprite(0, 1, MixedImage(5, 4, 2), 1)};
  std::string path = folder_ / "outside.sff";
  testing::WriteSff(path, sff);
  Open(path);
  prompts_.Answer(MessageAnswer::Ok);
  window_->BuildSff();
  ASSERT_EQ(prompts_.messages.size(), 1u);  // no folder dialog either
  EXPECT_EQ(
      LastMessage(),
      "このSFFファイルは共有パレットをファイルの外に持っているため、次の画像にはパレットがあり"
      "ません。SFFを作成出来ません。\noutside_00000_00000.pcx\n処理を中止します。");
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Critical);
  // The archive itself is the one entry in the folder: the refusal comes before anything is
  // written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The screen colour of palette index k.
std::uint32_t ScreenColor(const testing::PaletteBytes& palette, std::size_t k) {
  // Puts red in the lowest byte, then green, then blue: the palette bytes 1, 2, 3 give 0x030201.
  // Each index takes three bytes of the palette.
  return palette[3 * k] | palette[3 * k + 1] << 8 | palette[3 * k + 2] << 16;
}

// The picture's context menu, opened as a right click opens it, then closed: the chooser, built
// afresh (the menu opened before is gone).
QMenu& PaletteMenu(frmPCX& viewer) {
  emit Control<DrawingArea>(viewer, "picDraw").customContextMenuRequested(QPoint(4, 4));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QMenu& menu = Control<QMenu>(viewer, "paletteMenu");
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
  return menu;
}

// The chooser's entries as the context menu shows them: "*" before the checked one, "-" for a
// disabled one, "|" for the separator. The menu's entries after the chooser's (from its second
// separator on) are not the chooser's.
QStringList ChooserEntries(frmPCX& viewer) {
  QStringList entries;
  for (QAction* action : PaletteMenu(viewer).actions()) {
    if (action->isSeparator()) {
      if (entries.contains(QStringLiteral("|"))) break;
      entries << QStringLiteral("|");
      continue;
    }
    entries << (action->isChecked() ? QStringLiteral("*") : QString()) +
                   (action->isEnabled() ? QString() : QStringLiteral("-")) + action->text();
  }
  return entries;
}

void Choose(frmPCX& viewer, const QString& entry) {
  for (QAction* action : PaletteMenu(viewer).actions()) {
    if (action->text() == entry) return action->trigger();
  }
  ADD_FAILURE() << "no entry " << entry.toStdString();
}

// Shows the row of that group and item in the viewer.
void ShowSprite(frmMain& window, int group, int item) {
  const SpriteListModel& rows = window.Rows();
  for (int r = 0; r < rows.rowCount(); ++r) {
    if (rows.Text(r, Column::GroupNo) == QString::number(group) &&
        rows.Text(r, Column::ItemNo) == QString::number(item)) {
      Control<SpriteListView>(window, "lstFiles").SelectRow(r);
      return;
    }
  }
  ADD_FAILURE() << "no row " << group << ", " << item;
}

TEST_F(MainWindowTest, APaletteFileStandsInForAMissingSharedPaletteAndTheChooserChangesIt) {
  std::filesystem::create_directory(folder_ / "hero");
  const std::string hero = testing::WriteCharacterFolder(folder_ / "hero/");
  prompts_.Answer(MessageAnswer::Ok);
  Open(hero);
  ASSERT_EQ(prompts_.messages.size(), 1u);  // said once, when the file is opened
  EXPECT_EQ(LastMessage(),
            "このSFFファイルは共有パレットをファイルの外に持っています。次のパレットファイルを共有"
            "パレットとして使います：\npal1 of hero.def: hero1.act");
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Information);

  frmPCX& viewer = window_->Viewer();
  // The archive has no palette of its own: the one in force is the file that stands in.
  EXPECT_EQ(ChooserEntries(viewer),
            QStringList({"-The archive's own palette", "*pal1: hero1.act", "pal2: Blue.act",
                         "pal4: green.act", "|", "Other palette file…"}));
  EXPECT_EQ(Control<DrawingArea>(viewer, "picDraw").contextMenuPolicy(), Qt::CustomContextMenu);

  // Axis 0, 0 at 100 %: grid pixel (0, 0) lies on the marker's open centre, at (108, 152).
  const std::uint8_t corner = testing::HeroImage(0).pixels[0];
  auto shows = [&](unsigned palette) {
    const testing::PaletteBytes colours = testing::CharacterPalette(palette);
    return program_.viewer.Colors[200] == ScreenColor(colours, 200) &&
           program_.viewer.Surface.At(108, 152) == ScreenColor(colours, corner);
  };
  ShowSprite(*window_, 0, 0);
  EXPECT_TRUE(shows(1));

  // Without a shared palette of its own the archive takes the one chosen everywhere: the viewer
  // and Save All PCX.
  Choose(viewer, "pal2: Blue.act");
  EXPECT_TRUE(shows(2));
  EXPECT_EQ(ChooserEntries(viewer)[2], "*pal2: Blue.act");
  std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  EXPECT_EQ(LastMessage(), "全PCXが出力されました。");
  EXPECT_TRUE(testing::EndsWithPalette(testing::ReadBytes(out + "hero_00000_00000.pcx"),
                                       testing::CharacterPalette(2)));
  EXPECT_TRUE(testing::EndsWithPalette(testing::ReadBytes(out + "hero_00000_00001.pcx"),
                                       testing::CharacterPalette(2)));
  Choose(viewer, "pal1: hero1.act");
  EXPECT_TRUE(shows(1));

  // Another palette file: one of the wrong size is refused with the reason, a good one is
  // taken and stays in the chooser.
  prompts_.ChooseFile(std::nullopt);  // cancelled: nothing changes
  Choose(viewer, "Other palette file…");
  EXPECT_TRUE(shows(1));
  EXPECT_EQ(ChooserEntries(viewer)[1], "*pal1: hero1.act");
  const std::string wrong = folder_ / "wrong.act";
  ASSERT_FALSE(platform::WriteWholeFile(wrong, std::vector<std::uint8_t>(1024)));
  prompts_.ChooseFile(Q(wrong));
  prompts_.Answer(MessageAnswer::Ok);
  Choose(viewer, "Other palette file…");
  EXPECT_EQ(prompts_.file_requests.back().settings.filter, "Palette Files (*.act)|*.act|");
  EXPECT_EQ(LastMessage(), "パレットファイルを読み込めませんでした。\n\n" + Q(wrong) +
                               "\nthe file is 1024 bytes long; a palette file is exactly 768 "
                               "bytes");
  EXPECT_TRUE(shows(1));
  const std::string red = folder_ / "red.act";
  ASSERT_FALSE(
      platform::WriteWholeFile(red, testing::PaletteFileBytes(testing::CharacterPalette(7))));
  prompts_.ChooseFile(Q(red));
  Choose(viewer, "Other palette file…");
  EXPECT_TRUE(shows(7));
  EXPECT_EQ(ChooserEntries(viewer)[4], "*red.act");

  // The portrait keeps its own palette whatever is chosen.
  ShowSprite(*window_, 9000, 0);
  const testing::PcxImage portrait = testing::HeroImage(5);
  EXPECT_EQ(program_.viewer.Colors[200], ScreenColor(portrait.palette, 200));
}

TEST_F(MainWindowTest, AFileThatIsBothPal1AndNameDotActIsOfferedOnceAndTickedInForce) {
  std::filesystem::create_directory(folder_ / "hero");
  const std::string hero = testing::WriteCharacterFolder(folder_ / "hero/");
  ASSERT_FALSE(platform::WriteWholeFile(folder_ / "hero/hero.def",
                                        std::string_view("[Files]\nsprite = hero.sff\n"
                                                         "pal1 = ./hero.act\npal2 = Blue.act\n")));
  ASSERT_FALSE(platform::WriteWholeFile(folder_ / "hero/hero.act",
                                        testing::PaletteFileBytes(testing::CharacterPalette(1))));
  prompts_.Answer(MessageAnswer::Ok);
  Open(hero);
  EXPECT_EQ(LastMessage().section('\n', 1), "pal1 of hero.def: hero.act");
  EXPECT_EQ(ChooserEntries(window_->Viewer()),
            QStringList({"-The archive's own palette", "*pal1: hero.act", "pal2: Blue.act", "|",
                         "Other palette file…"}));
}

TEST_F(MainWindowTest, APaletteChosenForAnArchiveWithItsOwnRecoloursOnlyTheViewer) {
  const std::string path = WriteHero();
  // Written beside the archive under the same base name before it is opened, which is how it comes
  // to be offered in the chooser without a message.
  ASSERT_FALSE(platform::WriteWholeFile(folder_ / "hero.act",
                                        testing::PaletteFileBytes(testing::CharacterPalette(3))));
  Open(path);
  EXPECT_TRUE(prompts_.messages.empty());
  frmPCX& viewer = window_->Viewer();
  EXPECT_EQ(ChooserEntries(viewer),
            QStringList({"*The archive's own palette", "hero.act", "|", "Other palette file…"}));
  // These are the archive's own shared colours: what the sprite shows before a choice is made,
  // what the export must still write after it, and what opening the file again brings back.
  const testing::PaletteBytes ramp = testing::RampPalette();
  ShowSprite(*window_, 0, 1);
  EXPECT_EQ(program_.viewer.Colors[200], ScreenColor(ramp, 200));
  Choose(viewer, "hero.act");
  EXPECT_EQ(program_.viewer.Colors[200], ScreenColor(testing::CharacterPalette(3), 200));
  // The choice stays while the archive does: another row, the linked one too.
  ShowSprite(*window_, 0, 2);
  EXPECT_EQ(program_.viewer.Colors[200], ScreenColor(testing::CharacterPalette(3), 200));
  // The portrait has its own palette, so the choice must pass it by.
  ShowSprite(*window_, 9000, 0);
  EXPECT_EQ(program_.viewer.Colors[200], ScreenColor(MixedImage(8, 6, 4, 2).palette, 200));

  // Save All PCX writes what it wrote before the choice.
  std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  EXPECT_TRUE(testing::EndsWithPalette(testing::ReadBytes(out + "hero_00000_00001.pcx"), ramp));

  // Opening the file again shows the archive's own palette.
  prompts_.Answer(MessageAnswer::Yes);
  Open(path);
  EXPECT_EQ(ChooserEntries(viewer).front(), "*The archive's own palette");
  ShowSprite(*window_, 0, 1);
  EXPECT_EQ(program_.viewer.Colors[200], ScreenColor(ramp, 200));
}

TEST_F(MainWindowTest, SaveAllPcxWarnsWhenTheSharedPaletteIsMissingAndNoFileStandsIn) {
  std::string path = folder_ / "outside.sff";
  testing::WriteSff(path, testing::HeroArchive());
  Open(path);
  EXPECT_TRUE(prompts_.messages.empty());
  ASSERT_EQ(program_.archive.SharedPaletteFrom, SharedPaletteSource::Missing);
  EXPECT_EQ(ChooserEntries(window_->Viewer()).front(), "-The archive's own palette");
  prompts_.Answer(MessageAnswer::No);
  window_->SaveAllPcxCommand();  // no folder dialog after No
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(LastMessage(),
            "このSFFファイルは共有パレットをファイルの外に持っていますが、パレットファイルが見つか"
            "りません。共有パレットを使う画像には色がありません。\n処理を続行しますか？");
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Warning);
  EXPECT_EQ(prompts_.messages.back().default_answer, MessageAnswer::No);

  std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  prompts_.Answer(MessageAnswer::Yes);
  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  EXPECT_TRUE(std::filesystem::exists(out + "outside_00000_00000.pcx"));
}

TEST_F(MainWindowTest, BuildSffWithoutATerminalTellsThatNoFileWasMade) {
  ReadyBuildWithMaker("fail",
                      "echo 'error: line 7: hero_00000_00000.pcx cannot be read'\n"
                      "echo 'no SFF file written'\nexit 1\n");
  prompts_.Answer(MessageAnswer::Ok);
  window_->BuildSff();
  EXPECT_EQ(LastMessage(),
            "SFF ファイルは作成されませんでした。\n"
            "CreateLog.txt の最後の行：\n"
            "error: line 7: hero_00000_00000.pcx cannot be read\n"
            "no SFF file written");
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Critical);
}

TEST_F(MainWindowTest, BuildSffInATerminalWindowLeavesTheTellingToTheBatch) {
  testing::TempFolder bin;
  // Drops its first argument and runs the rest as the command, the way a terminal emulator would.
  // Input comes from /dev/null so that a batch waiting for a key cannot hold up the test.
  testing::WriteScript(bin / "x-terminal-emulator", "shift\nexec \"$@\" < /dev/null\n");
  testing::ScopedPath path(bin.Path() + ":/usr/bin:/bin");
  testing::ScopedDisplay display(":7");
  Open(WriteHero());
  std::string out = ReadyBuildFolder("shown/");
  window_->BuildSff();
  EXPECT_TRUE(std::filesystem::exists(out + "hero.sff"));
  // No closing message is queued here: with a terminal the batch tells the result itself, and a
  // second report from the window would fail the teardown as well as this count.
  EXPECT_EQ(prompts_.messages.size(), 1u);  // only the announcement of the folder dialog
}

TEST_F(MainWindowTest, BuildSffStopsBeforeWritingWhenACompanionIsMissing) {
  program_.programFolder = folder_ / "nowhere";
  Open(WriteHero());
  std::string out = ReadyBuildFolder("fail/");
  prompts_.Answer(MessageAnswer::Ok);
  window_->BuildSff();
  // The slash operator binds more tightly than the plus, so the path is joined first and the text
  // is then put in front of it. The message names the missing program with its full path.
  EXPECT_EQ(LastMessage(), Q("SFF 作成に失敗しました。\n" + folder_ / "nowhere/tessaly-cmd"));
  EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Critical);
  // The programs are looked for before the export, so the folder does not even hold PCX files.
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(MainWindowTest, ClosingWhileTheBuildRunsEndsTheWaitWithoutAMessage) {
  // The window is closed while the archive maker runs, however long the export before it took.
  const std::string started = folder_ / "maker-started";
  ReadyBuildWithMaker("slow-build", HeldMaker(started));
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, window_.get(), [this, &poll, started] {
    if (!std::filesystem::exists(started)) return;
    poll.stop();
    window_->MakeText();  // would write beside the running archive maker: does nothing
    window_->close();
  });
  poll.start(10);
  window_->BuildSff();
  std::filesystem::remove(started);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(prompts_.messages.size(), 1u);       // only the announcement of the folder dialog
  EXPECT_EQ(prompts_.file_requests.size(), 1u);  // only the Open SFF dialog
}

TEST_F(MainWindowTest, OnceTheExportIsOverItsDialogGoesAndExitWorksWhileTheBatchRuns) {
  window_->show();
  const std::string started = folder_ / "maker-started";
  ReadyBuildWithMaker("exit-build", HeldMaker(started));
  window_->SetProgressShownAfter(std::chrono::milliseconds(0));
  // The export's progress dialog shows, however short the export.
  struct ShownDialogs : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr) {
        seen = true;
      }
      return false;
    }
    bool seen = false;
  } dialogs;
  qApp->installEventFilter(&dialogs);
  QString title;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, window_.get(), [&] {
    if (!std::filesystem::exists(started)) return;
    poll.stop();
    // Nothing holds the windows: the close box and the keys reach the main window.
    EXPECT_EQ(window_->findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    title = window_->windowTitle();
    prompts_.Answer(MessageAnswer::Yes);
    ASSERT_TRUE(testing::ShowActive(window_.get()));
    testing::PressKey(Qt::Key_Q, Qt::ControlModifier);
  });
  poll.start(1);
  window_->BuildSff();
  qApp->removeEventFilter(&dialogs);
  std::filesystem::remove(started);
  EXPECT_TRUE(dialogs.seen);
  EXPECT_EQ(title, "Tessaly - SFFファイルを作成しています");
  EXPECT_EQ(LastMessage(),
            "作成中のSFFファイルは、終了しても最後まで作成されます。\n終了しますか？");
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, LabelsShowNamesAndTextsAsTheyStand) {
  Open(WriteHero("<u><i>x.sff"));
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "<u><i>x.sff");
  frmAbout about(window_.get());
  for (QWidget* window :
       std::initializer_list<QWidget*>{window_.get(), &window_->Viewer(), &about}) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText)
          << window->metaObject()->className() << " " << label->text().toStdString();
    }
  }
}

TEST_F(MainWindowTest, InitializeClearsTheListAndTheViewer) {
  for (bool white : {true, false}) {
    Open(WriteHero());
    Control<QCheckBox>(window_->Viewer(), "chkBgWhite").setChecked(white);
    prompts_.Answer(MessageAnswer::No);
    window_->Initialize();
    EXPECT_EQ(RowCount(), 6);

    prompts_.Answer(MessageAnswer::Yes);
    window_->Initialize();
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(Control<ElidedLabel>(*window_, "lblSffName").text().isEmpty());
    EXPECT_TRUE(program_.archive.SffBuffer.empty());
    EXPECT_TRUE(program_.archive.SffBaseName.empty());
    EXPECT_EQ(program_.viewer.Grid.GridWidth(), 1);
    for (QLineEdit* field : {&Control<QLineEdit>(window_->Viewer(), "txtGroup"),
                             &Control<QLineEdit>(window_->Viewer(), "txtItem"),
                             &Control<QLineEdit>(window_->Viewer(), "txtX"),
                             &Control<QLineEdit>(window_->Viewer(), "txtY")}) {
      EXPECT_EQ(field->text(), "0");
    }
    viewer::ScreenColor background = white ? viewer::kWhite : viewer::kBlack;
    viewer::ScreenColor marker = white ? viewer::kBlack : viewer::kWhite;
    EXPECT_EQ(program_.viewer.Surface.At(5, 5), background);
    EXPECT_EQ(program_.viewer.Surface.At(108 - 1, 152 - 2), marker);  // inner ring
    EXPECT_EQ(program_.viewer.Surface.At(108, 152), background);      // an open centre
  }
}

TEST_F(MainWindowTest, ExitAsksWithYesAsTheDefault) {
  window_->show();
  prompts_.Answer(MessageAnswer::No);
  window_->Exit();
  EXPECT_TRUE(window_->isVisible());
  // Unlike the questions about discarding and deleting, this one has Yes as its default.
  EXPECT_EQ(prompts_.messages.back().default_answer, MessageAnswer::Yes);
  EXPECT_EQ(LastMessage(), "終了しますか？");
  prompts_.Answer(MessageAnswer::Yes);
  window_->Exit();
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, ShowScreenPlacesTheViewerBesideTheMainWindow) {
  window_->show();
  Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
  frmPCX& viewer = window_->Viewer();
  EXPECT_TRUE(viewer.isVisible());
  // Beside the main window or below it, as the screen allows (the placement's own tests).
  EXPECT_FALSE(viewer.frameGeometry().intersects(window_->frameGeometry()));
  Control<QCheckBox>(*window_, "chkScreen").setChecked(false);
  EXPECT_FALSE(viewer.isVisible());
  Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
  viewer.close();  // its own close box
  EXPECT_FALSE(Control<QCheckBox>(*window_, "chkScreen").isChecked());
}

TEST_F(MainWindowTest, TheViewerAndTheMainWindowStayWhollyOnTheScreen) {
  const QRect screen = AvailableArea(*window_);
  // Started partly off the screen, the main window comes inside.
  window_->move(screen.right() - 100, screen.top());
  window_->show();
  EXPECT_TRUE(screen.contains(window_->frameGeometry()));
  // The offscreen screen is too narrow for the viewer on either side of the main window: it goes
  // below, wherever the main window stood (the sides are the placement's own tests).
  frmPCX& viewer = window_->Viewer();
  for (int main_top : {screen.top() + 10, screen.bottom() - 100}) {
    window_->move(screen.left(), main_top);
    Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
    EXPECT_TRUE(screen.contains(window_->frameGeometry())) << main_top;
    EXPECT_TRUE(screen.contains(viewer.frameGeometry())) << main_top;
    EXPECT_EQ(viewer.frameGeometry().top(), window_->frameGeometry().bottom() + 1) << main_top;
    Control<QCheckBox>(*window_, "chkScreen").setChecked(false);
  }
}

TEST_F(MainWindowTest, TheNextRunStartsWhereThisOneLeftOff) {
  const std::string out = folder_ / "work/";
  std::filesystem::create_directory(out);
  Open(WriteHero());
  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();

  // A new run: the open dialog starts in the archive's folder, the work folder dialog in the
  // work folder, and the archive heads the recent list.
  Program next_program;
  frmMain next(next_program, prompts_);
  prompts_.ChooseFile(Q(folder_ / "hero.sff"));
  next.OpenSff();
  EXPECT_EQ(prompts_.file_requests.back().settings.initial_folder, Q(folder_.Path()).chopped(1));
  QString proposed;
  QTimer::singleShot(0, &next, [&] {
    proposed = Control<QLineEdit>(next.PathDialog(), "txtPath").text();
    Control<QPushButton>(next.PathDialog(), "cmdCancel").click();
  });
  next.SaveAllPcxCommand();
  EXPECT_EQ(proposed, Q(out));
  EXPECT_EQ(RememberedPlaces().RecentArchives(), QStringList{Q(folder_ / "hero.sff")});
}

TEST_F(MainWindowTest, TheRecentListKeepsEightAndDropsAFileThatHasGone) {
  for (int i = 0; i < 9; ++i) {
    if (i > 0) prompts_.Answer(MessageAnswer::Yes);  // the listed file may go
    Open(WriteHero("hero" + std::to_string(i) + ".sff"));
  }
  // No new control: the list is Open SFF's context menu, and Ctrl+Shift+O.
  ASSERT_TRUE(testing::ShowActive(window_.get()));
  testing::PressKey(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  QMenu* menu = &Control<QMenu>(*window_, "recentMenu");
  ASSERT_TRUE(menu->isVisible());
  QStringList entries;
  for (QAction* action : menu->actions()) {
    if (action->isEnabled() && !action->isSeparator()) entries << action->text();
  }
  menu->hide();
  ASSERT_EQ(entries.size(), 8);
  EXPECT_EQ(entries.front(), "&1 " + Q(folder_ / "hero8.sff"));
  EXPECT_EQ(entries.back(), "&8 " + Q(folder_ / "hero1.sff"));

  // An entry opens its file as a file handed over does: the discard question first.
  auto choose = [&](int entry) {
    emit Control<QPushButton>(*window_, "cmdSffOpen").customContextMenuRequested(QPoint(2, 2));
    ASSERT_TRUE(menu->isVisible());
    QList<QAction*> files;
    for (QAction* action : menu->actions()) {
      if (action->isEnabled() && !action->isSeparator()) files << action;
    }
    menu->hide();
    files.at(entry)->trigger();
  };
  prompts_.Answer(MessageAnswer::Yes);
  choose(7);
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero1.sff");
  EXPECT_EQ(RememberedPlaces().RecentArchives().front(), Q(folder_ / "hero1.sff"));

  std::filesystem::remove(folder_ / "hero5.sff");
  prompts_.Answer(MessageAnswer::Ok);
  choose(4);  // after hero1, hero8, hero7 and hero6
  EXPECT_EQ(LastMessage(),
            Q("このSFFファイルは見つかりません。最近開いたファイルの一覧から削除しました。\n" +
              folder_ / "hero5.sff"));
  EXPECT_EQ(Control<ElidedLabel>(*window_, "lblSffName").text(), "hero1.sff");
  EXPECT_EQ(RememberedPlaces().RecentArchives().size(), 7);
  EXPECT_FALSE(RememberedPlaces().RecentArchives().contains(Q(folder_ / "hero5.sff")));
}

TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreIgnored) {
  // A settings folder under a plain file can be made by no one.
  testing::WriteScript(folder_ / "plain", "");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(folder_ / "plain/settings"));
  {
    Program program;
    frmMain window(program, prompts_);
    prompts_.ChooseFile(Q(WriteHero()));
    window.OpenSff();
    EXPECT_EQ(Control<QLabel>(window, "lblImage").text(), "6");
    EXPECT_EQ(QSettings(QStringLiteral("Tessaly"), QStringLiteral("Tessaly")).status(),
              QSettings::AccessError);
  }
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     qEnvironmentVariable("XDG_CONFIG_HOME"));
}

TEST_F(MainWindowTest, AGroupTypedInTheViewerIsTakenBeforeItHides) {
  Open(WriteHero());
  window_->show();
  Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
  frmPCX& viewer = window_->Viewer();
  viewer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  Control<QLineEdit>(viewer, "txtGroup").setFocus();
  Control<QLineEdit>(viewer, "txtGroup").setText("4321");
  Control<QCheckBox>(*window_, "chkScreen").setChecked(false);
  EXPECT_EQ(Cell(0, Column::GroupNo), "4321");
}

TEST_F(MainWindowTest, KeysPressTheirButtonsWithTheirQuestions) {
  Open(WriteHero());
  ASSERT_TRUE(testing::ShowActive(window_.get()));
  const std::string out = folder_ / "keys/";
  std::filesystem::create_directory(out);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void()> answer;  // the questions and dialogs the button brings
    QString last_message;          // what the last message box said, if any
  };
  const Case cases[] = {
      {Qt::Key_O, Qt::ControlModifier, [&] { prompts_.Answer(MessageAnswer::No); },
       "この操作により、表示中のSFF情報は破棄されます。\n続行しますか？"},
      {Qt::Key_S, Qt::ControlModifier,
       [&] {
         AnswerFolderDialog(out, true);
         prompts_.Answer(MessageAnswer::Ok);
       },
       "全PCXが出力されました。"},
      {Qt::Key_T, Qt::ControlModifier, [&] { prompts_.ChooseFile(std::nullopt); }, {}},
      {Qt::Key_B, Qt::ControlModifier,
       [&] {
         prompts_.Answer(MessageAnswer::Ok);
         AnswerFolderDialog(out, false);
         prompts_.Answer(MessageAnswer::Ok);
       },
       "キャンセルされました。\n処理を中止します。"},
      {Qt::Key_Q, Qt::ControlModifier, [&] { prompts_.Answer(MessageAnswer::No); },
       "終了しますか？"},
  };
  for (const Case& c : cases) {
    prompts_.messages.clear();
    c.answer();
    testing::PressKey(c.key, c.modifiers);
    EXPECT_TRUE(prompts_.Exhausted()) << c.key;
    if (!c.last_message.isNull()) {
      EXPECT_EQ(LastMessage(), c.last_message) << c.key;
    }
  }
  ASSERT_EQ(prompts_.file_requests.size(), 2u);  // Open SFF, then Make Text
  EXPECT_EQ(prompts_.file_requests.back().settings.title, "Parameter File Save");
  EXPECT_TRUE(std::filesystem::exists(out + "hero_00000_00000.pcx"));
  EXPECT_TRUE(window_->isVisible());

  // F1 opens the About box; the keys work from the viewer as well.
  Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
  ASSERT_TRUE(testing::ShowActive(&window_->Viewer()));
  Control<QLineEdit>(window_->Viewer(), "txtX").setFocus();
  bool about_shown = false;
  QTimer::singleShot(0, window_.get(), [&] {
    QWidget* about = QApplication::activeModalWidget();
    about_shown = qobject_cast<frmAbout*>(about) != nullptr;
    if (about) about->close();
  });
  testing::PressKey(Qt::Key_F1);
  EXPECT_TRUE(about_shown);
  ASSERT_TRUE(testing::ShowActive(&window_->Viewer()));
  Control<QLineEdit>(window_->Viewer(), "txtX").setFocus();
  prompts_.Answer(MessageAnswer::Yes);
  testing::PressKey(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window_->isVisible());
}

// Ctrl+A shows the Animation window whatever has the focus, in the main window and in the viewer,
// whose fields would take it for their Select All; in a dialog that waits for an answer, where no
// shortcut acts, the field keeps it.
TEST_F(MainWindowTest, CtrlAShowsTheAnimationWindowWhateverHasTheFocus) {
  Open(WriteHero());
  ASSERT_TRUE(testing::ShowActive(window_.get()));
  Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
  frmPCX& viewer = window_->Viewer();
  QWidget& animation = window_->Animation();
  const std::pair<QWidget*, QWidget*> focused[] = {
      {window_.get(), &Control<SpriteListView>(*window_, "lstFiles")},
      {&viewer, &Control<QLineEdit>(viewer, "txtGroup")},
      {&viewer, &Control<QLineEdit>(viewer, "txtItem")},
      {&viewer, &Control<QLineEdit>(viewer, "txtX")},
      {&viewer, &Control<QLineEdit>(viewer, "txtY")},
      {&viewer, &Control<QLineEdit>(viewer, "txtZoom")},
  };
  for (const auto& [window, focus] : focused) {
    SCOPED_TRACE(focus->objectName().toStdString());
    animation.hide();
    ASSERT_TRUE(testing::ShowActive(window));
    focus->setFocus();
    auto* field = qobject_cast<QLineEdit*>(focus);
    const QString text = field != nullptr ? field->text() : QString();
    if (field != nullptr) field->deselect();
    testing::PressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(animation.isVisible());
    if (field != nullptr) {
      EXPECT_EQ(field->text(), text);
      EXPECT_FALSE(field->hasSelectedText());
    }
  }

  animation.hide();
  QString selected;
  QTimer::singleShot(0, window_.get(), [&] {
    frmPath& dialog = window_->PathDialog();
    QLineEdit& path = Control<QLineEdit>(dialog, "txtPath");
    path.setText(Q(folder_.Path()));
    path.setFocus();
    path.deselect();
    QTest::keyClick(&path, Qt::Key_A, Qt::ControlModifier);
    selected = path.selectedText();
    Control<QPushButton>(dialog, "cmdCancel").click();
  });
  window_->PathDialog().ShowModal();
  EXPECT_EQ(selected, Q(folder_.Path()));
  EXPECT_FALSE(animation.isVisible());
}

TEST_F(MainWindowTest, MinimiseTakesTheShownViewerAlongAndRestoreBringsBothBack) {
  ASSERT_TRUE(testing::ShowActive(window_.get()));
  frmPCX& viewer = window_->Viewer();
  window_->showMinimized();
  window_->showNormal();
  EXPECT_FALSE(viewer.isVisible());  // Show Screen clear: the viewer stays hidden

  Control<QCheckBox>(*window_, "chkScreen").setChecked(true);
  window_->showMinimized();
  EXPECT_TRUE(viewer.isMinimized());
  window_->showNormal();
  EXPECT_FALSE(viewer.isMinimized());
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_FALSE(window_->isMinimized());
}

// A version-2 character in the window: no palette question, each sprite shown as it decodes, an
// RLE5 sprite refused with the picture before kept, the archive's other palettes in the chooser,
// Save All PCX naming the sprites it cannot write, Make Text and Build SFF refused at once.
TEST_F(MainWindowTest, AVersion2ArchiveIsShownExportedAndNotBuiltAsVersion1) {
  const std::string path = folder_ / "jen.sff";
  testing::WriteSff2(path, testing::Sff2Character());
  Open(path);
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(Control<QLabel>(*window_, "lblImage").text(), "9");
  const viewer::ViewerState& state = program_.viewer;

  ShowSprite(*window_, 6, 0);  // an RGBA picture of 9 x 7
  EXPECT_EQ(state.Grid.GridWidth(), 9);
  EXPECT_EQ(state.ColorCells.size(), 9u * 7 * 4);
  ShowSprite(*window_, 5, 1);  // raw indices, 7 x 5, in the default palette
  EXPECT_TRUE(state.ColorCells.empty());
  EXPECT_EQ(state.Grid.GridHeight(), 5);
  const auto colour = [](const std::array<std::uint8_t, 3>& c) {
    return viewer::ScreenColor{c[0]} | c[1] << 8 | c[2] << 16;
  };
  EXPECT_EQ(state.Colors[1], colour(testing::Sff2Ramp(32, 7)[1]));
  prompts_.Answer(MessageAnswer::Ok);
  ShowSprite(*window_, 6, 1);  // RLE5
  EXPECT_NE(LastMessage().indexOf(QStringLiteral("RLE5 is not supported")), -1);
  EXPECT_EQ(state.Grid.GridHeight(), 5);
  EXPECT_EQ(state.Colors[1], colour(testing::Sff2Ramp(32, 7)[1]));

  ShowSprite(*window_, 5, 1);
  EXPECT_EQ(ChooserEntries(window_->Viewer()),
            (QStringList{"*The archive's own palette", "The archive's palette 1,2",
                         "The archive's palette 2,0", "|", "Other palette file…"}));
  Choose(window_->Viewer(), QStringLiteral("The archive's palette 2,0"));
  EXPECT_EQ(state.Colors[1], colour(testing::Sff2Ramp(256, 5, 1)[1]));

  const std::string out = folder_ / "out/";
  std::filesystem::create_directory(out);
  AnswerFolderDialog(out, true);
  prompts_.Answer(MessageAnswer::Ok);
  window_->SaveAllPcxCommand();
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("次の画像はPCXファイルに出来ないため")));
  for (const char* name : {"jen_00006_00000.pcx", "jen_00006_00001.pcx", "jen_00007_00000.pcx"}) {
    EXPECT_NE(LastMessage().indexOf(QString::fromUtf8(name)), -1) << name;
    EXPECT_FALSE(std::filesystem::exists(out + name)) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(out + "jen_00005_00001.pcx"));

  const std::size_t dialogs = prompts_.file_requests.size();
  const std::function<void()> commands[] = {[this] { window_->MakeText(); },
                                            [this] { window_->BuildSffAs(1); }};
  for (const std::function<void()>& command : commands) {
    prompts_.Answer(MessageAnswer::Ok);
    command();
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("RGB、RGBA、RLE5 の画像は")));
    EXPECT_EQ(prompts_.messages.back().icon, MessageIcon::Critical);
  }
  EXPECT_EQ(prompts_.file_requests.size(), dialogs);
}

}  // namespace
}  // namespace tessaly
