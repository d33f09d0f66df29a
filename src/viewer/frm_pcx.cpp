/*
 * Builds the viewer window and ties its controls to the ViewerState, which decodes and draws, and
 * to the sprite list's row being edited. ShowRow loads a row's image and fills the fields; an
 * edited field goes through NumberField into the row and, for the axis, on to intScr and ViewPCX.
 * The state reads the zoom box, axis fields and background tick through a callback when it needs
 * them, so the controls must hold their new values before a redraw is asked for. Setting a field's
 * text from code runs the same handlers as typing, and several methods rely on that.
 */
#include "viewer/frm_pcx.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <initializer_list>
#include <utility>
#include <variant>

#include "archive/number_helpers.h"
#include "archive/palette_file.h"
#include "archive/pcx_export.h"
#include "archive/replaced_images.h"
#include "archive/text_helpers.h"
#include "mainwin/catalog_fonts.h"
#include "mainwin/control_name.h"
#include "mainwin/dropped_file.h"
#include "mainwin/fitted_indicator.h"
#include "mainwin/frm_about.h"
#include "mainwin/qt_text.h"
#include "mainwin/sprite_list_model.h"
#include "mainwin/twips.h"
#include "viewer/arrow_icon.h"
#include "viewer/drawing_area.h"
#include "viewer/renderer.h"
#include "viewer/view_placement.h"
#include "viewer/viewer_inputs.h"
#include "viewer/viewer_state.h"

namespace tessaly {
namespace {

using mdlGlobal::Caption;
using mdlGlobal::Msg;

// The scroll bars are 17 pixels thick whatever their design height.
constexpr int kScrollBarThickness = 17;

// Names and places a control and hands it back with its own type, so that creating, placing and
// storing it stay one expression.
template <typename Control>
Control* Place(Control* control, const char* name, const QRect& rect) {
  Named(control, name)->setGeometry(rect);
  return control;
}

// Takes the focus from the Tab key but marks neither itself nor its thumb when it has it.
class UnmarkedScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  // The focus flag is cleared only in the option used for painting; the bar still holds the focus
  // and still takes the arrow keys.
  void initStyleOption(QStyleOptionSlider* option) const override {
    QScrollBar::initStyleOption(option);
    option->state &= ~QStyle::State_HasFocus;
  }
};

QLabel* Filler(QWidget* parent, const char* name, const QRect& rect) {
  auto* label = Place(new QLabel(parent), name, rect);
  label->setAutoFillBackground(true);  // the window's background colour
  return label;
}

// A frame without a frame style, filled with the window's text colour; the one-pixel width or
// height of rect is what makes it look like a line.
QFrame* Line(QWidget* parent, const char* name, const QRect& rect) {
  auto* line = Place(new QFrame(parent), name, rect);
  line->setAutoFillBackground(true);
  line->setBackgroundRole(QPalette::WindowText);
  return line;
}

// Enter presses the focused button, as Space does.
QPushButton* Button(QWidget* parent, const char* name, const QRect& rect) {
  auto* button = Place(new QPushButton(parent), name, rect);
  button->setAutoDefault(true);
  return button;
}

// No caption: an arrow in the button's text colour says which way it moves the image.
QPushButton* AxisButton(QWidget* parent, const char* name, const QRect& rect,
                        Qt::ArrowType direction) {
  auto* button = Button(parent, name, rect);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(ArrowIcon(direction, button->palette().color(QPalette::ButtonText)));
  button->setIconSize(QSize(kArrowIconSize, kArrowIconSize));
  return button;
}

// Two kinds of refusal: a file that could not be read gives its path and the reason, each on its
// own line, while a file that was read but not accepted gives the general PCX message, with the
// reason below it only when there is one.
QString RefusalText(const mdlGlobal::MessageCatalog& catalog, const tessaly::PcxRefusal& refusal) {
  if (!refusal.unreadable) {
    const QString text = Q(catalog.Text(Msg::ERR_MSG_0_PCX));
    return refusal.reason.empty() ? text : text + "\n\n" + Q(refusal.reason);
  }
  return Q(catalog.Text(Msg::MSG_016_001)) + "\n\n" + Q(refusal.unreadable->path) + "\n" +
         Q(refusal.unreadable->reason);
}

}  // namespace

