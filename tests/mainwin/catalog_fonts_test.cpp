/*
 * Measures whether captions fit the controls that show them, under the built-in message catalogue
 * and the one loaded from the example ini file. CaptionRoom turns a label, button or group box
 * into a pair of widths, and ExpectWholeCaptions compares the pair for the controls of one window.
 * The first test builds the windows afresh for each catalogue and passes them through that check.
 * The second calls FitCaption directly on two labels, one far too narrow and one roomy.
 */
#include "mainwin/catalog_fonts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <optional>

#include "archive/message_file.h"
#include "mainwin/frm_about.h"
#include "mainwin/frm_main.h"
#include "mainwin/frm_path.h"
#include "mainwin/program.h"
#include "support/scripted_prompts.h"
#include "viewer/frm_pcx.h"

namespace tessaly {
namespace {

// A control's caption and the width it is drawn in.
struct Room {
  QString text;
  // Both widths are in pixels; a caption is whole while needed is no more than available.
  int needed = 0;
  int available = 0;
};

// The caption as the control draws it, measured in the control's font, against the part of the
// control the style gives it.
std::optional<Room> CaptionRoom(const QWidget* control) {
  const QFontMetrics fm(control->font());
  const QStyle* style = control->style();
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty()) return std::nullopt;
    // A label without a buddy draws an ampersand as it stands, so it counts towards the width;
    // with a buddy it only marks the shortcut letter.
    const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
    return Room{label->text(), fm.size(flags, label->text()).width(),
                label->contentsRect().width() - 2 * label->margin()};
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    if (button->text().isEmpty()) return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    // The contents of a check box leave out its indicator, so the text is held to the narrower
    // part beside it.
    if (qobject_cast<const QCheckBox*>(control)) {
      contents = QStyle::SE_CheckBoxContents;
    } else if (const auto* push = qobject_cast<const QPushButton*>(control);
               push && (push->autoDefault() || push->isDefault())) {
      // A style may set aside a border for the default-button frame, which leaves less room for
      // the text; without this flag the width would come out too large.
      option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    return Room{button->text(), fm.size(Qt::TextShowMnemonic, button->text()).width(),
                style->subElementRect(contents, &option, button).width()};
  }
  if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
    if (frame->title().isEmpty()) return std::nullopt;
    return Room{frame->title(), fm.size(Qt::TextShowMnemonic, frame->title()).width(),
                frame->width()};
  }
  return std::nullopt;
}

void ExpectWholeCaptions(const QWidget* window, const char* catalogue) {
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    // The search goes through all descendants, including those in dialogs parented to this window;
    // these belong to another window and are skipped here.
    if (control->window() != window) continue;
    // A check box's indicator lies whole inside the box's design size.
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
      QStyleOptionButton option;
      option.initFrom(box);
      const QRect indicator =
          box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
      EXPECT_TRUE(box->rect().contains(indicator))
          << catalogue << ": the indicator of \"" << box->text().toStdString() << "\" is "
          << indicator.height() << " pixels high in a box of " << box->height();
    }
    if (const std::optional<Room> room = CaptionRoom(control)) {
      EXPECT_LE(room->needed, room->available)
          << catalogue << ": \"" << room->text.toStdString() << "\" in "
          << QFontInfo(control->font()).family().toStdString() << " "
          << control->font().pointSizeF() << " pt, a " << control->metaObject()->className()
          << " of " << window->windowTitle().toStdString();
    }
  }
}

TEST(CatalogFonts, EveryCaptionShowsWholeWithBothCatalogues) {
  const std::pair<const char*, mdlGlobal::MessageCatalog> catalogues[] = {
      {"built-in", mdlGlobal::MessageCatalog()},
      {"tessaly-en.ini", mdlGlobal::MessageCatalog(mdlGlobal::MessageFile::Load(
                             TESSALY_SOURCE_DIR "/examples/tessaly-en.ini"))}};
  // Stops the test if the example file did not supply its text, since the second pass would then
  // not measure that file's captions.
  ASSERT_EQ(catalogues[1].second.Text(mdlGlobal::Caption::PATH), "Choose Folder");
  for (const auto& [name, catalog] : catalogues) {
    Program program;
    program.catalog = catalog;
    testing::ScriptedPrompts prompts;
    frmMain main(program, prompts);
    // Declared after its parent so that it is destroyed first; the other way round, the parent
    // would delete an object on the stack.
    frmAbout about(&main);
    for (const QWidget* window :
         std::initializer_list<const QWidget*>{&main, &main.Viewer(), &main.PathDialog(), &about}) {
      ExpectWholeCaptions(window, name);
    }
  }
}

TEST(CatalogFonts, ACaptionTooWideForItsControlGetsAtMostOnePointLess) {
  QLabel wide(QStringLiteral("Image Count"));
  wide.setFont(QFont(QStringLiteral("IPAexGothic"), 8));
  // Ten pixels cannot hold this text at 7 points either, so the result shows that the shrinking
  // stops after one point, 8 to 7.
  wide.setFixedWidth(10);
  FitCaption(&wide);
  EXPECT_EQ(wide.font().pointSizeF(), 7.0);

  QLabel roomy(QStringLiteral("Image Count"));
  roomy.setFont(QFont(QStringLiteral("IPAexGothic"), 8));
  roomy.setFixedWidth(200);
  FitCaption(&roomy);
  EXPECT_EQ(roomy.font().pointSizeF(), 8.0);
}

}  // namespace
}  // namespace tessaly
