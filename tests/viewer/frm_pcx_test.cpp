/*
 * Drives the viewer window through its own controls and checks what reaches the sprite rows, the
 * viewer state and the drawn surface. Viewer plays the main window: it loads three sprites from an
 * SFF file written for the test, hands the window the row model and two callbacks, and Select
 * replays the steps that show a row. Messages and file dialogs are answered by a script, so an
 * answer has to be queued before the action that asks for it, and one left over fails the test.
 * Tests about real focus changes call ShowActive first.
 */
#include "viewer/frm_pcx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/message_file.h"
#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "archive/sprite_rows.h"
#include "mainwin/qt_text.h"
#include "mainwin/sprite_list_model.h"
#include "platform/file_io.h"
#include "support/pcx_writer.h"
#include "support/scripted_prompts.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/window_controls.h"
#include "viewer/drawing_area.h"
#include "viewer/viewer_state.h"

namespace tessaly {
namespace {

using testing::Control;
using viewer::kBlack;
using viewer::kWhite;

// The built-in texts, expected as long as no catalog with its own wording is applied.
const QString kNumberMessage = QString::fromUtf8("数値を入力して下さい。");
const QString kRangeMessage = QString::fromUtf8("100～400の数値を入力して下さい！");

// The sprites of the fixture file. The small one has index 0 (drawn green by the ramp palette)
// at its top-left pixel; the wide one reaches past both sides of the drawing area at 100 %.
testing::PcxImage Image(int width, int height, unsigned seed) {
  testing::PcxImage image;
  image.width = width;
  image.height = height;
  image.pixels = testing::MixedPixels(width, height, seed);
  // Replaces whatever the seed gave: the background and scrolling tests look for index 0 at
  // exactly this pixel.
  image.pixels[0] = 0;
  image.palette = testing::RampPalette();
  return image;
}

testing::SffSprite Sprite(int group, int item, int ax, int ay, const testing::PcxImage& image) {
  testing::SffSprite sprite = testing::ImageSprite(group, item, image, 0);
  sprite.axis_x = ax;
  sprite.axis_y = ay;
  return sprite;
}

// An opened fixture SFF file, its rows in a model, a viewer window over a fresh viewer state,
// and the main window's side faked: SelItem, the list's selection and SelectList.
struct Viewer {
  // The order of the members matters: the model is built over rows, and win over state, prompts
  // and cdl1. As members are destroyed in reverse, the window goes before what it refers to.
  testing::TempFolder folder;
  SffArchive archive;
  SpriteList rows;
  SpriteListModel model{rows};
  viewer::ViewerState state;
  testing::ScriptedPrompts prompts;
  FileDialogSettings cdl1;
  // Counts from 1, with 0 for no row, while selected counts from 0, with -1 for none.
  int selItem = 0;
  int selected = -1;
  frmPCX win{state, prompts, cdl1};

  // Without rows the archive is still loaded and only the list is emptied, so the window has a
  // model of no rows. The checks are EXPECT because a constructor cannot hold googletest's fatal
  // assertions.
  explicit Viewer(bool withRows = true) {
    testing::SffDescription sff;
    // Group 10 is 6 x 5 with axis (2, 4), group 20 is 4 x 4 with axis (1, 1), and group 30 is 300
    // x 20 with axis (150, 10). The numbers expected in the tests follow from these.
    sff.sprites = {Sprite(10, 3, 2, 4, Image(6, 5, 1)), Sprite(20, 7, 1, 1, Image(4, 4, 2)),
                   Sprite(30, 0, 150, 10, Image(300, 20, 3))};
    testing::WriteSff(folder / "fixture.sff", sff);
    EXPECT_EQ(
        mdlMain::LoadSff(folder / "fixture.sff", "fixture.sff", archive, rows, [] { return true; })
            .outcome,
        mdlMain::LoadOutcome::Loaded);
    if (!withRows) rows.Clear();
    // The rows were filled and perhaps cleared behind the model's back, so it has to be told
    // before the window uses it.
    model.Reset();
    // The callbacks read the members when they are called, so a test can move the selection just
    // by assigning to selected. They hold this, so a Viewer must stay where it was built.
    win.AttachRows(
        &model, [this] { return selItem; }, [this] { return selected; });
  }
  // Catches a message or dialog that was expected and did not come, which a test looking just at
  // the rows would miss.
  ~Viewer() { EXPECT_TRUE(prompts.Exhausted()) << "an answer was not asked for"; }

  // On a miss it records a failure and returns row 0, so the test goes on with a valid index
  // instead of a negative one.
  int RowOfGroup(const std::string& group) const {
    for (int r = 0; r < rows.RowCount(); ++r) {
      if (rows.Text(r, Column::GroupNo) == group) return r;
    }
    ADD_FAILURE() << "no row of group " << group;
    return 0;
  }

  // What the main window's SelectList does with the row.
  void Select(int row) {
    // Set before the fields are filled: changing a field's text writes it into the current row, so
    // with the old row still current the new sprite's numbers would land there.
    selected = row;
    selItem = row + 1;
    // Fills the buffer and the palette that SetPcx and PcxRle work on next, so it comes before
    // them.
    mdlMain::LoadSpriteImage(archive, rows, row, state.PcxBuffer, state.PcxPalette,
                             [this] { state.PalletSet(); });
    // A failure here leaves Select alone; the calling test carries on.
    ASSERT_TRUE(win.SetPcx());
    win.PcxRle();
    Control<QLineEdit>(win, "txtGroup").setText(Q(rows.Text(row, Column::GroupNo)));
    Control<QLineEdit>(win, "txtItem").setText(Q(rows.Text(row, Column::ItemNo)));
    Control<QLineEdit>(win, "txtX").setText(Q(rows.Text(row, Column::AxisX)));
    Control<QLineEdit>(win, "txtY").setText(Q(rows.Text(row, Column::AxisY)));
    Control<QCheckBox>(win, "chkPallet").setChecked(rows.Text(row, Column::PalType) == "1");
    // Run after the axis fields are filled and before the draw, as it sets the scroll bars for the
    // new image: a width of 300 gives a range up to 299.
    win.intScr();
    win.ViewPCX();
  }
  int SelectGroup(const std::string& group) {
    const int row = RowOfGroup(group);
    Select(row);
    return row;
  }

  // Shown and active, so that focus changes are real ones.
  void ShowActive() {
    // A window that is not active gets no focus events, so setFocus would not run the checks made
    // on leaving a field.
    win.show();
    win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
  }