frmPCX::frmPCX(viewer::ViewerState& state, Prompts& prompts, FileDialogSettings& cdl1,
               QWidget* parent)
    : QWidget(parent), state_(state), prompts_(prompts), cdl1_(cdl1) {
  setFixedSize(PixelsOf(5160), PixelsOf(3600));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon());

  // Creation order is stacking order: the drawing at the bottom, the fillers over the parts of
  // the surface that lie outside the drawing area, the scroll bars and border lines on top.
  picDraw = Named(new DrawingArea(state_.Surface, this), "picDraw");
  // The drawing sits at the window's origin, the corner from which the fillers, scroll bars and
  // border lines are measured too.
  picDraw->move(0, 0);
  picDraw->setContextMenuPolicy(Qt::CustomContextMenu);
  lblDummy2 = Filler(this, "lblDummy2", TwipsRect(3480, 0, 3600, 51075));
  lblDummy3 = Filler(this, "lblDummy3", TwipsRect(-60, 2880, 3540, 2580));
  scrlH =
      Place(new UnmarkedScrollBar(Qt::Horizontal, this), "scrlH", TwipsRect(0, 2760, 3255, 255));
  scrlV = Place(new UnmarkedScrollBar(Qt::Vertical, this), "scrlV", TwipsRect(3240, 0, 255, 2775));
  scrlH->setFixedHeight(kScrollBarThickness);
  scrlV->setFixedWidth(kScrollBarThickness);
  lblDummy = Filler(this, "lblDummy", TwipsRect(3240, 2760, 255, 255));
  // Each line is one pixel longer than the distance to the other, so both cover the pixel where
  // they meet and the corner has no gap.
  Line1 = Line(this, "Line1", QRect(0, PixelsOf(3000), PixelsOf(3480) + 1, 1));
  Line2 = Line(this, "Line2", QRect(PixelsOf(3480), 0, 1, PixelsOf(3000) + 1));

  fraEdit = Place(new QGroupBox(this), "fraEdit", TwipsRect(3540, 0, 1575, 3075));
  lblGroup = Place(new QLabel(fraEdit), "lblGroup", TwipsRect(120, 180, 450, 210));
  txtGroup = Place(new QLineEdit(fraEdit), "txtGroup", TwipsRect(840, 180, 615, 255));
  lblItem = Place(new QLabel(fraEdit), "lblItem", TwipsRect(120, 420, 285, 210));
  txtItem = Place(new QLineEdit(fraEdit), "txtItem", TwipsRect(840, 420, 615, 255));
  fraAxis = Place(new QGroupBox(fraEdit), "fraAxis", TwipsRect(60, 660, 1455, 1575));
  lblX = Place(new QLabel(fraAxis), "lblX", TwipsRect(60, 180, 450, 210));
  txtX = Place(new QLineEdit(fraAxis), "txtX", TwipsRect(780, 180, 615, 255));
  lblY = Place(new QLabel(fraAxis), "lblY", TwipsRect(60, 420, 465, 210));
  txtY = Place(new QLineEdit(fraAxis), "txtY", TwipsRect(780, 420, 615, 255));
  cmdAxisUp = AxisButton(fraAxis, "cmdAxisUp", TwipsRect(900, 720, 255, 255), Qt::UpArrow);
  cmdAxisLeft = AxisButton(fraAxis, "cmdAxisLeft", TwipsRect(660, 960, 255, 255), Qt::LeftArrow);
  cmdAxisRight =
      AxisButton(fraAxis, "cmdAxisRight", TwipsRect(1140, 960, 255, 255), Qt::RightArrow);
  cmdAxisDown = AxisButton(fraAxis, "cmdAxisDown", TwipsRect(900, 1200, 255, 255), Qt::DownArrow);
  lblMove = Place(new QLabel(fraAxis), "lblMove", TwipsRect(60, 1260, 615, 210));
  chkPallet = Place(new QCheckBox(fraEdit), "chkPallet", TwipsRect(180, 2280, 1215, 225));
  cmdChangePCX = Button(fraEdit, "cmdChangePCX", TwipsRect(60, 2640, 1455, 375));

  fraZoom = Place(new QGroupBox(this), "fraZoom", TwipsRect(60, 3000, 1995, 555));
  txtZoom = Place(new QLineEdit(QStringLiteral("100"), fraZoom), "txtZoom",
                  TwipsRect(180, 180, 495, 270));
  Label1 = Place(new QLabel(QStringLiteral("%"), fraZoom), "Label1", TwipsRect(720, 180, 255, 255));
  sldZoom = Place(new QSlider(Qt::Horizontal, fraZoom), "sldZoom", TwipsRect(900, 180, 1035, 255));
  // Keys, page clicks and tick marks all move by 100, but a drag can stop in between; ZoomUpdate
  // snaps such a position.
  sldZoom->setRange(100, 400);
  sldZoom->setSingleStep(100);
  sldZoom->setPageStep(100);
  sldZoom->setTickInterval(100);
  sldZoom->setTickPosition(QSlider::TicksBelow);
  // Set before valueChanged is connected, so no zoom runs while the window is still being built.
  sldZoom->setValue(100);
  sldZoom->setCursor(Qt::PointingHandCursor);
  chkBgDel = Place(new QCheckBox(this), "chkBgDel", TwipsRect(2100, 3120, 1455, 225));
  chkBgWhite = Place(new QCheckBox(this), "chkBgWhite", TwipsRect(2100, 3360, 1635, 195));
  FitIndicator(chkBgDel);
  FitIndicator(chkBgWhite);

  lblGroup->setBuddy(txtGroup);
  lblItem->setBuddy(txtItem);
  lblX->setBuddy(txtX);
  lblY->setBuddy(txtY);
  lblMove->setBuddy(cmdAxisUp);
  ShowLabelsAsPlainText(*this);
  // The controls without a caption keep their design font when the message file sets the
  // window's.
  KeepDesignFont({scrlH, scrlV, fraEdit, txtGroup, txtItem, fraAxis, txtX, txtY, cmdAxisUp,
                  cmdAxisLeft, cmdAxisRight, cmdAxisDown, txtZoom, Label1, sldZoom});

  scrlH->setFocusPolicy(Qt::StrongFocus);
  scrlV->setFocusPolicy(Qt::StrongFocus);
  QWidget* tabOrder[] = {scrlH,        scrlV,       txtZoom,   sldZoom,     chkBgDel,  chkBgWhite,
                         txtGroup,     txtItem,     txtX,      txtY,        cmdAxisUp, cmdAxisLeft,
                         cmdAxisRight, cmdAxisDown, chkPallet, cmdChangePCX};
  // Each call links one neighbouring pair, so the 16 controls take 15 calls; the test on i + 1
  // stops before a pair would reach past the end.
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i], tabOrder[i + 1]);
  }
  // Gives the controls the texts of the default catalogue, which stand until ApplyCatalog brings
  // another.
  SetCaptions(catalog_);

  // The state calls this whenever it needs the inputs, so it sees the fields as they are at that
  // moment and no copy has to be kept in step. It captures this window, which is why the
  // destructor replaces it.
  state_.SetInputSource([this] {
    return viewer::ViewerInputs{txtZoom->text().toStdString(), txtX->text().toStdString(),
                                txtY->text().toStdString(), chkBgDel->isChecked()};
  });
  state_.surfaceDrawn = [this] { picDraw->ShowSurface(); };

  connect(scrlH, &QScrollBar::valueChanged, this, [this] { ScrollChanged(scrlH); });
  connect(scrlV, &QScrollBar::valueChanged, this, [this] { ScrollChanged(scrlV); });
  // Return in the zoom box takes the number as leaving the box would, then zooms as the slider
  // does at once, rather than at its next notification.
  connect(txtZoom, &QLineEdit::returnPressed, this, [this] {
    if (ZoomBoxCheck()) ZoomUpdate();
  });
  // ZoomUpdate and ZoomBoxCheck move the slider themselves; without the flag, that move would come
  // back here and start a second zoom from inside the first, or a zoom where only the box was
  // being checked.
  connect(sldZoom, &QSlider::valueChanged, this, [this] {
    if (!settingSlider_) ZoomUpdate();
  });
  // Lets eventFilter see the slider's key and mouse releases.
  sldZoom->installEventFilter(this);
  connect(chkBgDel, &QCheckBox::toggled, this, [this] { ViewPCX(); });
  connect(chkBgWhite, &QCheckBox::toggled, this,
          [this](bool white) { state_.SetWhiteBackColor(white); });
  // The item and axis fields are taken at every change of text. The group field has no such
  // connection: it is taken when the focus leaves it, in FocusMovedTo.
  connect(txtItem, &QLineEdit::textChanged, this,
          [this] { NumberField(txtItem, Column::ItemNo, false); });
  connect(txtX, &QLineEdit::textChanged, this, [this] { NumberField(txtX, Column::AxisX, true); });
  connect(txtY, &QLineEdit::textChanged, this, [this] { NumberField(txtY, Column::AxisY, true); });
  // Up and Left add 1 to the axis, Down and Right subtract 1: the image is placed by its axis
  // point, so a larger axis value moves the image up or to the left.
  connect(cmdAxisUp, &QPushButton::clicked, this, [this] { AxisStep(txtY, 1); });
  connect(cmdAxisDown, &QPushButton::clicked, this, [this] { AxisStep(txtY, -1); });
  connect(cmdAxisLeft, &QPushButton::clicked, this, [this] { AxisStep(txtX, 1); });
  connect(cmdAxisRight, &QPushButton::clicked, this, [this] { AxisStep(txtX, -1); });
  connect(chkPallet, &QCheckBox::toggled, this, &frmPCX::PalletClick);
  connect(cmdChangePCX, &QPushButton::clicked, this, &frmPCX::ChangePcx);
  // The position comes in the drawing area's own coordinates, while popup expects screen
  // coordinates.
  connect(picDraw, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PaletteMenu()->popup(picDraw->mapToGlobal(at)); });
  // Focus events reach only the active window, so the control that holds the focus within this
  // window is followed here; a change of the active window moves nothing.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now->window() == this) FocusMovedTo(now);
  });
  // A dropped file is taken by the window as a whole, never typed into a field.
  setAcceptDrops(true);
  for (QLineEdit* field : {txtGroup, txtItem, txtX, txtY, txtZoom}) field->setAcceptDrops(false);

  // Runs with the handlers connected; the zeros it writes are valid numbers and go no further,
  // since no rows are attached yet.
  Load();
}

