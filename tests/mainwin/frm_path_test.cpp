/*
 * Drives the folder dialog through its named child controls, using key events, clicks and emitted
 * list signals, and checks the text of txtPath, CurrentFolder() and Confirmed(). The path field
 * and the current folder are separate state: a single click or a moved highlight changes the field
 * alone, while a double click changes the folder. OK hides the dialog but leaves the field
 * readable, so results are checked after it has gone. Cases that depend on keyboard focus show and
 * activate the dialog first.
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
#include "support/window_controls.h"
#include "support/window_input.h"

namespace tessaly {
namespace {

using testing::Control;

// The folder without its trailing separator, as the folder list names it.
QString Bare(const std::string& folder) {
  // Drops the last character unchecked, so the folder must end with its separator: "/tmp/x/" gives
  // "/tmp/x".
  return Q(folder.substr(0, folder.size() - 1));
}

// Matches the full path kept under Qt::UserRole rather than the label shown, so the path must come
// without a trailing separator. The result is null when no row holds it, and otherwise still
// belongs to the list.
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
  // The root already ends with the separator and gets no second one; "/home/u" is expected as
  // "/home/u/".
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), cwd == "/" ? cwd : cwd + "/");
  EXPECT_FALSE(dialog.Confirmed());
}

TEST(frmPath, ShowsCentredWhollyInsideTheScreen) {
  frmPath dialog;
  dialog.show();
  const QRect available = AvailableArea(dialog);
  EXPECT_TRUE(available.contains(dialog.frameGeometry()));
  // Adds the horizontal and vertical offsets; the 2 pixels leave room for the rounding of integer
  // centres.
  EXPECT_LE((dialog.frameGeometry().center() - available.center()).manhattanLength(), 2);
}

TEST(frmPath, StartFolderChoosesItsDriveAndFolder) {
  testing::TempFolder folder;
  frmPath dialog;
  // The surrounding blanks must not count as part of the path: the checks below expect the bare
  // folder.
  dialog.ProposeFolder("  " + Q(folder.Path()) + "  ");
  dialog.show();
  EXPECT_EQ(dialog.CurrentFolder(), Bare(folder.Path()));
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder.Path()));
  EXPECT_FALSE(Control<QComboBox>(dialog, "drvDrive").currentText().isEmpty());
  ASSERT_NE(ItemFor(&Control<QListWidget>(dialog, "dirDir"), Bare(folder.Path())), nullptr);
}

TEST(frmPath, MissingStartFolderFallsBackToTheDrivesCurrentFolder) {
  frmPath dialog;
  dialog.ProposeFolder("/no/such/folder/anywhere/");
  dialog.show();
  EXPECT_EQ(dialog.CurrentFolder(), Q(std::filesystem::current_path().string()));
}

TEST(frmPath, PathFieldAlwaysEndsWithTheSeparatorAndTypingStaysBeforeIt) {
  frmPath dialog;
  Control<QLineEdit>(dialog, "txtPath").setText("/tmp/gui/");
  // Puts the cursor after the separator, at 9, with nothing selected; the typed letters must still
  // land before it.
  Control<QLineEdit>(dialog, "txtPath").end(false);
  QTest::keyClicks(&Control<QLineEdit>(dialog, "txtPath"), "work");
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), "/tmp/gui/work/");
  // The text is 14 characters long, so 13 is just before the final separator.
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").cursorPosition(), 13);
  // Takes the "k", not the separator, which leaves "/tmp/gui/wor/" for the next keys.
  QTest::keyClick(&Control<QLineEdit>(dialog, "txtPath"), Qt::Key_Backspace);
  QTest::keyClicks(&Control<QLineEdit>(dialog, "txtPath"), "K2");
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), "/tmp/gui/worK2/");
  // The selection covers the separator too, so typing replaces it and the field has to put it
  // back.
  Control<QLineEdit>(dialog, "txtPath").selectAll();
  QTest::keyClicks(&Control<QLineEdit>(dialog, "txtPath"), "ab");
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), "ab/");
  Control<QLineEdit>(dialog, "txtPath").clear();
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), "/");
  // A text set by the program: the cursor at the end, after the separator.
  Control<QLineEdit>(dialog, "txtPath").setText("/x");
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").cursorPosition(), 3);
}

TEST(frmPath, SingleClickPutsASubfolderIntoThePathFieldWithoutOpeningIt) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  frmPath dialog;
  dialog.ProposeFolder(Q(folder.Path()));
  dialog.show();
  QListWidgetItem* sub = ItemFor(&Control<QListWidget>(dialog, "dirDir"), Q(folder / "sub"));
  ASSERT_NE(sub, nullptr);
  // Emitting the signal runs the dialog's click handling without needing the row's position on
  // screen.
  emit Control<QListWidget>(dialog, "dirDir").itemClicked(sub);
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder / "sub/"));
  EXPECT_EQ(dialog.CurrentFolder(), Bare(folder.Path()));
  Control<QPushButton>(dialog, "cmdOK").click();
  EXPECT_TRUE(dialog.Confirmed());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder / "sub/"));

  // The item is looked up again, so nothing here relies on the earlier pointer outliving OK.
  emit Control<QListWidget>(dialog, "dirDir")
      .itemDoubleClicked(ItemFor(&Control<QListWidget>(dialog, "dirDir"), Q(folder / "sub")));
  EXPECT_EQ(dialog.CurrentFolder(), Q(folder / "sub"));
}

TEST(frmPath, KeysMovingTheHighlightPutItsFolderIntoThePathFieldForEnter) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "a");
  std::filesystem::create_directory(folder / "b");
  frmPath dialog;
  dialog.ProposeFolder(Q(folder.Path()));
  ASSERT_TRUE(testing::ShowActive(&dialog));
  // PressKey is given no widget, so the list must hold the focus to receive the arrows.
  Control<QListWidget>(dialog, "dirDir").setFocus();
  // The current folder is highlighted; the keys move on from it.
  EXPECT_EQ(Control<QListWidget>(dialog, "dirDir").currentItem(),
            ItemFor(&Control<QListWidget>(dialog, "dirDir"), Bare(folder.Path())));
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder.Path()));
  testing::PressKey(Qt::Key_Down);
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder / "a/"));
  testing::PressKey(Qt::Key_Down);
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder / "b/"));
  testing::PressKey(Qt::Key_Down);  // the last folder: the highlight stays, and so does the field
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder / "b/"));
  testing::PressKey(Qt::Key_Return);
  EXPECT_TRUE(dialog.Confirmed());
  EXPECT_EQ(Control<QLineEdit>(dialog, "txtPath").text(), Q(folder / "b/"));
  // Enter confirms the highlighted folder without opening it, so the current folder is still the
  // parent.
  EXPECT_EQ(dialog.CurrentFolder(), Bare(folder.Path()));
}

TEST(frmPath, EnterPressesTheFocusedButtonAndOtherwiseOk) {
  frmPath dialog;
  // txtPath comes again after cmdCancel to show that a button focused earlier no longer catches
  // Enter.
  const std::pair<QWidget*, bool> cases[] = {{&Control<QLineEdit>(dialog, "txtPath"), true},
                                             {&Control<QListWidget>(dialog, "dirDir"), true},
                                             {&Control<QComboBox>(dialog, "drvDrive"), true},
                                             {&Control<QPushButton>(dialog, "cmdOK"), true},
                                             {&Control<QPushButton>(dialog, "cmdCancel"), false},
                                             {&Control<QLineEdit>(dialog, "txtPath"), true}};
  for (const auto& [focus, confirmed] : cases) {
    // Qt reports the main key and the keypad key as different codes, so both are tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      // The flag is the other way before the key, so that the key is seen to set it.
      if (confirmed) {
        dialog.reject();
      } else {
        Control<QPushButton>(dialog, "cmdOK").click();
      }
      // Each pass ends with the dialog hidden, so it must be shown and active again before the
      // focus is set.
      ASSERT_TRUE(testing::ShowActive(&dialog));
      focus->setFocus();
      testing::PressKey(key);
      EXPECT_FALSE(dialog.isVisible()) << focus->metaObject()->className();
      EXPECT_EQ(dialog.Confirmed(), confirmed) << focus->metaObject()->className();
    }
  }
}

TEST(frmPath, EscapeAndTheCloseBoxCancel) {
  frmPath dialog;
  Control<QPushButton>(dialog, "cmdOK")
      .click();  // the flag set, so that Escape is seen to clear it
  ASSERT_TRUE(testing::ShowActive(&dialog));
  // With OK focused, Escape must still cancel rather than press the button.
  Control<QPushButton>(dialog, "cmdOK").setFocus();
  testing::PressKey(Qt::Key_Escape);
  EXPECT_FALSE(dialog.Confirmed());
  dialog.show();
  Control<QPushButton>(dialog, "cmdOK").click();
  // OK has just hidden the dialog; it is shown again so that close() acts on an open window with
  // the flag set.
  dialog.show();
  dialog.close();
  EXPECT_FALSE(dialog.Confirmed());
}

}  // namespace
}  // namespace tessaly