  std::string Cell(int row, Column column) const { return rows.Text(row, column); }

  // Change PCX to plain.pcx in pcxFolder, a PCX file without run-length encoding, which the
  // viewer does not take; the message it gives answered.
  void ChangePcxToAnUnsupportedFile(const testing::TempFolder& pcxFolder) {
    // The pixels and size are ordinary; the encoding byte of 0 alone is what makes the file one
    // the viewer refuses.
    testing::PcxImage unsupported = Image(8, 3, 4);
    unsupported.encoding = 0;
    ASSERT_FALSE(
        platform::WriteWholeFile(pcxFolder / "plain.pcx", testing::EncodePcx(unsupported)));
    // Both answers are queued before the click, because the click runs the whole handler, dialog
    // and message included, before it returns.
    prompts.ChooseFile(Q(pcxFolder / "plain.pcx"));
    prompts.Answer(MessageAnswer::Ok);
    Control<QPushButton>(win, "cmdChangePCX").click();
  }
};

// Every text written into one column, in order.
struct Writes {
  // Create it after the row is selected, or the writes made while the fields are filled are
  // counted too. The connection is not undone, so no row may change once a Writes is gone while
  // its Viewer lives. Just the top-left index of a change is looked at, which suits writes of a
  // single cell.
  std::vector<std::string> texts;
  Writes(Viewer& v, Column column) {
    QObject::connect(&v.model, &QAbstractItemModel::dataChanged,
                     [this, &v, column](const QModelIndex& index) {
                       if (index.column() == static_cast<int>(column)) {
                         texts.push_back(v.Cell(index.row(), column));
                       }
                     });
  }
};

// Sends real key events one by one, so handlers run for each intermediate text, as "1" and then
// "12". A character outside Latin-1 would become 0, so keep to plain keys.
void Type(QLineEdit* field, const QString& keys) {
  for (QChar key : keys) QTest::keyClick(field, key.toLatin1());
}

TEST(frmPCX, LoadsAtItsDesignLayout) {
  Viewer v(false);
  EXPECT_EQ(v.win.size(), QSize(344, 240));
  EXPECT_EQ(v.win.windowTitle(), "Tessaly - Screen");
  // The flags are tested together: the result is zero only if neither the minimise nor the
  // maximise button is asked for.
  EXPECT_FALSE(v.win.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Control<QScrollBar>(v.win, "scrlH").geometry(), QRect(0, 184, 217, 17));
  EXPECT_EQ(Control<QScrollBar>(v.win, "scrlV").geometry(), QRect(216, 0, 17, 185));
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtX").geometry(), QRect(52, 12, 41, 17));
  EXPECT_EQ(Control<QPushButton>(v.win, "cmdAxisUp").parentWidget(),
            &Control<QGroupBox>(v.win, "fraAxis"));
  for (QLineEdit* field :
       {&Control<QLineEdit>(v.win, "txtGroup"), &Control<QLineEdit>(v.win, "txtItem"),
        &Control<QLineEdit>(v.win, "txtX"), &Control<QLineEdit>(v.win, "txtY")}) {
    EXPECT_EQ(field->text(), "0");
  }
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtZoom").text(), "100");
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").value(), 100);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").minimum(), 100);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").maximum(), 400);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").singleStep(), 100);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").pageStep(), 100);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").tickInterval(), 100);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Control<QPushButton>(v.win, "cmdAxisLeft").cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(Control<QCheckBox>(v.win, "chkBgDel").isChecked());
  EXPECT_FALSE(Control<QCheckBox>(v.win, "chkBgWhite").isChecked());

  // The expected order of the Tab key, from the horizontal scroll bar to the PCX button. The wrap
  // from the last back to the first is covered by the test of the scroll bars' focus.
  const QWidget* order[] = {
      &Control<QScrollBar>(v.win, "scrlH"),         &Control<QScrollBar>(v.win, "scrlV"),
      &Control<QLineEdit>(v.win, "txtZoom"),        &Control<QSlider>(v.win, "sldZoom"),
      &Control<QCheckBox>(v.win, "chkBgDel"),       &Control<QCheckBox>(v.win, "chkBgWhite"),
      &Control<QLineEdit>(v.win, "txtGroup"),       &Control<QLineEdit>(v.win, "txtItem"),
      &Control<QLineEdit>(v.win, "txtX"),           &Control<QLineEdit>(v.win, "txtY"),
      &Control<QPushButton>(v.win, "cmdAxisUp"),    &Control<QPushButton>(v.win, "cmdAxisLeft"),
      &Control<QPushButton>(v.win, "cmdAxisRight"), &Control<QPushButton>(v.win, "cmdAxisDown"),
      &Control<QCheckBox>(v.win, "chkPallet"),      &Control<QPushButton>(v.win, "cmdChangePCX")};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    // Qt's focus chain also holds widgets that take no focus, such as labels, so these are passed
    // over before comparing.
    const QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << i;
  }
}

TEST(frmPCX, AxisButtonsShowArrowsPointingTheWayTheyMoveTheImage) {
  Viewer v(false);
  const std::pair<QPushButton*, QPoint> buttons[] = {
      {&Control<QPushButton>(v.win, "cmdAxisUp"), {0, -1}},
      {&Control<QPushButton>(v.win, "cmdAxisLeft"), {-1, 0}},
      {&Control<QPushButton>(v.win, "cmdAxisRight"), {1, 0}},
      {&Control<QPushButton>(v.win, "cmdAxisDown"), {0, 1}}};
  for (const auto& [button, way] : buttons) {
    EXPECT_TRUE(button->text().isEmpty());
    const QImage arrow = button->icon().pixmap(button->iconSize()).toImage();
    ASSERT_FALSE(arrow.isNull());
    // A triangle's weight lies toward its base, away from the tip that points the way.
    int painted = 0;
    // Sums how far each painted pixel lies from the centre along the way the arrow should point.
    // For the up arrow, with way (0, -1), a pixel 2 below the centre adds -2; the wide base lies
    // below, so the sum is negative. An arrow turned round would give a positive one.
    int toward_tip = 0;
    const QPoint centre((arrow.width() - 1) / 2, (arrow.height() - 1) / 2);
    for (int y = 0; y < arrow.height(); ++y) {
      for (int x = 0; x < arrow.width(); ++x) {
        // Transparent pixels are not part of the triangle and would even out the sum.
        if (qAlpha(arrow.pixel(x, y)) == 0) continue;
        ++painted;
        toward_tip += QPoint::dotProduct(QPoint(x, y) - centre, way);
      }
    }
    EXPECT_GT(painted, 10) << way.x() << "," << way.y();
    EXPECT_LT(toward_tip, 0) << way.x() << "," << way.y();
  }
}