// The state is only referenced here and may outlive the window, while both callbacks capture the
// window. The input source is replaced by one that returns default inputs, so the state still has
// something to call.
frmPCX::~frmPCX() {
  state_.SetInputSource([] { return viewer::ViewerInputs(); });
  state_.surfaceDrawn = nullptr;
}

// The fields are set first, so that the state finds zeros if it reads its inputs while loading;
// the scroll bars then copy the ranges and values it settled on.
void frmPCX::Load() {
  for (QLineEdit* field : {txtGroup, txtItem, txtX, txtY}) field->setText(QStringLiteral("0"));
  state_.Load();
  SyncScrollBars();
}

// The two callbacks count differently: selItem gives a row number starting at 1, as EditedRow
// expects, and selectedRow gives an index starting at 0, as ChangedRow expects. The model is kept
// as a pointer and not owned, so it has to stay alive as long as the window uses it.
void frmPCX::AttachRows(SpriteListModel* rows, std::function<int()> selItem,
                        std::function<int()> selectedRow) {
  rows_ = rows;
  selItem_ = std::move(selItem);
  selectedRow_ = std::move(selectedRow);
}

// The window's font passes down to child controls that have none of their own, so the captioned
// controls are then given theirs, one size smaller. Fitting comes last, once both the font and the
// text of each caption are in place.
void frmPCX::ApplyCatalog(const mdlGlobal::MessageCatalog& catalog) {
  catalog_ = catalog;
  setFont(CatalogFont(catalog, catalog.FontSize() + 1));
  const QFont captions = CatalogFont(catalog, catalog.FontSize());
  const std::initializer_list<QWidget*> captioned = {fraZoom,  lblGroup,  lblItem,   lblX,
                                                     lblY,     lblMove,   chkPallet, cmdChangePCX,
                                                     chkBgDel, chkBgWhite};
  for (QWidget* control : captioned) control->setFont(captions);
  SetCaptions(catalog);
  for (QWidget* control : captioned) FitCaption(control);
}

