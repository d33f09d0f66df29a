/*
 * Drives a folder-choosing dialog through its public widgets and checks the path text, the current
 * folder and the confirmed or cancelled outcome. Each test builds its own dialog, usually sets
 * swPath, shows the dialog, and then acts through key presses, button clicks or directly emitted
 * list signals. The path field and the current folder are checked separately, because highlighting
 * a folder changes only the field, while a double click moves the current folder as well.
 */
#include "mainwin/frm_path.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "mainwin/qt_text.h"
#include "mainwin/screen_placement.h"
#include "support/temp_folder.h"
#include "support/window_input.h"

namespace tessaly {
namespace {

// The folder without its trailing separator, as the folder list names it.
QString Bare(const std::string& folder) {
  // Cuts off the last character whatever it is, so the argument must end with a separator:
  // "/tmp/x/" gives "/tmp/x".
  return Q(folder.substr(0, folder.size() - 1));
}

// Matches on the full path held in the item's user data, not on the text it displays. Returns null
// when nothing matches, so callers check the result before they use the item.
QListWidgetItem* ItemFor(QListWidget* list, const QString& path) {
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->data(Qt::UserRole).toString() == path) return list->item(i);
  }
  return nullptr;
}

TEST(frmPath, FirstUseStartsAtTheWorkingFolder) {
  frmPath dialog;
  QString cwd = Q(std::filesystem::current_path().string());
  EXPECT_EQ(dialog.CurrentFolder(), cwd);
  // The root already ends with the separator, so "/" must not turn into "//".
  EXPECT_EQ(dialog.txtPath->text(), cwd == "/" ? cwd : cwd + "/");
  EXPECT_FALSE(dialog.p);
}

TEST(frmPath, ShowsCentredWhollyInsideTheScreen) {
  frmPath dialog;
  dialog.show();
  const QRect available = AvailableArea(dialog);
  EXPECT_TRUE(available.contains(dialog.frameGeometry()));
  // Halving an odd width or height rounds, so the two centres may differ by a pixel on each axis.
  EXPECT_LE((dialog.frameGeometry().center() - available.center()).manhattanLength(), 2);
}

TEST(frmPath, StartFolderChoosesItsDriveAndFolder) {
  testing::TempFolder folder;
  frmPath dialog;
  // The padding checks that surrounding spaces are ignored. swPath is set after construction and
  // has taken effect once the dialog is shown.
  dialog.swPath = "  " + Q(folder.Path()) + "  ";
  dialog.show();
  EXPECT_EQ(dialog.CurrentFolder(), Bare(folder.Path()));
  EXPECT_EQ(dialog.txtPath->text(), Q(folder.Path()));
  EXPECT_FALSE(dialog.drvDrive->currentText().isEmpty());
  ASSERT_NE(ItemFor(dialog.dirDir, Bare(folder.Path())), nullptr);
}

TEST(frmPath, MissingStartFolderFallsBackToTheDrivesCurrentFolder) {
  frmPath dialog;
  dialog.swPath = "/no/such/folder/anywhere/";
  dialog.show();
  EXPECT_EQ(dialog.CurrentFolder(), Q(std::filesystem::current_path().string()));
}

TEST(frmPath, PathFieldAlwaysEndsWithTheSeparatorAndTypingStaysBeforeIt) {
  frmPath dialog;
  dialog.txtPath->setText("/tmp/gui/");
  dialog.txtPath->end(false);
  QTest::keyClicks(dialog.txtPath, "work");
  EXPECT_EQ(dialog.txtPath->text(), "/tmp/gui/work/");
  // "/tmp/gui/work" is 13 characters, so the cursor sits just before the final separator, although
  // end() was called and the text is 14 long.
  EXPECT_EQ(dialog.txtPath->cursorPosition(), 13);
  QTest::keyClick(dialog.txtPath, Qt::Key_Backspace);
  QTest::keyClicks(dialog.txtPath, "K2");
  EXPECT_EQ(dialog.txtPath->text(), "/tmp/gui/worK2/");
  dialog.txtPath->selectAll();
  // The selection includes the separator, so the first key replaces everything; the separator is
  // put back and "b" still lands before it.
  QTest::keyClicks(dialog.txtPath, "ab");
  EXPECT_EQ(dialog.txtPath->text(), "ab/");
  dialog.txtPath->clear();
  EXPECT_EQ(dialog.txtPath->text(), "/");
  // A text set by the program: the cursor at the end, after the separator.
  dialog.txtPath->setText("/x");
  EXPECT_EQ(dialog.txtPath->cursorPosition(), 3);
}