TEST(frmPCX, CatalogSetsCaptionsAndFontsButFieldsKeepTheirDesignFont) {
  Viewer v(false);
  // Taken before the catalog is applied, to compare with afterwards.
  const QFont design = Control<QLineEdit>(v.win, "txtGroup").font();
  // The catalog names few captions on purpose: chkBgWhite is not among them and has to keep its
  // built-in text. The doubled ampersand is Qt's way to write a plain one, and title() returns it
  // still doubled.
  mdlGlobal::MessageCatalog catalog(mdlGlobal::MessageFile::FromBytes(
      "[FONT]\nNAME=Serif\nSIZE=11\n[CAPTION]\nPCX=Bildschirm\nPCX_GROUP=Gruppe\n"
      "PCX_ZOOM=Vergr&&\n"));
  v.win.ApplyCatalog(catalog);
  EXPECT_EQ(v.win.windowTitle(), "Bildschirm");
  EXPECT_EQ(Control<QLabel>(v.win, "lblGroup").text(), "Gruppe");
  EXPECT_EQ(Control<QGroupBox>(v.win, "fraZoom").title(), "Vergr&&");
  EXPECT_EQ(Control<QCheckBox>(v.win, "chkBgWhite").text(), "White BackColor");
  EXPECT_EQ(v.win.font().pointSize(), 12);
  EXPECT_EQ(v.win.font().family(), "Serif");
  EXPECT_EQ(Control<QPushButton>(v.win, "cmdChangePCX").font().pointSize(), 11);
  EXPECT_EQ(Control<QLabel>(v.win, "lblGroup").font().pointSize(),
            10);  // "Gruppe" is too wide for 11 pt there
  EXPECT_EQ(Control<QPushButton>(v.win, "cmdChangePCX").font().family(), "Serif");
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtGroup").font(), design);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").font().pointSize(), design.pointSize());
}

TEST(frmPCX, DrawingRegionShowsTheCoreSurface) {
  Viewer v;
  v.SelectGroup("10");
  // Stops here if the sprite was not decoded, since comparing an empty area pixel by pixel would
  // tell little.
  ASSERT_EQ(v.state.Grid.GridWidth(), 6);
  const QImage shot = v.win.grab(QRect(0, 0, 216, 184)).toImage();
  const QRgb background = v.win.palette().color(QPalette::Window).rgb();
  int imagePixels = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const std::uint32_t core = v.state.Surface.At(x, y);
      // A pixel left unset shows the window's own background. The others are turned from 0xBBGGRR
      // into Qt's order: 0x0000F0 becomes qRgb(240, 0, 0).
      const QRgb expected = core == viewer::kUnsetPixel
                                ? background
                                : qRgb(core & 0xFF, (core >> 8) & 0xFF, (core >> 16) & 0xFF);
      ASSERT_EQ(shot.pixel(x, y), expected) << x << "," << y;
      if (core != kBlack) ++imagePixels;
    }
  }
  // The sprite covers 6 x 5 = 30 pixels, so a count above 30 needs the marker to be drawn as well.
  EXPECT_GT(imagePixels, 30);  // the sprite and the marker, not an empty black area
}

// Counts the paint events each watched widget receives.
class Paints : public QObject {
 public:
  // Each widget starts at 0, so one that is not painted still has a count. Asking Of for a widget
  // not listed here throws from at().
  explicit Paints(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets) {
      widget->installEventFilter(this);
      counts_[widget] = 0;
    }
  }
  int Of(QWidget* widget) const { return counts_.at(widget); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because the filter is installed on widgets alone. Returning false lets the
    // event through, so the widget still paints.
    if (event->type() == QEvent::Paint) ++counts_[static_cast<QWidget*>(watched)];
    return false;
  }

 private:
  std::map<QWidget*, int> counts_;
};

TEST(frmPCX, ARedrawPaintsTheDrawingRegionAlone) {
  Viewer v;
  // A hidden window gets no paint events, so it has to be on screen for the counts to mean
  // something.
  v.ShowActive();
  v.SelectGroup("30");
  // Delivers the paints still pending from showing the window and selecting the sprite, so that
  // the counting starts from a settled window.
  QApplication::processEvents();
  Paints paints({&v.win, &Control<DrawingArea>(v.win, "picDraw"),
                 &Control<QScrollBar>(v.win, "scrlH"), &Control<QScrollBar>(v.win, "scrlV"),
                 &Control<QLabel>(v.win, "lblDummy"), &Control<QLabel>(v.win, "lblDummy2"),
                 &Control<QLabel>(v.win, "lblDummy3")});
  v.win.ViewPCX();
  // ViewPCX asks for a repaint, which arrives as an event; without this call the count could still
  // be 0.
  QApplication::processEvents();
  EXPECT_EQ(paints.Of(&Control<DrawingArea>(v.win, "picDraw")), 1);
  for (QWidget* other : std::initializer_list<QWidget*>{
           &v.win, &Control<QScrollBar>(v.win, "scrlH"), &Control<QScrollBar>(v.win, "scrlV"),
           &Control<QLabel>(v.win, "lblDummy"), &Control<QLabel>(v.win, "lblDummy2"),
           &Control<QLabel>(v.win, "lblDummy3")}) {
    EXPECT_EQ(paints.Of(other), 0) << other->metaObject()->className();
  }
}

TEST(frmPCX, ItemFieldWritesEveryKeystroke) {
  Viewer v;
  const int row = v.SelectGroup("10");
  Writes item(v, Column::ItemNo);
  // With the old "3" selected, the first key replaces it. Otherwise the writes would begin with
  // the old digit.
  Control<QLineEdit>(v.win, "txtItem").selectAll();
  Type(&Control<QLineEdit>(v.win, "txtItem"), "12");
  EXPECT_EQ(item.texts, (std::vector<std::string>{"1", "12"}));
  EXPECT_EQ(v.Cell(row, Column::ItemNo), "12");
}