void frmPCX::SetCaptions(const mdlGlobal::MessageCatalog& catalog) {
  setWindowTitle(Q(catalog.Text(Caption::PCX)));
  fraZoom->setTitle(Q(catalog.Text(Caption::PCX_ZOOM)));
  lblGroup->setText(Q(catalog.Text(Caption::PCX_GROUP)));
  lblItem->setText(Q(catalog.Text(Caption::PCX_ITEM)));
  lblX->setText(Q(catalog.Text(Caption::PCX_X)));
  lblY->setText(Q(catalog.Text(Caption::PCX_Y)));
  lblMove->setText(Q(catalog.Text(Caption::PCX_MOVE)));
  chkPallet->setText(Q(catalog.Text(Caption::PCX_PALLET)));
  cmdChangePCX->setText(Q(catalog.Text(Caption::PCX_CHANGEPCX)));
  chkBgDel->setText(Q(catalog.Text(Caption::PCX_BGDEL)));
  chkBgWhite->setText(Q(catalog.Text(Caption::PCX_BGWHITE)));
}

bool frmPCX::SetPcx() {
  return Accepted(state_.SetPcx());
}

bool frmPCX::TakeSprite(const SffArchive& archive, const SpriteList& rows, int row) {
  return Accepted(state_.TakeSprite(archive, rows, row));
}

