// The sprite list and the viewer stay in step: whatever moves the list's selection hands the new
// row to the viewer at once, so an edit in the viewer always lands on the highlighted row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

#include "archive/sprite_list.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/sprite_list_model.h"
#include "mainwin/sprite_list_view.h"
#include "support/main_window_fixture.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/window_controls.h"
#include "support/window_input.h"
#include "viewer/frm_pcx.h"

namespace tessaly {
namespace {

using testing::Control;

// Sprite i is 2i + 4 pixels wide (even, so that no padding widens its lines), so the picture the
// viewer holds tells which sprite it shows.
int WidthOf(int sprite) {
  return 2 * sprite + 4;
}

// Forty sprites of group 199, then twenty of group 300: more than a page of the list, and a
// group that type-ahead reaches by its first digit.
testing::SffDescription LongList() {
  testing::SffDescription sff;
  for (int i = 0; i < 60; ++i) {
    const int group = i < 40 ? 199 : 300;
    const int item = i < 40 ? i : i - 40;
    sff.sprites.push_back(
        testing::ImageSprite(group, item, testing::MixedImage(WidthOf(i), 3, i + 1), 0));
    sff.sprites.back().pal_type = i == 0 ? 0 : 1;
  }
  return sff;
}

class ListSelectionTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Open("long.sff", LongList());
    window_->show();
    list_ = &Control<SpriteListView>(*window_, "lstFiles");
  }

  void Open(const std::string& name, const testing::SffDescription& sff) {
    const std::string path = folder_ / name;
    testing::WriteSff(path, sff);
    MainWindowFixture::Open(path);
  }

  QString Cell(int row, Column column) { return window_->Rows().Text(row, column); }
  QPoint Centre(int row) { return list_->visualRect(window_->Rows().index(row, 1)).center(); }

  // The highlighted row is the row SelItem names, and the viewer shows its numbers and picture.
  void ExpectInStep(const std::string& way) {
    const int row = list_->SelectedRow();
    ASSERT_GE(row, 0) << way;
    EXPECT_EQ(window_->ShownItem(), row + 1) << way;
    frmPCX& viewer = window_->Viewer();
    EXPECT_EQ(Control<QLineEdit>(viewer, "txtGroup").text(), Cell(row, Column::GroupNo)) << way;
    EXPECT_EQ(Control<QLineEdit>(viewer, "txtItem").text(), Cell(row, Column::ItemNo)) << way;
    EXPECT_EQ(program_.viewer.Grid.GridWidth(), WidthOf(Cell(row, Column::PPos).toInt())) << way;
  }

  SpriteListView* list_ = nullptr;
};

TEST_F(ListSelectionTest, TheListHasTheFocusAtTheStartSoTheKeysMoveIt) {
  ASSERT_TRUE(testing::ShowActive(window_.get()));
  EXPECT_EQ(QApplication::focusWidget(), list_);
  testing::PressKey(Qt::Key_Down);
  EXPECT_EQ(list_->SelectedRow(), 1);
  ExpectInStep("Down at the start");
}

TEST_F(ListSelectionTest, EveryWayOfMovingTheSelectionShowsTheNewRow) {
  const int last = program_.rows.RowCount() - 1;
  auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    return [this, k, modifiers] { QTest::keyClick(list_, k, modifiers); };
  };
  QWidget* area = list_->viewport();
  struct Way {
    const char* name;
    int from;                  // the row selected before
    std::function<void()> go;  // what the user does
    int to;                    // the row selected after; -1: any other row than from
  };
  const Way ways[] = {
      {"Down", 3, key(Qt::Key_Down), 4},
      {"Up", 3, key(Qt::Key_Up), 2},
      {"Page Down", 3, key(Qt::Key_PageDown), -1},
      {"Page Up", last, key(Qt::Key_PageUp), -1},
      {"Home", 20, key(Qt::Key_Home), 0},
      {"End", 20, key(Qt::Key_End), last},
      {"Ctrl+Home", 20, key(Qt::Key_Home, Qt::ControlModifier), 0},
      {"Ctrl+End", 20, key(Qt::Key_End, Qt::ControlModifier), last},
      {"type-ahead", 3, [this] { QTest::keyClicks(list_, QStringLiteral("3")); }, 40},
      {"click on another row", 3, [&] { QTest::mouseClick(area, Qt::LeftButton, {}, Centre(5)); },
       5},
      {"drag from row to row", 3,
       [&] {
         QTest::mousePress(area, Qt::LeftButton, {}, Centre(3));
         QTest::mouseMove(area, Centre(6));
         QTest::mouseRelease(area, Qt::LeftButton, {}, Centre(6));
       },
       6},
      {"click on the empty area", 3,
       [&] {
         list_->scrollToBottom();
         QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, area->height() - 2));
       },
       3},
      {"Ctrl+Space on the selected row", 3, key(Qt::Key_Space, Qt::ControlModifier), 3},
      {"the program's own choice", 3, [this] { list_->SelectRow(9); }, 9},
  };
  for (const Way& way : ways) {
    list_->setFocus();
    list_->SelectRow(way.from);
    window_->SelectList();
    ASSERT_EQ(window_->ShownItem(), way.from + 1) << way.name;
    way.go();
    if (way.to >= 0) {
      EXPECT_EQ(list_->SelectedRow(), way.to) << way.name;
    } else {
      EXPECT_NE(list_->SelectedRow(), way.from) << way.name;
    }
    ExpectInStep(way.name);
  }
}

TEST_F(ListSelectionTest, DeleteAndANewlySortedListShowTheRowTheyHighlight) {
  // Delete: the following row, and at the end of the list the new last row.
  for (bool last : {false, true}) {
    const int row = last ? program_.rows.RowCount() - 1 : 7;
    list_->SelectRow(row);
    prompts_.Answer(MessageAnswer::Yes);
    window_->Delete();
    ExpectInStep("Delete of row " + std::to_string(row));
  }
  // Another archive, sorted as it loads, while a row far down the old list is selected.
  list_->SelectRow(30);
  testing::SffDescription other = LongList();
  other.sprites.resize(12);
  prompts_.Answer(MessageAnswer::Yes);
  Open("other.sff", other);
  EXPECT_EQ(list_->SelectedRow(), 0);
  ExpectInStep("a newly opened and sorted list");
}

TEST_F(ListSelectionTest, AGroupTypedAfterPageUpGoesToTheHighlightedRow) {
  list_->setFocus();
  list_->SelectRow(2);
  QTest::keyClick(list_, Qt::Key_Down);
  const int shown_first = list_->SelectedRow();
  QTest::keyClick(list_, Qt::Key_End);
  QTest::keyClick(list_, Qt::Key_PageUp);
  const int highlighted = list_->SelectedRow();
  ASSERT_NE(highlighted, shown_first);
  const QString group_before = Cell(shown_first, Column::GroupNo);

  frmPCX& viewer = window_->Viewer();
  ASSERT_TRUE(testing::ShowActive(&viewer));
  Control<QLineEdit>(viewer, "txtGroup").setFocus();
  Control<QLineEdit>(viewer, "txtGroup").selectAll();
  QTest::keyClicks(&Control<QLineEdit>(viewer, "txtGroup"), QStringLiteral("777"));
  testing::PressKey(Qt::Key_Tab);
  EXPECT_EQ(Cell(highlighted, Column::GroupNo), "777");
  EXPECT_EQ(Cell(shown_first, Column::GroupNo), group_before);
}

}  // namespace
}  // namespace tessaly