TEST(frmPCX, NumberFieldsWriteTheNormalisedNumber) {
  struct Case {
    const char* field;
    const char* text;
    Column column;
    const char* written;  // nullptr: refused with the message, row unchanged
  };
  // Halves go to the even neighbour: 3.5 gives 4, but 2.5 gives 2 and .5 gives 0. Numbers past 16
  // bits are kept, as 40000 shows, and the limit is the signed 32-bit range: 2147483648 is one too
  // many. A thousands comma and a hex prefix are refused.
  const Case cases[] = {
      {"txtItem", "3.5", Column::ItemNo, "4"},
      {"txtItem", "2.5", Column::ItemNo, "2"},
      {"txtItem", " 12 ", Column::ItemNo, "12"},
      {"txtItem", "1e2", Column::ItemNo, "100"},
      {"txtItem", "+5", Column::ItemNo, "5"},
      {"txtItem", ".5", Column::ItemNo, "0"},
      {"txtX", "40000", Column::AxisX, "40000"},
      {"txtY", "-2147483648", Column::AxisY, "-2147483648"},
      {"txtItem", "2147483648", Column::ItemNo, nullptr},
      {"txtX", "1,000", Column::AxisX, nullptr},
      {"txtY", "0x10", Column::AxisY, nullptr},
  };
  for (const Case& c : cases) {
    // A new window for each case, so a refused text or an earlier message does not carry over into
    // the next one.
    Viewer v;
    const int row = v.SelectGroup("10");
    const std::string before = v.Cell(row, c.column);
    // Queued for refused cases alone: a message missing there leaves an answer over, and the
    // destructor reports it.
    if (!c.written) v.prompts.Answer(MessageAnswer::Ok);
    QLineEdit& field = Control<QLineEdit>(v.win, c.field);
    field.setText(c.text);
    EXPECT_EQ(v.Cell(row, c.column), c.written ? c.written : before) << c.text;
    if (!c.written) {
      ASSERT_EQ(v.prompts.messages.size(), 1u) << c.text;
      EXPECT_EQ(v.prompts.messages[0].text, kNumberMessage);
      EXPECT_EQ(v.prompts.messages[0].icon, MessageIcon::Warning);
      // The window is not shown here, so its own focusWidget is asked rather than the
      // application's.
      EXPECT_EQ(v.win.focusWidget(), &field) << c.text;
    }
  }
}

TEST(frmPCX, AxisFieldRefusesALoneMinusThenMovesTheDrawing) {
  Viewer v;
  v.ShowActive();
  const int row = v.SelectGroup("10");
  const std::int32_t originBefore = v.state.Fields.ImageOriginX;
  const std::vector<std::uint32_t> before = v.state.Surface.Pixels();
  Control<QLineEdit>(v.win, "txtX").setFocus();
  Control<QLineEdit>(v.win, "txtX").selectAll();
  v.prompts.Answer(MessageAnswer::Ok);
  // The message comes on the minus, but the text stays in the field with the cursor after it, so
  // the 5 typed next makes "-5". Clearing the field on refusal would make negative numbers
  // impossible to type.
  Type(&Control<QLineEdit>(v.win, "txtX"), "-");
  ASSERT_EQ(v.prompts.messages.size(), 1u);
  EXPECT_EQ(v.prompts.messages[0].text, kNumberMessage);
  EXPECT_EQ(QApplication::focusWidget(), &Control<QLineEdit>(v.win, "txtX"));
  EXPECT_EQ(v.Cell(row, Column::AxisX), "2");
  Type(&Control<QLineEdit>(v.win, "txtX"), "5");
  EXPECT_EQ(v.Cell(row, Column::AxisX), "-5");
  // The image starts at the axis point less the axis, so going from 2 to -5 moves it 2 - (-5) = 7
  // pixels to the right.
  EXPECT_EQ(v.state.Fields.ImageOriginX, originBefore + 7);  // axis 2 to -5 at 100 %
  EXPECT_NE(v.state.Surface.Pixels(), before);

  // Emptying the Y field: the message at once, the row keeps the last number.
  v.prompts.Answer(MessageAnswer::Ok);
  // An empty text is not a number either. The row keeps 4, so the field and the row differ until a
  // number is typed.
  Control<QLineEdit>(v.win, "txtY").clear();
  EXPECT_EQ(v.prompts.messages.size(), 2u);
  EXPECT_EQ(v.Cell(row, Column::AxisY), "4");
  EXPECT_EQ(QApplication::focusWidget(), &Control<QLineEdit>(v.win, "txtY"));
}

TEST(frmPCX, GroupIsTakenOnlyWhenTheFocusLeavesItWithinTheWindow) {
  Viewer v;
  v.ShowActive();
  const int first = v.SelectGroup("10");
  Control<QLineEdit>(v.win, "txtGroup").setFocus();
  Control<QLineEdit>(v.win, "txtGroup").selectAll();
  Type(&Control<QLineEdit>(v.win, "txtGroup"), "70000");
  // Typing a group does not touch the row yet, unlike the item and axis fields, which write at
  // every key.
  EXPECT_EQ(v.Cell(first, Column::GroupNo), "10");
  Control<QLineEdit>(v.win, "txtItem").setFocus();
  EXPECT_EQ(v.Cell(first, Column::GroupNo), "70000");

  // Typed, not taken, and another row selected: the field shows the new row's group, and the
  // typed one reaches no row, also when the focus leaves the field later.
  Control<QLineEdit>(v.win, "txtGroup").setFocus();
  Control<QLineEdit>(v.win, "txtGroup").selectAll();
  Type(&Control<QLineEdit>(v.win, "txtGroup"), "55");
  // Selecting a row fills the group field by setText, which has to drop the pending "55" as well.
  // If it stayed pending, the focus change below would write it into the row of group 20.
  const int second = v.SelectGroup("20");
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtGroup").text(), "20");
  Control<QLineEdit>(v.win, "txtItem").setFocus();
  EXPECT_EQ(v.Cell(first, Column::GroupNo), "70000");
  EXPECT_EQ(v.Cell(second, Column::GroupNo), "20");
}