// A row without a folder, or one holding a converted image, is taken from the archive; any other
// is read from its file, whose path is the folder and name joined as they stand, so the folder
// must end with its separator. A refused image is reported and not decoded, but the fields are
// still filled. Filling them runs the change handlers, which write to the row EditedRow gives, so
// that must already be the row shown here.
void frmPCX::ShowRow(const SffArchive& archive, const SpriteList& rows, int row,
                     const std::optional<Palette>& sharedPalette) {
  const std::string folder = rows.Text(row, Column::PcxPath);
  bool taken;
  if (folder.empty() || mdlMain::IsConvertedImage(rows, row)) {
    taken = TakeSprite(archive, rows, row);
    if (taken && folder.empty() && sharedPalette &&
        mdlMain::TakesSharedPalette(archive, rows, row)) {
      // The shared palette takes the place of the one that came with the sprite, before the image
      // is decoded and drawn.
      state_.PcxPalette = *sharedPalette;
      state_.PalletSet();
    }
  } else {
    taken = OpenPcx(Q(folder + rows.Text(row, Column::PcxName)));
  }
  if (taken) PcxRle();
  // A field that already shows the text is left as it is: the same text set again changes
  // nothing and runs no change handler, but costs the field a new layout.
  const std::pair<QLineEdit*, Column> fields[] = {{txtGroup, Column::GroupNo},
                                                  {txtItem, Column::ItemNo},
                                                  {txtX, Column::AxisX},
                                                  {txtY, Column::AxisY}};
  for (const auto& [field, column] : fields) {
    const QString text = Q(rows.Text(row, column));
    if (field->text() != text) field->setText(text);
  }
  chkPallet->setChecked(rows.Text(row, Column::PalType) == "1");
  // Comes after the fields are filled, because the state takes the axis from their text when it
  // draws.
  intScr();
  ViewPCX();
}

bool frmPCX::OpenPcx(const QString& nam) {
  return Accepted(state_.OpenPcx(nam.toStdString()));
}

// Turns the state's answer into success or failure: no refusal means true; otherwise the user is
// told and false comes back. The critical icon is kept for files that could not be read.
bool frmPCX::Accepted(const std::optional<tessaly::PcxRefusal>& refusal) {
  if (!refusal) return true;
  ShowMessage(RefusalText(catalog_, *refusal),
              refusal->unreadable ? MessageIcon::Critical : MessageIcon::None);
  return false;
}

// A refusal is shown to the user, and the caller goes on with its remaining steps.
void frmPCX::PcxRle() {
  Accepted(state_.PcxRle());
}

// The state may have changed the scroll ranges and values, so the visible bars are brought into
// line straight after.
void frmPCX::intScr() {
  state_.intScr();
  SyncScrollBars();
}

void frmPCX::ViewPCX() {
  state_.ViewPCX();
}

void frmPCX::initSCR(viewer::ScreenColor tRGB) {
  state_.initSCR(tRGB);
}

void frmPCX::drawAxis(int px, int py, viewer::ScreenColor fc, viewer::ScreenColor bc) {
  state_.drawAxis(px, py, fc, bc);
}

// Clears the surface directly instead of having the state draw, so the drawing area is told here
// to show the result.
void frmPCX::ClearDrawing() {
  state_.Surface.Clear();
  picDraw->ShowSurface();
}

// Leaves an empty background with the axis cross at its default point, drawn black on white or
// white on any other colour. The zeros at the end run the fields' handlers: while EditedRow still
// gives a row, they are written into it.
void frmPCX::ShowNoImage() {
  state_.ForgetImage();
  const viewer::ScreenColor background = viewer::BackgroundColorFor(chkBgWhite->isChecked());
  const viewer::ScreenColor contrast =
      background == viewer::kWhite ? viewer::kBlack : viewer::kWhite;
  ClearDrawing();
  initSCR(background);
  drawAxis(viewer::kDefaultAxisPointX, viewer::kDefaultAxisPointY, contrast, background);
  for (QLineEdit* field : {txtGroup, txtItem, txtX, txtY}) field->setText(QStringLiteral("0"));
}

// Worked out from the text in the zoom box, not from the slider, so a number typed but not yet
// taken already counts.
std::int32_t frmPCX::Magnification() const {
  return viewer::ZoomFactor(viewer::ZoomPercent(txtZoom->text().toStdString()));
}