TEST(frmPath, SingleClickPutsASubfolderIntoThePathFieldWithoutOpeningIt) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  frmPath dialog;
  dialog.swPath = Q(folder.Path());
  dialog.show();
  QListWidgetItem* sub = ItemFor(dialog.dirDir, Q(folder / "sub"));
  ASSERT_NE(sub, nullptr);
  // Emitting the signal runs the connected handlers without needing the item's position for a real
  // mouse click.
  emit dialog.dirDir->itemClicked(sub);
  EXPECT_EQ(dialog.txtPath->text(), Q(folder / "sub/"));
  EXPECT_EQ(dialog.CurrentFolder(), Bare(folder.Path()));
  dialog.cmdOK->click();
  EXPECT_TRUE(dialog.p);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.txtPath->text(), Q(folder / "sub/"));

  emit dialog.dirDir->itemDoubleClicked(ItemFor(dialog.dirDir, Q(folder / "sub")));
  EXPECT_EQ(dialog.CurrentFolder(), Q(folder / "sub"));
}

TEST(frmPath, KeysMovingTheHighlightPutItsFolderIntoThePathFieldForEnter) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "a");
  std::filesystem::create_directory(folder / "b");
  frmPath dialog;
  dialog.swPath = Q(folder.Path());
  ASSERT_TRUE(testing::ShowActive(&dialog));
  dialog.dirDir->setFocus();
  // The current folder is highlighted; the keys move on from it.
  EXPECT_EQ(dialog.dirDir->currentItem(), ItemFor(dialog.dirDir, Bare(folder.Path())));
  EXPECT_EQ(dialog.txtPath->text(), Q(folder.Path()));
  // Subfolders follow the current folder in the list, so one step down from the highlight reaches
  // "a" and the next "b".
  testing::PressKey(Qt::Key_Down);
  EXPECT_EQ(dialog.txtPath->text(), Q(folder / "a/"));
  testing::PressKey(Qt::Key_Down);
  EXPECT_EQ(dialog.txtPath->text(), Q(folder / "b/"));
  testing::PressKey(Qt::Key_Down);  // the last folder: the highlight stays, and so does the field
  EXPECT_EQ(dialog.txtPath->text(), Q(folder / "b/"));
  testing::PressKey(Qt::Key_Return);
  EXPECT_TRUE(dialog.p);
  EXPECT_EQ(dialog.txtPath->text(), Q(folder / "b/"));
  EXPECT_EQ(dialog.CurrentFolder(), Bare(folder.Path()));
}

TEST(frmPath, EnterPressesTheFocusedButtonAndOtherwiseOk) {
  frmPath dialog;
  // The path field comes again after Cancel to show that Enter goes back to OK once Cancel loses
  // the focus.
  const std::pair<QWidget*, bool> cases[] = {{dialog.txtPath, true},    {dialog.dirDir, true},
                                             {dialog.drvDrive, true},   {dialog.cmdOK, true},
                                             {dialog.cmdCancel, false}, {dialog.txtPath, true}};
  for (const auto& [focus, confirmed] : cases) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      ASSERT_TRUE(testing::ShowActive(&dialog));
      focus->setFocus();
      // Starts from the opposite of the expected value, so a result left over from the previous
      // round cannot pass.
      dialog.p = !confirmed;
      testing::PressKey(key);
      EXPECT_FALSE(dialog.isVisible()) << focus->metaObject()->className();
      EXPECT_EQ(dialog.p, confirmed) << focus->metaObject()->className();
    }
  }
}

TEST(frmPath, EscapeAndTheCloseBoxCancel) {
  frmPath dialog;
  ASSERT_TRUE(testing::ShowActive(&dialog));
  dialog.cmdOK->setFocus();
  dialog.p = true;
  testing::PressKey(Qt::Key_Escape);
  EXPECT_FALSE(dialog.p);
  dialog.show();
  // Confirms once first, so the close that follows must yield false even after an accepted round
  // on the same dialog.
  dialog.cmdOK->click();
  dialog.show();
  dialog.close();
  EXPECT_FALSE(dialog.p);
}

}  // namespace
}  // namespace tessaly