TEST(frmPCX, FocusToTheSliderTakesTheGroupWhileTheWindowIsInactive) {
  Viewer v;
  v.ShowActive();
  const int row = v.SelectGroup("10");
  Control<QLineEdit>(v.win, "txtGroup").setFocus();
  Control<QLineEdit>(v.win, "txtGroup").selectAll();
  Type(&Control<QLineEdit>(v.win, "txtGroup"), "42");

  // A second window takes the activation, so the viewer loses the keyboard while its group field
  // is still its focus widget.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(v.Cell(row, Column::GroupNo), "10");  // becoming inactive is no loss of focus
  // Within an inactive window, moving the focus brings no focus-out event to the field, so the
  // typed group has to be taken without relying on one.
  v.win.FocusZoomSlider();
  EXPECT_EQ(v.Cell(row, Column::GroupNo), "42");
  EXPECT_EQ(v.win.focusWidget(), &Control<QSlider>(v.win, "sldZoom"));
}

TEST(frmPCX, CloseBoxTakesTheGroupHidesAndTellsTheMainWindow) {
  Viewer v;
  v.ShowActive();
  const int row = v.SelectGroup("10");
  QSignalSpy closed(&v.win, &frmPCX::Closed);
  Control<QLineEdit>(v.win, "txtGroup").setFocus();
  Control<QLineEdit>(v.win, "txtGroup").selectAll();
  Type(&Control<QLineEdit>(v.win, "txtGroup"), "9");
  // The window is a member of Viewer, so closing has to hide it and not delete it; it is still
  // used below.
  v.win.close();
  EXPECT_FALSE(v.win.isVisible());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(v.Cell(row, Column::GroupNo), "9");
}

TEST(frmPCX, AxisButtonsStepTheFieldsAndMoveTheImage) {
  Viewer v;
  const int row = v.SelectGroup("10");
  // Set before the origin is read, because changing the axis moves the image at once.
  Control<QLineEdit>(v.win, "txtY").setText("5");
  const std::int32_t originY = v.state.Fields.ImageOriginY;
  // Moving the image up means a larger axis Y, since the image starts at the axis point less the
  // axis: 5 becomes 6 and the origin goes up by 1 at 100 %.
  Control<QPushButton>(v.win, "cmdAxisUp").click();
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtY").text(), "6");
  EXPECT_EQ(v.Cell(row, Column::AxisY), "6");
  EXPECT_EQ(v.state.Fields.ImageOriginY, originY - 1);  // up by ZoomFactor pixels

  Control<QLineEdit>(v.win, "txtX").setText("0");
  Control<QPushButton>(v.win, "cmdAxisLeft").click();
  EXPECT_EQ(v.Cell(row, Column::AxisX), "1");
  // From 1, two clicks to the right pass through 0 to -1, so the buttons do not stop at zero.
  Control<QPushButton>(v.win, "cmdAxisRight").click();
  Control<QPushButton>(v.win, "cmdAxisRight").click();
  EXPECT_EQ(v.Cell(row, Column::AxisX), "-1");
  Control<QPushButton>(v.win, "cmdAxisDown").click();
  EXPECT_EQ(v.Cell(row, Column::AxisY), "5");

  // A field that holds no number is left alone; one past the 32-bit range is refused.
  v.prompts.Answer(MessageAnswer::Ok);
  // The answer queued above is used up by this setText. The click that follows must bring no
  // second message, or the script would have no answer for it.
  Control<QLineEdit>(v.win, "txtY").setText("abc");
  Control<QPushButton>(v.win, "cmdAxisUp").click();
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtY").text(), "abc");
  Control<QLineEdit>(v.win, "txtX").setText("2147483647");
  v.prompts.Answer(MessageAnswer::Ok);
  // 2147483647 + 1 no longer fits 32 bits, so the new number is refused with a message and the row
  // keeps the old one.
  Control<QPushButton>(v.win, "cmdAxisLeft").click();
  EXPECT_EQ(v.Cell(row, Column::AxisX), "2147483647");
  EXPECT_EQ(v.prompts.messages.size(), 2u);
}

TEST(frmPCX, WithoutRowsOnlyTheNumberCheckRuns) {
  Viewer v(false);
  Control<QLineEdit>(v.win, "txtX").setText("3");
  // The axis fields hold valid numbers here, yet the button changes nothing, because there is no
  // row to move.
  Control<QPushButton>(v.win, "cmdAxisUp").click();
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtY").text(), "0");
  Control<QCheckBox>(v.win, "chkPallet").setChecked(true);
  Control<QPushButton>(v.win, "cmdChangePCX").click();  // no dialog: the script would fail on it
  v.prompts.Answer(MessageAnswer::Ok);
  // The number check does not depend on rows, so this still gives the one message counted below.
  Control<QLineEdit>(v.win, "txtItem").setText("x");
  EXPECT_EQ(v.prompts.messages.size(), 1u);
}

TEST(frmPCX, SharedPaletteBoxWritesPalTypeAndDrawsNothing) {
  Viewer v;
  const int row = v.SelectGroup("20");
  ASSERT_EQ(v.Cell(row, Column::PalType), "0");
  // Sharing the palette is a property of the row and not of the picture shown, so the pixels must
  // stay as they were.
  const std::vector<std::uint32_t> before = v.state.Surface.Pixels();
  Control<QCheckBox>(v.win, "chkPallet").setChecked(true);
  EXPECT_EQ(v.Cell(row, Column::PalType), "1");
  EXPECT_EQ(v.state.Surface.Pixels(), before);
  Control<QCheckBox>(v.win, "chkPallet").setChecked(false);
  EXPECT_EQ(v.Cell(row, Column::PalType), "0");
}