void frmPCX::FocusZoomSlider() {
  GiveFocus(sldZoom);
}

void frmPCX::closeEvent(QCloseEvent* event) {
  // As Show Screen does before it hides the viewer, so that a typed group is taken.
  FocusZoomSlider();
  QWidget::closeEvent(event);
  emit Closed();
}

void frmPCX::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  intScr();
  ViewPCX();
}

// When a key or mouse button is released, the slider's resting position is snapped and applied
// once more. Repeats of a held key are passed over, so only the real release counts. The event is
// not swallowed, and the slider handles it afterwards.
bool frmPCX::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sldZoom) {
    const bool keyUp =
        event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat();
    if (keyUp || event->type() == QEvent::MouseButtonRelease) ZoomUpdate();
  }
  return QWidget::eventFilter(watched, event);
}

// The bar's value goes to the state's model, and the model's range and value come back to both
// bars, so the bars end up showing what the state accepted.
void frmPCX::ScrollChanged(QScrollBar* bar) {
  viewer::ScrollBarModel& model = bar == scrlH ? state_.ScrollH : state_.ScrollV;
  model.setValue(bar->value());  // the core's handler shifts the view and redraws
  SyncScrollBars();
}

// Signals are blocked because a new range can move the bar by itself. With the bar at 200 and a
// model of maximum 120 and value 50, setRange pulls the bar to 120; unblocked, ScrollChanged would
// store 120 over the model's 50. The range also has to come before the value: a bar whose maximum
// is still 0 would cut 50 down to 0.
void frmPCX::SyncScrollBars() {
  const std::pair<QScrollBar*, const viewer::ScrollBarModel*> bars[] = {{scrlH, &state_.ScrollH},
                                                                        {scrlV, &state_.ScrollV}};
  for (const auto& [bar, model] : bars) {
    const QSignalBlocker quiet(bar);
    bar->setRange(0, model->maximum());
    bar->setValue(model->value());
  }
}

// setValue emits valueChanged before it returns, so the flag covers exactly the handler's run.
void frmPCX::SetSlider(int position) {
  settingSlider_ = true;
  sldZoom->setValue(position);
  settingSlider_ = false;
}

// The slider decides: its position is snapped and written back, then copied to the zoom box, and
// only then does the state zoom. The box goes first because the state reads the zoom from its
// text.
void frmPCX::ZoomUpdate() {
  SetSlider(viewer::SnappedZoom(sldZoom->value()));
  txtZoom->setText(QString::number(sldZoom->value()));
  state_.ZoomUpdate(sldZoom->value());
  SyncScrollBars();
}

// An accepted number is written back in plain form and the slider moved to it without zooming;
// zooming is left to the caller. Otherwise the permitted range is shown, the box returns to 100
// and the focus goes back to it.
bool frmPCX::ZoomBoxCheck() {
  if (const std::optional<std::int32_t> m =
          viewer::AcceptedZoomBox(txtZoom->text().toStdString())) {
    txtZoom->setText(QString::number(*m));
    SetSlider(*m);
    return true;
  }
  ShowMessage(QStringLiteral("100") + QChar(0xFF5E) + QStringLiteral("400") +
                  Q(catalog_.Text(Msg::ERR_MSG_0_ZOOM)),
              MessageIcon::None);
  txtZoom->setText(QStringLiteral("100"));
  GiveFocus(txtZoom);
  return false;
}

// Text that is not a whole number brings a warning and the focus back to the field, and the row
// keeps its old value. A valid number with no row being edited is dropped silently. Only the axis
// fields ask for a redraw, since group and item do not change the picture.
void frmPCX::NumberField(QLineEdit* field, Column column, bool redraw) {
  const std::optional<std::int32_t> n = mFuncs::ParseWholeNumber(field->text().toStdString());
  if (!n) {
    ShowMessage(Q(catalog_.Text(Msg::MSG_008_001)), MessageIcon::Warning);
    GiveFocus(field);
    return;
  }
  const int row = EditedRow();
  if (row < 0) return;
  rows_->SetText(row, column, QString::number(*n));
  if (redraw) {
    intScr();
    ViewPCX();
  }
}

// Changes only the field's text; the field's textChanged handler then stores the number and
// redraws. The sum is made in 64 bits, because 2147483647 + 1 would overflow 32.
void frmPCX::AxisStep(QLineEdit* field, int step) {
  if (!HasRows()) return;
  const std::optional<std::int32_t> n = mFuncs::ParseWholeNumber(field->text().toStdString());
  if (!n) return;
  // One past the 32-bit range is refused by the field's own number check.
  field->setText(QString::number(std::int64_t{*n} + step));
}

