// Names longer than their place in the main window: shortened in the middle with "…", so that
// nothing runs under the next control and both ends stay in sight, and shown whole in a tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QSettings>
#include <QTest>
#include <QToolTip>
#include <string>

#include "archive/sprite_list.h"
#include "mainwin/elided_label.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "mainwin/sprite_list_model.h"
#include "mainwin/sprite_list_view.h"
#include "support/scripted_prompts.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/window_controls.h"

namespace tessaly {
namespace {

using testing::Control;

// The tooltip that a pause of the pointer at point of widget brings, empty for none.
QString TooltipAt(QWidget* widget, const QPoint& point) {
  QToolTip::hideText();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
  QApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(LongNames, AreShortenedInTheMiddleAndShownWholeInATooltip) {
  QSettings(QStringLiteral("Tessaly"), QStringLiteral("Tessaly")).clear();
  testing::TempFolder folder;
  Program program;
  program.codePage = platform::CodePage::Utf8();
  program.programFolder = testing::BuiltProgramFolder();
  testing::ScriptedPrompts prompts;
  frmMain window(program, prompts);
  window.show();

  const std::string name = "a_character_with_a_name_far_too_long_for_the_label";
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(4, 4, 1), 0),
                 testing::ImageSprite(1, 0, testing::MixedImage(4, 4, 2), 0)};
  testing::WriteSff(folder / (name + ".sff"), sff);
  prompts.ChooseFile(Q(folder / (name + ".sff")));
  window.OpenSff();

  // The label keeps the whole name, which the commands take, and shows it shortened.
  ElidedLabel* label = &Control<ElidedLabel>(window, "lblSffName");
  EXPECT_EQ(label->text(), Q(name + ".sff"));
  const QString shown = label->ShownText();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("a_char"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral(".sff"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
  EXPECT_LE(label->geometry().right(), Control<QLabel>(window, "lblImgCnt").geometry().left());
  EXPECT_EQ(TooltipAt(label, label->rect().center()), label->text());
  // A name that fits is shown as it is, with no tooltip.
  label->setText(QStringLiteral("hero.sff"));
  EXPECT_EQ(label->ShownText(), "hero.sff");
  EXPECT_EQ(TooltipAt(label, label->rect().center()), QString());
  label->setText(Q(name + ".sff"));

  // The PCX Name column: the group and item numbers stay in sight, the whole name in a tooltip;
  // a group number that fits has none.
  SpriteListView* list = &Control<SpriteListView>(window, "lstFiles");
  EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
  const QModelIndex pcx_name = window.Rows().index(1, static_cast<int>(Column::PcxName));
  const QString whole = window.Rows().Text(1, Column::PcxName);
  ASSERT_EQ(whole, Q(name + "_00001_00000.pcx"));
  EXPECT_EQ(TooltipAt(list->viewport(), list->visualRect(pcx_name).center()), whole);
  const QModelIndex group = window.Rows().index(1, static_cast<int>(Column::GroupNo));
  EXPECT_EQ(TooltipAt(list->viewport(), list->visualRect(group).center()), QString());
  QToolTip::hideText();
}

}  // namespace
}  // namespace tessaly