TEST(frmPCX, ChangePcxSetsTheSelectedRowsPathAndName) {
  Viewer v;
  const int shown = v.SelectGroup("10");
  const int other = v.RowOfGroup("20");
  // Separates the row shown from the row selected: the new file has to go to the selected one, and
  // the shown row's path stays empty.
  v.selected = other;  // the selection moved without updating the viewer
  testing::TempFolder pcxFolder;
  testing::PcxImage replacement = Image(8, 3, 4);
  ASSERT_FALSE(platform::WriteWholeFile(pcxFolder / "new.pcx", testing::EncodePcx(replacement)));
  // One settings object serves the window's dialogs. The folder set here has to be passed on,
  // while the overwrite warning has to be off for opening a file.
  v.cdl1.initial_folder = "/kept";
  v.cdl1.warn_overwrite = true;

  v.prompts.ChooseFile(Q(pcxFolder / "new.pcx"));
  Control<QPushButton>(v.win, "cmdChangePCX").click();
  ASSERT_EQ(v.prompts.file_requests.size(), 1u);
  const FileDialogSettings& asked = v.prompts.file_requests[0].settings;
  EXPECT_FALSE(v.prompts.file_requests[0].save);
  EXPECT_EQ(asked.title, "Select PCX File");
  EXPECT_EQ(asked.file_name, "USER.pcx");
  EXPECT_EQ(asked.filter, "画像ファイル (*.pcx *.png)|*.pcx *.png|");
  EXPECT_EQ(asked.initial_folder, "/kept");
  EXPECT_FALSE(asked.warn_overwrite);
  EXPECT_EQ(v.Cell(other, Column::PcxPath), pcxFolder.Path());
  EXPECT_EQ(v.Cell(other, Column::PcxName), "new.pcx");
  EXPECT_EQ(v.Cell(shown, Column::PcxPath), "");
  // The new picture is 8 x 3 where the sprite was 6 x 5, so the size alone shows that it was
  // loaded.
  EXPECT_EQ(v.state.Grid.GridWidth(), 8);
  EXPECT_EQ(v.state.Grid.GridHeight(), 3);

  // Cancelled: nothing changes.
  const std::vector<std::uint32_t> drawn = v.state.Surface.Pixels();
  v.selected = shown;
  // An answer of nullopt stands for the dialog being cancelled.
  v.prompts.ChooseFile(std::nullopt);
  Control<QPushButton>(v.win, "cmdChangePCX").click();
  EXPECT_EQ(v.Cell(shown, Column::PcxPath), "");
  // Group 10 is the first sprite of the archive, so its name is still the one made for index 0.
  EXPECT_EQ(v.Cell(shown, Column::PcxName), mdlMain::PcxNameOf(v.archive, 0));
  EXPECT_EQ(v.state.Surface.Pixels(), drawn);

  // No row selected: no dialog either.
  v.selected = -1;
  Control<QPushButton>(v.win, "cmdChangePCX").click();
  // Still the two earlier requests, the one that chose a file and the cancelled one.
  EXPECT_EQ(v.prompts.file_requests.size(), 2u);
}

TEST(frmPCX, ChangePcxToARefusedFileShowsWhyAndKeepsTheImage) {
  Viewer v;
  const int row = v.SelectGroup("10");
  testing::TempFolder pcxFolder;
  // The row's name is changed before the file is found unsuitable, so the row names plain.pcx
  // while the picture is still the old one.
  v.ChangePcxToAnUnsupportedFile(pcxFolder);
  ASSERT_EQ(v.prompts.messages.size(), 1u);
  EXPECT_EQ(v.prompts.messages[0].text,
            QString::fromUtf8("この形式のＰＣＸファイルは、本プログラムでは対応していません！"));
  EXPECT_EQ(v.prompts.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(v.Cell(row, Column::PcxName), "plain.pcx");  // the row names the refused file
  EXPECT_EQ(v.state.Grid.GridWidth(), 6);                // the previous image stays

  // Here the file cannot be read at all, which gives another message, one that also names the
  // path.
  v.prompts.ChooseFile(Q(pcxFolder / "missing.pcx"));
  v.prompts.Answer(MessageAnswer::Ok);
  Control<QPushButton>(v.win, "cmdChangePCX").click();
  ASSERT_EQ(v.prompts.messages.size(), 2u);
  EXPECT_TRUE(v.prompts.messages[1].text.startsWith(
      QString::fromUtf8("PCXファイルを読み込めませんでした。")));
  EXPECT_TRUE(v.prompts.messages[1].text.contains(Q(pcxFolder / "missing.pcx")));
  EXPECT_EQ(v.state.Grid.GridWidth(), 6);

  // A header that declares a grid far larger than its data can fill is of a kind not taken.
  testing::PcxImage huge;
  // Widths count from 0, so 32766 asks for 32767 columns and as many rows, over a billion cells. A
  // PCX run of two bytes gives at most 63 pixels, so 10 bytes fill 315 at the most.
  huge.x_max = 32766;
  huge.y_max = 32766;
  huge.bytes_per_line = 32767;
  huge.with_palette = false;
  ASSERT_FALSE(platform::WriteWholeFile(
      pcxFolder / "huge.pcx", testing::EncodePcxWithCodes(huge, std::vector<std::uint8_t>(10, 1))));
  v.prompts.ChooseFile(Q(pcxFolder / "huge.pcx"));
  v.prompts.Answer(MessageAnswer::Ok);
  Control<QPushButton>(v.win, "cmdChangePCX").click();
  ASSERT_EQ(v.prompts.messages.size(), 3u);
  EXPECT_EQ(v.prompts.messages[2].text,
            QString::fromUtf8("この形式のＰＣＸファイルは、本プログラムでは対応していません！\n\n"
                              "the header asks for a grid of 32767 x 32767 cells, more than its "
                              "10 bytes of pixel data can fill"));
  EXPECT_EQ(v.state.Grid.GridWidth(), 6);
}

TEST(frmPCX, ZoomBoxTypedThenTabbedEndsSnappedAfterTheKeyRelease) {
  Viewer v;
  v.ShowActive();
  v.SelectGroup("10");
  Control<QLineEdit>(v.win, "txtZoom").setFocus();
  Control<QLineEdit>(v.win, "txtZoom").selectAll();
  Type(&Control<QLineEdit>(v.win, "txtZoom"), "250");
  // Press and release are sent apart, because Tab moves the focus on the press and the release
  // then reaches the slider. Between the two the slider holds 250 and the picture is still at 100
  // %.
  QTest::keyPress(&Control<QLineEdit>(v.win, "txtZoom"), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), &Control<QSlider>(v.win, "sldZoom"));
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtZoom").text(), "250");
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").value(), 250);
  EXPECT_EQ(v.state.Fields.LastZoom, 100);  // no zoom update yet
  // The release on the slider runs the zoom update, which snaps to whole hundreds with halves to
  // the even one: 2.5 gives 200 here, and 3.5 gives 400 at the end of this test.
  QTest::keyRelease(&Control<QSlider>(v.win, "sldZoom"), Qt::Key_Tab);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").value(), 200);
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtZoom").text(), "200");
  EXPECT_EQ(v.state.Fields.LastZoom, 200);
  EXPECT_EQ(v.state.Fields.ImageOriginX, v.state.Fields.AxisPointX - 2 * 2);  // axis X 2 at 200 %

  // An arrow key and a mouse release on the slider run the update too.
  QTest::keyClick(&Control<QSlider>(v.win, "sldZoom"), Qt::Key_Right);
  EXPECT_EQ(v.state.Fields.LastZoom, 300);
  EXPECT_EQ(Control<QLineEdit>(v.win, "txtZoom").text(), "300");
  Control<QLineEdit>(v.win, "txtZoom").setFocus();
  Control<QLineEdit>(v.win, "txtZoom").setText("350");
  // Leaving the box passes 350 on to the slider without snapping it; the mouse release below does
  // that.
  Control<QCheckBox>(v.win, "chkBgDel").setFocus();
  ASSERT_EQ(Control<QSlider>(v.win, "sldZoom").value(), 350);
  QTest::mouseRelease(&Control<QSlider>(v.win, "sldZoom"), Qt::LeftButton);
  EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").value(), 400);
  EXPECT_EQ(v.state.Fields.LastZoom, 400);
}