// Also runs when ShowRow sets the box, though only if the tick changes.
void frmPCX::PalletClick(bool ticked) {
  const int row = EditedRow();
  if (row < 0) return;
  rows_->SetText(row, Column::PalType, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

// The row whose image is to be replaced, as an index from 0. It is below 0 when there are no rows,
// no callback or no selection, and -1 when the index lies past the end, so callers test for a
// value below 0.
int frmPCX::ChangedRow() const {
  if (!HasRows()) return -1;
  const int row = selectedRow_ ? selectedRow_() : -1;
  return row < rows_->rowCount() ? row : -1;
}

void frmPCX::ChangePcx() {
  if (ChangedRow() < 0) return;
  // The dialog settings are shared with other dialogs, so every setting this one depends on is
  // written before it opens.
  cdl1_.warn_overwrite = false;
  cdl1_.file_name = QStringLiteral("USER.pcx");
  cdl1_.title = QStringLiteral("Select PCX File");
  cdl1_.filter = Q(catalog_.Text(Msg::MSG_065_001)) + QStringLiteral("|*.pcx *.png|");
  const std::optional<QString> path = prompts_.OpenFile(this, cdl1_);
  if (!path) return;
  ChangePcxTo(*path);
}

// Reached from the dialog and from a drop, so the row is looked up here and not taken from the
// caller.
void frmPCX::ChangePcxTo(const QString& path) {
  const int row = ChangedRow();
  if (row < 0) return;
  const std::string chosen = path.toStdString();
  // A PNG file is read and fitted to the archive's palettes before the row names it.
  if (!path.endsWith(QStringLiteral(".pcx"), Qt::CaseInsensitive)) {
    if (imageFileChosen_) imageFileChosen_(row, path);
    return;
  }
  // The path is split so that folder and name joined again give the whole path, which is how
  // ShowRow finds the file later.
  rows_->SetText(row, Column::PcxPath, Q(mdlGlobal::FolderOf(chosen)));
  rows_->SetText(row, Column::PcxName, Q(mdlGlobal::FileNameOf(chosen)));
  setCursor(Qt::WaitCursor);
  OpenPcx(path);
  unsetCursor();
  PcxRle();
  intScr();
  ViewPCX();
}

// Palettes are numbered from 0: 0 is the archive's own and k stands for files[k - 1], so two files
// are numbers 1 and 2. inForce uses the same numbering.
void frmPCX::SetPaletteChoices(std::vector<std::pair<QString, Palette>> files, bool ownPalette,
                               int inForce) {
  paletteFiles_ = std::move(files);
  ownPalette_ = ownPalette;
  paletteChosen_ = inForce;
}

// The callback gets no palette when the archive's own is chosen, and returns whether the choice
// was taken; only then does the tick in the menu move.
void frmPCX::OnPaletteChosen(std::function<bool(const std::optional<Palette>&)> chosen) {
  paletteChosen_callback_ = std::move(chosen);
}

// The menu is built anew each time, so its captions, entries and ticks follow the present state. A
// tick that Qt sets on a clicked entry whose palette was then refused is gone with the old menu.
QMenu* frmPCX::PaletteMenu() {
  // The menu shown before may still be handling its own events.
  if (paletteMenu_ != nullptr) paletteMenu_->deleteLater();
  paletteMenu_ = Named(new QMenu(this), "paletteMenu");
  auto add = [this](const QString& caption, int k) {
    QAction* action = paletteMenu_->addAction(caption, this, [this, k] { ChoosePalette(k); });
    action->setCheckable(true);
    action->setChecked(k == paletteChosen_);
    return action;
  };
  add(Q(catalog_.Text(Caption::PCX_PALETTE_OWN)), 0)->setEnabled(ownPalette_);
  for (std::size_t i = 0; i < paletteFiles_.size(); ++i) {
    add(paletteFiles_[i].first, static_cast<int>(i) + 1);
  }
  paletteMenu_->addSeparator();
  paletteMenu_->addAction(Q(catalog_.Text(Caption::PCX_PALETTE_OTHER)), this,
                          &frmPCX::ChooseOtherPaletteFile);
  paletteMenu_->addSeparator();
  QAction* onion =
      paletteMenu_->addAction(Q(catalog_.Text(Caption::PCX_ONION)), this, [this](bool ticked) {
        state_.onionSkin = ticked;
        ViewPCX();
      });
  onion->setCheckable(true);
  onion->setChecked(state_.onionSkin);
  // Whoever set this callback can add entries of its own below the standard ones.
  if (menuEntries_) menuEntries_(paletteMenu_);
  return paletteMenu_;
}

// The palette is copied out of the list before the callback runs, so a change to the list during
// the call does not touch it.
void frmPCX::ChoosePalette(int k) {
  std::optional<Palette> palette;
  if (k > 0) palette = paletteFiles_.at(static_cast<std::size_t>(k - 1)).second;
  if (paletteChosen_callback_ && paletteChosen_callback_(palette)) paletteChosen_ = k;
}

void frmPCX::ChooseOtherPaletteFile() {
  cdl1_.warn_overwrite = false;
  cdl1_.file_name = QString();
  cdl1_.title = QStringLiteral("Select Palette File");
  cdl1_.filter = QStringLiteral("Palette Files (*.act)|*.act|");
  const std::optional<QString> path = prompts_.OpenFile(this, cdl1_);
  if (!path) return;
  auto read = mdlMain::ReadPaletteFile(path->toStdString());
  if (auto* failure = std::get_if<platform::FileFailure>(&read)) {
    ShowMessage(
        Q(catalog_.Text(Msg::MSG_032_001)) + "\n\n" + Q(failure->path) + "\n" + Q(failure->reason),
        MessageIcon::Critical);
    return;
  }
  // Kept in the chooser, so that the user can go back to it while the archive stays open.
  paletteFiles_.emplace_back(Q(mdlGlobal::FileNameOf(path->toStdString())),
                             std::get<Palette>(read));
  // The new file is last, so its number equals the new size: after two files it becomes number 3,
  // at index 2. If the choice is refused, it stays in the menu without a tick.
  ChoosePalette(static_cast<int>(paletteFiles_.size()));
}

void frmPCX::RefuseDropsWhile(std::function<bool()> refused) {
  dropsRefused_ = std::move(refused);
}

namespace {

// The one PCX or PNG file a drag carries.
std::optional<QString> DroppedImage(const QMimeData* data) {
  if (std::optional<QString> path = DroppedFile(data, QStringLiteral(".pcx"))) return path;
  return DroppedFile(data, QStringLiteral(".png"));
}

}  // namespace

void frmPCX::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here brings no drop event, and the pointer shows that the file
  // will not be taken.
  if (!(dropsRefused_ && dropsRefused_()) && DroppedImage(event->mimeData())) {
    event->acceptProposedAction();
  }
}

void frmPCX::dropEvent(QDropEvent* event) {
  // Asked again, because the answer may have changed since the drag entered the window.
  if (dropsRefused_ && dropsRefused_()) return;
  if (std::optional<QString> path = DroppedImage(event->mimeData())) {
    event->acceptProposedAction();
    ChangePcxTo(*path);
  }
}

// The new holder is recorded before the old field is checked, because a failed check calls
// GiveFocus and so comes back here. Going from a bad group number to the item field: the holder
// becomes txtItem, the check fails, GiveFocus makes it txtGroup again, and leaving txtItem checks
// nothing, so the round ends.
void frmPCX::FocusMovedTo(QWidget* now) {
  if (now == focusHolder_) return;
  QWidget* left = std::exchange(focusHolder_, now);
  if (left == txtGroup) {
    NumberField(txtGroup, Column::GroupNo, false);
  } else if (left == txtZoom) {
    ZoomBoxCheck();
  }
}

// While the window is inactive, setFocus sends no focusChanged, so the move is reported directly.
// In an active window the signal has already arrived and the second report finds nothing to do.
void frmPCX::GiveFocus(QWidget* control) {
  control->setFocus(Qt::OtherFocusReason);
  FocusMovedTo(control);
}

void frmPCX::ShowMessage(const QString& text, MessageIcon icon) {
  MessageRequest request;
  request.text = text;
  request.icon = icon;
  prompts_.ShowMessage(this, request);
}

bool frmPCX::HasRows() const {
  return rows_ && rows_->rowCount() > 0;
}

// Turns the number counted from 1 into an index from 0: with three rows, 3 gives 2, while 0 and 4
// give -1, meaning no row is being edited.
int frmPCX::EditedRow() const {
  if (!HasRows() || !selItem_) return -1;
  const int selItem = selItem_();
  return selItem >= 1 && selItem <= rows_->rowCount() ? selItem - 1 : -1;
}

}  // namespace tessaly