TEST(frmPCX, ZoomBoxCheckOnLeavingTheBox) {
  // The number is first made whole, then held against 100 to 400, then rounded to tens, halves to
  // the even side. So 400.5 becomes 400 and passes, while 401 is refused although it would round
  // to 400; 155 gives 160 and 145 gives 140.
  const std::pair<const char*, const char*> cases[] = {
      {"155", "160"},  {"145", "140"},  {"100.5", "100"},     {"400.5", "400"}, {"401", nullptr},
      {"50", nullptr}, {"-5", nullptr}, {"4000000", nullptr}, {"abc", nullptr}};
  for (const auto& [typed, taken] : cases) {
    Viewer v(false);
    v.ShowActive();
    Control<QLineEdit>(v.win, "txtZoom").setFocus();
    Control<QLineEdit>(v.win, "txtZoom").setText(typed);
    // Queued before the focus moves, since leaving the box is what brings the message.
    if (!taken) v.prompts.Answer(MessageAnswer::Ok);
    Control<QCheckBox>(v.win, "chkBgWhite").setFocus();
    if (taken) {
      EXPECT_EQ(Control<QLineEdit>(v.win, "txtZoom").text(), taken) << typed;
      EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").value(), QString(taken).toInt()) << typed;
      EXPECT_TRUE(v.prompts.messages.empty()) << typed;
    } else {
      ASSERT_EQ(v.prompts.messages.size(), 1u) << typed;
      EXPECT_EQ(v.prompts.messages[0].text, kRangeMessage);
      EXPECT_EQ(v.prompts.messages[0].icon, MessageIcon::None);
      EXPECT_EQ(v.prompts.messages[0].buttons, MessageButtons::Ok);
      // A refused entry is put back to the zoom in use, and the focus returns to the box, although
      // the check box had just been given it.
      EXPECT_EQ(Control<QLineEdit>(v.win, "txtZoom").text(), "100") << typed;
      EXPECT_EQ(QApplication::focusWidget(), &Control<QLineEdit>(v.win, "txtZoom")) << typed;
      EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").value(), 100) << typed;
    }
    // Leaving the box sets its text and the slider, but the picture keeps its zoom until a key or
    // mouse release on the slider.
    EXPECT_EQ(v.state.Fields.LastZoom, 100) << typed;  // the zoom update did not run
  }
}

TEST(frmPCX, ReturnInTheZoomBoxChecksAndZoomsAsLeavingItAndTheSliderWould) {
  // Return runs both steps in one go, the rounding to tens and then to hundreds: 155 becomes 160
  // and then 200, and 250 becomes 200.
  const struct {
    const char* typed;
    int zoom;  // the zoom drawn after Return; 0: refused
  } cases[] = {{"400", 400}, {"250", 200}, {"155", 200}, {"100.5", 100}, {"401", 0}, {"abc", 0}};
  for (const auto& c : cases) {
    Viewer v;
    v.ShowActive();
    v.SelectGroup("10");
    Control<QLineEdit>(v.win, "txtZoom").setFocus();
    Control<QLineEdit>(v.win, "txtZoom").selectAll();
    Type(&Control<QLineEdit>(v.win, "txtZoom"), c.typed);
    if (c.zoom == 0) v.prompts.Answer(MessageAnswer::Ok);
    QTest::keyClick(&Control<QLineEdit>(v.win, "txtZoom"), Qt::Key_Return);
    // A refused entry leaves the zoom at the 100 % the window starts with.
    const int zoom = c.zoom == 0 ? 100 : c.zoom;
    EXPECT_EQ(v.prompts.messages.size(), c.zoom == 0 ? 1u : 0u) << c.typed;
    EXPECT_EQ(Control<QLineEdit>(v.win, "txtZoom").text(), QString::number(zoom)) << c.typed;
    EXPECT_EQ(Control<QSlider>(v.win, "sldZoom").value(), zoom) << c.typed;
    EXPECT_EQ(v.state.Fields.LastZoom, zoom) << c.typed;
    // Axis X 2, drawn at the zoom.
    EXPECT_EQ(v.state.Fields.ImageOriginX, v.state.Fields.AxisPointX - 2 * zoom / 100) << c.typed;
    // Return keeps the focus in the box, where Tab would move on to the slider.
    EXPECT_EQ(QApplication::focusWidget(), &Control<QLineEdit>(v.win, "txtZoom")) << c.typed;
  }
}

TEST(frmPCX, ScrollingToZeroAndBackLeavesThePictureFurtherRight) {
  Viewer v;
  v.SelectGroup("30");
  // The bar runs from 0 to the width less one, 300 - 1 = 299. It starts at 299 - (150 - 108) =
  // 257, and filling it in must not count as scrolling.
  ASSERT_EQ(Control<QScrollBar>(v.win, "scrlH").maximum(), 299);
  ASSERT_EQ(Control<QScrollBar>(v.win, "scrlH").value(), v.state.ScrollH.value());
  ASSERT_EQ(Control<QScrollBar>(v.win, "scrlH").value(),
            299 - (150 - 108));  // intScr's own setting moved nothing
  ASSERT_EQ(v.state.Fields.AxisPointX, 108);

  Control<QScrollBar>(v.win, "scrlH").setValue(10);
  const std::int32_t atTen = v.state.Fields.ImageOriginX;
  // The thumb moved 257 - 10 = 247 to the left, so the axis point goes from 108 to 355.
  EXPECT_EQ(v.state.Fields.AxisPointX, 108 + 257 - 10);  // thumb left: picture right
  // Going from 10 to 0 shifts the picture right by 10, but going back from 0 to 10 shifts nothing.
  // The picture therefore ends 10 further right than before, while the bar and LastScrollH are
  // both at 10 again.
  Control<QScrollBar>(v.win, "scrlH").setValue(0);
  EXPECT_EQ(v.state.Fields.ImageOriginX, atTen + 10);
  Control<QScrollBar>(v.win, "scrlH").setValue(10);
  EXPECT_EQ(v.state.Fields.ImageOriginX, atTen + 10);
  EXPECT_EQ(v.state.ScrollH.value(), 10);
  EXPECT_EQ(v.state.Fields.LastScrollH, 10);
}

TEST(frmPCX, ASmallSpriteAfterAWideOneStaysInView) {
  Viewer v;
  v.SelectGroup("30");
  ASSERT_EQ(Control<QScrollBar>(v.win, "scrlH").value(), 257);
  // With the maximum down to 6 - 1 = 5, Qt pulls the value from 257 to 5 and reports a change.
  // Taken as scrolling, that would push the small sprite 252 pixels to the right and out of view.
  v.SelectGroup("10");  // the bar's maximum drops to 5 below its value
  EXPECT_EQ(v.state.Fields.AxisPointX, 108);
  // The axis point 108 less the sprite's axis X of 2. In the same way the top row lies at 152 - 4
  // = 148, where the pixel is read below.
  EXPECT_EQ(v.state.Fields.ImageOriginX, 106);
  EXPECT_EQ(Control<QScrollBar>(v.win, "scrlH").maximum(), 5);
  EXPECT_EQ(Control<QScrollBar>(v.win, "scrlH").value(), v.state.ScrollH.value());
  EXPECT_EQ(v.state.Surface.At(106, 148), 0x00FF00u);  // the sprite's top-left pixel
}

TEST(frmPCX, ScrollBarsTakeTheTabFocusWithoutAFocusMark) {
  Viewer v;
  v.ShowActive();
  v.SelectGroup("30");
  // A style that marks a focused scroll bar's thumb; the window's own may draw no mark at all.
  QStyle* marking = QStyleFactory::create(QStringLiteral("Windows"));
  ASSERT_TRUE(marking);
  marking->setParent(&v.win);  // outlives the bars
  for (QScrollBar* bar :
       {&Control<QScrollBar>(v.win, "scrlH"), &Control<QScrollBar>(v.win, "scrlV")})
    bar->setStyle(marking);
  // The reference pictures have to be taken while neither bar has the focus, so it is put on the
  // button first.
  Control<QPushButton>(v.win, "cmdChangePCX").setFocus();
  const QImage horizontal = Control<QScrollBar>(v.win, "scrlH").grab().toImage();
  const QImage vertical = Control<QScrollBar>(v.win, "scrlV").grab().toImage();

  // The button is the last stop of the Tab order, so Tab wraps round to the horizontal bar.
  QTest::keyClick(&Control<QPushButton>(v.win, "cmdChangePCX"), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &Control<QScrollBar>(v.win, "scrlH"));
  EXPECT_EQ(Control<QScrollBar>(v.win, "scrlH").grab().toImage(), horizontal);
  QTest::keyClick(&Control<QScrollBar>(v.win, "scrlH"), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &Control<QScrollBar>(v.win, "scrlV"));
  EXPECT_EQ(Control<QScrollBar>(v.win, "scrlV").grab().toImage(), vertical);
}

TEST(frmPCX, BackgroundCheckBoxesRedraw) {
  Viewer v;
  v.SelectGroup("10");
  // The sprite's top-left pixel is index 0, green in the ramp palette; (0, 0) is background.
  const int x0 = v.state.Fields.ImageOriginX;
  const int y0 = v.state.Fields.ImageOriginY;
  ASSERT_EQ(v.state.Surface.At(x0, y0), 0x00FF00u);
  ASSERT_EQ(v.state.Surface.At(0, 0), kBlack);

  Control<QCheckBox>(v.win, "chkBgWhite").setChecked(true);
  EXPECT_EQ(v.state.Fields.BackgroundColor, kWhite);
  EXPECT_EQ(v.state.Surface.At(0, 0), kWhite);
  // The white background alone does not touch index 0, which keeps its palette green.
  EXPECT_EQ(v.state.Surface.At(x0, y0), 0x00FF00u);
  // With this box on, pixels of index 0 take the background colour of the moment: white here, and
  // black once the white box is cleared. The background corner does not depend on it.
  Control<QCheckBox>(v.win, "chkBgDel").setChecked(true);
  EXPECT_EQ(v.state.Surface.At(x0, y0), kWhite);
  Control<QCheckBox>(v.win, "chkBgWhite").setChecked(false);
  EXPECT_EQ(v.state.Surface.At(0, 0), kBlack);
  EXPECT_EQ(v.state.Surface.At(x0, y0), kBlack);
  Control<QCheckBox>(v.win, "chkBgDel").setChecked(false);
  EXPECT_EQ(v.state.Surface.At(x0, y0), 0x00FF00u);
}

TEST(frmPCX, TheEnglishSampleGivesThePcxAndTheZoomMessageEachItsOwnText) {
  Viewer v;
  // Loads the sample catalog from the source tree, so a message key missing or shared in that file
  // shows up here.
  v.win.ApplyCatalog(mdlGlobal::MessageCatalog(
      mdlGlobal::MessageFile::Load(TESSALY_SOURCE_DIR "/examples/tessaly-en.ini")));
  v.ShowActive();
  Control<QLineEdit>(v.win, "txtZoom").setFocus();
  Control<QLineEdit>(v.win, "txtZoom").setText("401");
  // Queued for the range message, which comes when the focus leaves the zoom box with 401 in it.
  v.prompts.Answer(MessageAnswer::Ok);
  Control<QCheckBox>(v.win, "chkBgWhite").setFocus();

  // Changing the PCX does nothing without a selected row, so one is selected before the second
  // message is brought about.
  v.SelectGroup("10");
  testing::TempFolder pcxFolder;
  v.ChangePcxToAnUnsupportedFile(pcxFolder);

  ASSERT_EQ(v.prompts.messages.size(), 2u);
  EXPECT_EQ(v.prompts.messages[0].text,
            QString::fromUtf8("100～400 : please enter a number in this range!"));
  EXPECT_EQ(v.prompts.messages[1].text, "This kind of PCX file is not supported!");
}

}  // namespace
}  // namespace tessaly
