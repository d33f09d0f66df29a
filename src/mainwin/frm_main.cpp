#include "mainwin/frm_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "archive/duplicate_sprites.h"
#include "archive/number_helpers.h"
#include "archive/pcx_export.h"
#include "archive/replaced_images.h"
#include "archive/sff2_reader.h"
#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
#include "build/build_batch.h"
#include "build/build_sff.h"
#include "build/shared_palette_check.h"
#include "mainwin/catalog_fonts.h"
#include "mainwin/control_name.h"
#include "mainwin/dropped_file.h"
#include "mainwin/export_progress.h"
#include "mainwin/frm_about.h"
#include "mainwin/frm_path.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "mainwin/screen_placement.h"
#include "mainwin/sprite_list_model.h"
#include "mainwin/sprite_list_view.h"
#include "mainwin/twips.h"
#include "viewer/frm_animation.h"
#include "viewer/frm_pcx.h"

namespace tessaly {
namespace {

using mdlGlobal::Caption;
using mdlGlobal::Msg;

// Design widths of the list's ten columns, in twips; a width of 0 hides a column that still
// holds data.
constexpr int kColumnWidths[kColumnCount] = {0, 900, 900, 800, 0, 700, 2500, 0, 0, 0};

// Failures (or shared numbers) listed in one message box at most; the rest are counted.
constexpr int kFailuresShown = 10;

// Lets key reach an application shortcut whatever widget has the focus: a widget that would
// take it first (a text field, for its Select All) is not asked. Not while a modal dialog or
// message box waits for an answer, where no such shortcut acts and the widget keeps the key.
class KeyForShortcutFirst final : public QObject {
 public:
  KeyForShortcutFirst(const QKeySequence& key, QObject* parent) : QObject(parent), key_(key) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || QApplication::activeModalWidget() != nullptr) {
      return QObject::eventFilter(watched, event);
    }
    // Kept from the widget, the event stays unaccepted: the shortcut is tried.
    return QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == key_;
  }

 private:
  QKeySequence key_;
};

// The step that a long command leaves when the program ends while it lets the event loop run.
struct ProgramEnding {};

QPushButton* Button(QWidget* parent, const char* name, const QRect& rect,
                    const QString& text = QString()) {
  auto* button = Named(new QPushButton(text, parent), name);
  button->setGeometry(rect);
  button->setAutoDefault(true);  // Enter presses the focused button, as Space does
  return button;
}

QGroupBox* Frame(QWidget* parent, const char* name, const QRect& rect) {
  auto* frame = Named(new QGroupBox(parent), name);
  frame->setGeometry(rect);
  return frame;
}

QString Lines(std::initializer_list<QString> lines) {
  return QStringList(lines).join(QLatin1Char('\n'));
}

QString FailureText(const platform::FileFailure& failure) {
  return Q(failure.path) + QStringLiteral(": ") + Q(failure.reason);
}

}  // namespace

frmMain::frmMain(Program& program, Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      program_(program),
      prompts_(prompts),
      model_(std::make_unique<SpriteListModel>(program.rows)) {
  // The viewer and the folder dialog, hidden until asked for, are loaded once this window has
  // been painted first (or when something needs them before); the About box is loaded afresh at
  // each opening.
  LayOut();
  ShowLabelsAsPlainText(*this);
  setAcceptDrops(true);
  ApplyCatalog();
  Connect();
  // The keys move the list from the start.
  lstFiles->setFocus();
}

frmPCX& frmMain::Viewer() {
  if (viewer_ != nullptr) return *viewer_;
  viewer_ = new frmPCX(program_.viewer, prompts_, cdl1, this);
  viewer_->AttachRows(
      model_.get(), [this] { return SelItem; }, [this] { return lstFiles->SelectedRow(); });
  viewer_->RefuseDropsWhile([this] { return long_step_running_; });
  viewer_->OnPaletteChosen(
      [this](const std::optional<Palette>& palette) { return ChooseSharedPalette(palette); });
  viewer_->OnImageFileChosen([this](int row, const QString& path) { TakeImageFile(row, path); });
  viewer_->ApplyCatalog(program_.catalog);
  viewer_->AddToMenu([this](QMenu* menu) {
    QAction* animation = menu->addAction(Q(program_.catalog.Text(Caption::PCX_ANIMATION)), this,
                                         &frmMain::ShowAnimation);
    animation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  });
  // The viewer's own close box hides it; Show Screen follows.
  connect(viewer_, &frmPCX::Closed, this, [this] { chkScreen->setChecked(false); });
  return *viewer_;
}

frmAnimation& frmMain::Animation() {
  if (animation_ != nullptr) return *animation_;
  auto look = [this] {
    viewer::AnimationLook look;
    look.background = program_.viewer.Fields.BackgroundColor;
    look.zoom = Viewer().Magnification();
    return look;
  };
  animation_ = new frmAnimation(program_.animation, program_.archive, program_.rows, look, prompts_,
                                cdl1, this);
  animation_->ApplyCatalog(program_.catalog);
  // A double-clicked frame's row is selected, so that the viewer shows it; an edit of a row
  // reaches the next frame drawn.
  animation_->OnRowAsked([this](int row) { lstFiles->SelectRow(row); });
  connect(model_.get(), &QAbstractItemModel::dataChanged, animation_, &frmAnimation::Redraw);
  if (program_.rows.RowCount() > 0) {
    animation_->OpenAnimation(Q(program_.palettes.animationPath));
  }
  return *animation_;
}

void frmMain::ShowAnimation() {
  frmAnimation& animation = Animation();
  if (!animation_placed_) {
    // The first time, below this window and the viewer, covering neither: where the screen has
    // room for all three only once they move up, they move the least that makes it; where it
    // has none, as near below as it can. It gets the decorations of this window, whose flags it
    // shares, as the viewer does.
    const QSize frame = animation.size() + (frameGeometry().size() - size());
    const bool viewerShown = viewer_ != nullptr && viewer_->isVisible();
    QRect both = frameGeometry();
    if (viewerShown) both |= viewer_->frameGeometry();
    const QRect available = AvailableArea(*this);
    QRect below(QPoint(both.left(), both.bottom() + 1), frame);
    const int over = below.bottom() - available.bottom();
    if (over > 0 && both.top() - over >= available.top()) {
      move(pos() - QPoint(0, over));
      if (viewerShown) viewer_->move(viewer_->pos() - QPoint(0, over));
      below.translate(0, -over);
    }
    animation.move(available.contains(below) ? below.topLeft() : ShiftedInside(below, available));
    animation_placed_ = true;
  }
  animation.show();
  animation.raise();
  animation.activateWindow();
}

frmPath& frmMain::PathDialog() {
  if (path_dialog_ != nullptr) return *path_dialog_;
  path_dialog_ = new frmPath(this);
  path_dialog_->ApplyCatalog(program_.catalog);
  return *path_dialog_;
}

void frmMain::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (hidden_windows_asked_) return;
  hidden_windows_asked_ = true;
  // Queued, so that the first paint of this window is over, and its flush, before they load.
  QMetaObject::invokeMethod(
      this,
      [this] {
        Viewer();
        PathDialog();
      },
      Qt::QueuedConnection);
}

frmMain::~frmMain() = default;

void frmMain::LayOut() {
  setFixedSize(PixelsOf(7200), PixelsOf(3480));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon());

  cmdSffOpen = Button(this, "cmdSffOpen", TwipsRect(120, 120, 1335, 255));
  lblSffName = Named(new ElidedLabel(this), "lblSffName");
  lblSffName->setGeometry(TwipsRect(1560, 120, 3375, 255));
  lblImgCnt = Named(new QLabel(this), "lblImgCnt");
  lblImgCnt->setGeometry(TwipsRect(5040, 120, 885, 210));
  lblImage = Named(new QLabel(this), "lblImage");
  lblImage->setGeometry(TwipsRect(6000, 120, 735, 255));
  cmdAbout = Button(this, "cmdAbout", TwipsRect(6840, 120, 255, 255), QStringLiteral("&?"));
  // A label draws "&" as an access-key mark only with a buddy: the next control that takes the
  // focus, which its access key then focuses.
  lblImgCnt->setBuddy(cmdAbout);

  fraLstCtrl = Frame(this, "fraLstCtrl", TwipsRect(60, 360, 7035, 2355));
  lstFiles = Named(new SpriteListView(fraLstCtrl), "lstFiles");
  lstFiles->setGeometry(TwipsRect(60, 120, 6135, 2175));
  lstFiles->setModel(model_.get());
  lstFiles->header()->setSectionsClickable(false);
  lstFiles->header()->setSectionsMovable(false);
  lstFiles->header()->setStretchLastSection(false);
  for (int c = 0; c < kColumnCount; ++c) {
    lstFiles->setColumnWidth(c, RoundedPixelsOf(kColumnWidths[c]));
    lstFiles->setColumnHidden(c, kColumnWidths[c] == 0);
  }
  cmdAdd = Button(fraLstCtrl, "cmdAdd", TwipsRect(6240, 180, 735, 435));
  cmdCopy = Button(fraLstCtrl, "cmdCopy", TwipsRect(6240, 660, 735, 435));
  cmdDel = Button(fraLstCtrl, "cmdDel", TwipsRect(6240, 1140, 735, 435));
  cmdInit = Button(fraLstCtrl, "cmdInit", TwipsRect(6240, 1740, 735, 435));

  cmdBuildSFF = Button(this, "cmdBuildSFF", TwipsRect(120, 2760, 3075, 255));
  fraPartExec = Frame(this, "fraPartExec", TwipsRect(120, 2940, 3075, 495));
  cmdPCX = Button(fraPartExec, "cmdPCX", TwipsRect(60, 180, 1455, 255));
  cmdText = Button(fraPartExec, "cmdText", TwipsRect(1560, 180, 1455, 255));
  chkScreen = Named(new QCheckBox(this), "chkScreen");
  chkScreen->setGeometry(TwipsRect(5820, 2820, 1335, 255));
  cmdEnd = Button(this, "cmdEnd", TwipsRect(5820, 3120, 1335, 255));
}

void frmMain::ApplyCatalog() {
  const mdlGlobal::MessageCatalog& catalog = program_.catalog;
  auto caption = [&](Caption id) { return Q(catalog.Text(id)); };

  // This window. The file's name and count, the About button and the frames keep their own font.
  KeepDesignFont({cmdAbout, fraLstCtrl, fraPartExec});
  QFont labels(QStringLiteral("ＭＳ Ｐゴシック"), 9);
  lblSffName->setFont(labels);
  lblImage->setFont(labels);
  setFont(CatalogFont(catalog, catalog.FontSize() + 1));
  setWindowTitle(caption(Caption::MAIN));
  const std::pair<QWidget*, Caption> captioned[] = {
      {cmdSffOpen, Caption::MAIN_SFFOPEN}, {cmdBuildSFF, Caption::MAIN_BUILDSFF},
      {cmdPCX, Caption::MAIN_PCX},         {cmdText, Caption::MAIN_TEXT},
      {cmdEnd, Caption::MAIN_END},         {cmdAdd, Caption::MAIN_ADD},
      {cmdCopy, Caption::MAIN_COPY},       {cmdDel, Caption::MAIN_DEL},
      {cmdInit, Caption::MAIN_INIT},       {lblImgCnt, Caption::MAIN_IMGCNT},
      {chkScreen, Caption::MAIN_SCREEN}};
  for (auto [widget, id] : captioned) {
    widget->setFont(CatalogFont(catalog, catalog.FontSize()));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(caption(id));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(caption(id));
    }
    FitCaption(widget);
  }
  lstFiles->setFont(ListFont(catalog));
  QStringList headers;
  const Caption columns[] = {Caption::MAIN_LST_1, Caption::MAIN_LST_2, Caption::MAIN_LST_3,
                             Caption::MAIN_LST_4, Caption::MAIN_LST_5, Caption::MAIN_LST_6,
                             Caption::MAIN_LST_7, Caption::MAIN_LST_8, Caption::MAIN_LST_9};
  for (Caption id : columns) headers << caption(id);
  model_->SetHeaders(headers);
}

void frmMain::Connect() {
  connect(cmdSffOpen, &QPushButton::clicked, this, &frmMain::OpenSff);
  // The recent archives: Open SFF's context menu, and Ctrl+Shift+O.
  recentMenu = Named(new QMenu(this), "recentMenu");
  connect(recentMenu, &QMenu::aboutToShow, this, &frmMain::FillRecentMenu);
  cmdSffOpen->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(cmdSffOpen, &QWidget::customContextMenuRequested, this, &frmMain::ShowRecent);
  auto* recent = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
  recent->setContext(Qt::ApplicationShortcut);
  connect(recent, &QShortcut::activated, this, [this] { ShowRecent(cmdSffOpen->rect().center()); });
  connect(cmdPCX, &QPushButton::clicked, this, &frmMain::SaveAllPcxCommand);
  // Save All PNG: Save All PCX's context menu.
  auto* exportMenu = Named(new QMenu(this), "exportMenu");
  connect(exportMenu->addAction(Text(Msg::MSG_047_001)), &QAction::triggered, this,
          &frmMain::SaveAllPngCommand);
  cmdPCX->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(cmdPCX, &QWidget::customContextMenuRequested, this,
          [this, exportMenu](const QPoint& at) { exportMenu->popup(cmdPCX->mapToGlobal(at)); });
  connect(cmdText, &QPushButton::clicked, this, &frmMain::MakeText);
  connect(cmdBuildSFF, &QPushButton::clicked, this, &frmMain::BuildSff);
  buildMenu = Named(new QMenu(this), "buildMenu");
  connect(buildMenu->addAction(Text(Msg::MSG_080_001)), &QAction::triggered, this,
          [this] { BuildSffAs(1); });
  connect(buildMenu->addAction(Text(Msg::MSG_080_002)), &QAction::triggered, this,
          [this] { BuildSffAs(2); });
  cmdBuildSFF->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(cmdBuildSFF, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { buildMenu->popup(cmdBuildSFF->mapToGlobal(at)); });
  connect(cmdDel, &QPushButton::clicked, this, &frmMain::Delete);
  connect(cmdInit, &QPushButton::clicked, this, &frmMain::Initialize);
  connect(cmdEnd, &QPushButton::clicked, this, &frmMain::Exit);
  connect(cmdAbout, &QPushButton::clicked, this, &frmMain::ShowAbout);
  // Add and Copy are shown and enabled, and do nothing.
  listMenu = Named(new QMenu(this), "listMenu");
  connect(listMenu->addAction(Q(program_.catalog.Text(Caption::MAIN_ADDIMAGES))),
          &QAction::triggered, this, &frmMain::AddImages);
  lstFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstFiles, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { listMenu->popup(lstFiles->viewport()->mapToGlobal(at)); });
  // Whatever moves the selection (a click, the arrow and page keys, Home and End, type-ahead, a
  // drag, Delete) hands the row to the viewer at once: the viewer's fields write into the row
  // they show, so it must always be the one the list highlights.
  connect(lstFiles, &SpriteListView::RowChanged, this, [this] {
    if (lstFiles->SelectedRow() + 1 != SelItem) SelectList();
  });
  connect(lstFiles, &SpriteListView::ClickOnSelectedRow, this, &frmMain::SelectList);
  connect(chkScreen, &QCheckBox::toggled, this, &frmMain::ShowScreen);
  // Each key presses its button, so it asks what the button asks. They work in the viewer too,
  // and not while a dialog or message box waits for an answer.
  const std::pair<QKeySequence, QPushButton*> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), cmdSffOpen},
      {QKeySequence(Qt::CTRL | Qt::Key_S), cmdPCX},
      {QKeySequence(Qt::CTRL | Qt::Key_T), cmdText},
      {QKeySequence(Qt::CTRL | Qt::Key_B), cmdBuildSFF},
      {QKeySequence(Qt::CTRL | Qt::Key_Q), cmdEnd},
      {QKeySequence(Qt::Key_F1), cmdAbout}};
  for (const auto& [key, button] : keys) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
  }
  auto* animation = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
  animation->setContext(Qt::ApplicationShortcut);
  connect(animation, &QShortcut::activated, this, &frmMain::ShowAnimation);
  // The viewer's fields have the focus most of the time, and each would take Ctrl+A for its
  // Select All: the key shows the Animation window from every field too (a field holds a few
  // digits, which a double click selects as well).
  QApplication::instance()->installEventFilter(new KeyForShortcutFirst(animation->key(), this));
}

QString frmMain::Text(Msg msg) const {
  return Q(program_.catalog.Text(msg));
}

mdlMain::BatchTexts frmMain::EchoTexts() const {
  const mdlGlobal::MessageCatalog& catalog = program_.catalog;
  return {catalog.Text(Msg::MSG_055_001), catalog.Text(Msg::MSG_055_002),
          catalog.Text(Msg::MSG_055_003)};
}

MessageAnswer frmMain::Ask(const QString& text, MessageIcon icon, MessageButtons buttons,
                           MessageAnswer default_answer) {
  return prompts_.ShowMessage(this, {text, icon, buttons, default_answer});
}

void frmMain::SelectList() {
  // The first row that it selects when none is selected is not a selection of its own.
  if (program_.rows.RowCount() == 0 || selecting_) return;
  const QScopedValueRollback<bool> selecting(selecting_, true);
  // Each axis field places and redraws the sprite as it is filled: it is drawn once, at the end.
  program_.viewer.WithOneRedraw([this] { ShowSelectedRow(); });
}

void frmMain::ShowSelectedRow() {
  int row = lstFiles->SelectedRow();
  if (row < 0) {
    row = 0;
    lstFiles->SelectRow(row);
  }
  // The row shown before lies under this one in the viewer's onion skin.
  if (row + 1 != SelItem && SelItem > 0) program_.viewer.KeepOnionSkin();
  // Before the fields are filled: their change handlers write into row SelItem.
  SelItem = row + 1;
  Viewer().ShowRow(program_.archive, program_.rows, row, program_.shownSharedPalette);
}

void frmMain::ShowScreen(bool shown) {
  if (shown) {
    // Beside this window, which makes room for it where the screen has room for both; over it
    // only where the screen has not, and never over one of its buttons. Before its first
    // showing the viewer has no frame yet: it gets the decorations of this window, whose flags
    // it shares.
    const QSize frame = Viewer().size() + (frameGeometry().size() - size());
    const QPoint inside = geometry().topLeft() - frameGeometry().topLeft();
    std::vector<QRect> buttons;
    for (const QAbstractButton* button : findChildren<QAbstractButton*>()) {
      if (button->window() == this && button->isVisible()) {
        buttons.emplace_back(button->mapTo(this, QPoint(0, 0)) + inside, button->size());
      }
    }
    const PairPlacement placed =
        PlacedTogether(frameGeometry(), frame, AvailableArea(*this), buttons);
    if (placed.main != frameGeometry().topLeft()) move(placed.main);
    Viewer().move(placed.viewer);
    Viewer().show();
    Viewer().FocusZoomSlider();
  } else {
    // Moving the focus first lets a typed group reach its row before the viewer disappears.
    Viewer().FocusZoomSlider();
    Viewer().hide();
  }
  activateWindow();
  chkScreen->setFocus();
}

void frmMain::Busy(const std::function<void()>& step) {
  setCursor(Qt::WaitCursor);
  long_step_running_ = true;
  try {
    step();
  } catch (const ProgramEnding&) {
    // Exit or the close box during the step: leave it, the event loop ends the program.
  } catch (...) {
    // A failure goes on to the event loop's guard; the commands must work again after it.
    long_step_running_ = false;
    unsetCursor();
    throw;
  }
  long_step_running_ = false;
  unsetCursor();
}

void frmMain::Yield() {
  QApplication::processEvents();
  if (ending_) throw ProgramEnding{};
}

bool frmMain::RowCommandMayRun() const {
  return program_.rows.RowCount() > 0 && !long_step_running_;
}

bool frmMain::DiscardConfirmed() {
  return program_.rows.RowCount() == 0 ||
         Ask(Lines({Text(Msg::MSG_011_001), Text(Msg::MSG_011_002)}), MessageIcon::Warning,
             MessageButtons::YesNo, MessageAnswer::No) == MessageAnswer::Yes;
}

void frmMain::OpenSff() {
  if (long_step_running_ || !DiscardConfirmed()) return;
  cdl1.file_name = QStringLiteral("USER.sff");
  cdl1.title = QStringLiteral("Select Sff File");
  cdl1.filter = QStringLiteral("Sff Files (*.sff)|*.sff|");
  cdl1.warn_overwrite = false;
  // Where the last archive came from, in this run or an earlier one.
  if (QString folder = places_.LastArchiveFolder(); !folder.isEmpty()) cdl1.initial_folder = folder;
  std::optional<QString> path = prompts_.OpenFile(this, cdl1);
  if (!path) return;
  LoadChosenSff(*path);
}

void frmMain::ShowRecent(const QPoint& at) {
  recentMenu->popup(cmdSffOpen->mapToGlobal(at));
}

void frmMain::FillRecentMenu() {
  recentMenu->clear();
  QAction* title = recentMenu->addAction(Q(program_.catalog.Text(Caption::MAIN_RECENT)));
  title->setEnabled(false);
  recentMenu->addSeparator();
  const QStringList recent = places_.RecentArchives();
  for (int i = 0; i < recent.size(); ++i) {
    QString text = recent[i];
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QString path = recent[i];
    connect(recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(text)),
            &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
}

void frmMain::OpenRecent(const QString& path) {
  if (long_step_running_) return;
  if (!QFileInfo(path).isFile()) {
    places_.Forget(path);
    Ask(Lines({Text(Msg::MSG_050_001), path}), MessageIcon::Warning, MessageButtons::Ok);
    return;
  }
  OpenSffFile(path);
}

void frmMain::OpenSffFile(const QString& path) {
  if (long_step_running_ || !DiscardConfirmed()) return;
  LoadChosenSff(path);
}

void frmMain::OpenCommandLine(const QStringList& arguments) {
  if (arguments.size() > 1) OpenSffFile(arguments.at(1));
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!long_step_running_ && DroppedFile(event->mimeData(), QStringLiteral(".sff"))) {
    event->acceptProposedAction();
  }
}

void frmMain::dropEvent(QDropEvent* event) {
  if (long_step_running_) return;
  if (std::optional<QString> path = DroppedFile(event->mimeData(), QStringLiteral(".sff"))) {
    event->acceptProposedAction();
    OpenSffFile(*path);
  }
}

void frmMain::LoadChosenSff(const QString& path) {
  // The loader takes the base name from the label, so it is set first; a refused file puts the
  // label back, as the file listed before stays listed.
  QString previous_name = lblSffName->text();
  lblSffName->setText(Q(mdlGlobal::FileNameOf(path.toStdString())));
  setCursor(Qt::WaitCursor);
  auto ask_palette_mode = [this] {
    QString text = Lines({Text(Msg::MSG_009_001), Text(Msg::MSG_009_002), QString(),
                          Text(Msg::MSG_009_003), Text(Msg::MSG_009_004)});
    return Ask(text, MessageIcon::Critical, MessageButtons::YesNo, MessageAnswer::No) ==
           MessageAnswer::Yes;
  };
  mdlMain::LoadResult result =
      mdlMain::LoadSff(path.toStdString(), lblSffName->text().toStdString(), program_.archive,
                       program_.rows, ask_palette_mode);
  unsetCursor();
  switch (result.outcome) {
    case mdlMain::LoadOutcome::Refused:
      lblSffName->setText(previous_name);
      Ask(Lines({Text(Msg::MSG_012_001), Q(result.reason)}), MessageIcon::Critical,
          MessageButtons::Ok);
      return;
    case mdlMain::LoadOutcome::Declined:
      lblSffName->clear();
      lblImage->clear();
      model_->Reset();
      ForgetCharacterPalettes();
      return;
    case mdlMain::LoadOutcome::Loaded:
      places_.ArchiveOpened(path);
      lblImage->setText(QString::number(program_.archive.SffImageCount));
      lstFiles->setFont(ListFontForRows(program_.catalog));
      model_->Reset();
      OfferCharacterPalettes(path);
      SelectList();
      if (animation_ != nullptr) {
        animation_->ForgetSprites();
        animation_->OpenAnimation(Q(program_.palettes.animationPath));
      }
      if (program_.palettes.standIn >= 0) {
        Ask(Lines(
                {Text(Msg::MSG_030_001), Q(program_.palettes.SharedPaletteText(program_.archive))}),
            MessageIcon::Information, MessageButtons::Ok);
      }
      return;
  }
}

void frmMain::OfferCharacterPalettes(const QString& path) {
  program_.palettes = mdlGlobal::TakeCharacterPalettes(path.toStdString(), program_.archive);
  program_.shownSharedPalette.reset();
  std::vector<std::pair<QString, Palette>> files;
  // A version-2 archive's own colour sets come first; its default palette is its own palette.
  const SffArchive& archive = program_.archive;
  for (std::size_t p = 0; p < archive.Sff2Palettes.size(); ++p) {
    const Sff2Palette& palette = archive.Sff2Palettes[p];
    if (palette.Target == archive.DefaultPalette) continue;
    files.emplace_back(QStringLiteral("%1 %2,%3")
                           .arg(Q(program_.catalog.Text(Caption::PCX_PALETTE_SFF)))
                           .arg(palette.GroupNo)
                           .arg(palette.ItemNo),
                       mdlMain::Sff2PaletteColors(archive, p));
  }
  // The palette in force: the archive's own, the file that stands in for it, or none.
  int in_force = archive.SharedPaletteFrom == SharedPaletteSource::File ? 0 : -1;
  const mdlGlobal::CharacterPalettes& found = program_.palettes;
  const mdlGlobal::PaletteFileEntry* stand_in =
      found.standIn >= 0 ? &found.files[static_cast<std::size_t>(found.standIn)] : nullptr;
  const std::size_t first_file = files.size();
  std::vector<const mdlGlobal::PaletteFileEntry*> listed;
  for (const mdlGlobal::PaletteFileEntry* entry : found.Readable()) {
    // A file named twice (as a palN and as NAME.act) is offered once, under its first name.
    auto same = std::find_if(listed.begin(), listed.end(), [&](const auto* earlier) {
      std::error_code error;
      return earlier->path == entry->path ||
             std::filesystem::equivalent(earlier->path, entry->path, error);
    });
    if (same == listed.end()) {
      files.emplace_back(Q(entry->Caption()), *entry->palette);
      same = listed.insert(listed.end(), entry);
    }
    if (entry == stand_in) {
      in_force = static_cast<int>(first_file + static_cast<std::size_t>(same - listed.begin())) + 1;
    }
  }
  Viewer().SetPaletteChoices(std::move(files),
                             archive.SharedPaletteFrom == SharedPaletteSource::File, in_force);
}

void frmMain::ForgetCharacterPalettes() {
  program_.palettes = {};
  program_.shownSharedPalette.reset();
  Viewer().SetPaletteChoices({}, true);
}

bool frmMain::ChooseSharedPalette(const std::optional<Palette>& palette) {
  if (program_.rows.RowCount() == 0) return false;
  SffArchive& archive = program_.archive;
  if (archive.SharedPaletteFrom == SharedPaletteSource::File) {
    program_.shownSharedPalette = palette;
  } else {
    // Without a shared palette of its own the archive takes the one chosen for every output,
    // which a running export or build must not see change.
    if (long_step_running_) return false;
    const mdlGlobal::CharacterPalettes& found = program_.palettes;
    if (!palette && found.standIn < 0) return false;
    mdlMain::UseStandInPalette(
        archive,
        palette ? *palette : *found.files[static_cast<std::size_t>(found.standIn)].palette);
  }
  SelectList();
  return true;
}

// The texts of Save All PCX and of Save All PNG.
struct frmMain::ExportTexts {
  Msg writing;     // the progress dialog's
  Msg failed;      // heading the files not written
  Msg stopped;     // after Cancel
  Msg notWritten;  // heading the sprites that cannot be such files
  Msg done;
};

void frmMain::SaveAllPcxCommand() {
  SaveAllCommand(
      {Msg::MSG_040_003, Msg::MSG_013_001, Msg::MSG_040_001, Msg::MSG_046_001, Msg::MSG_006_001},
      [this](const std::function<void()>& yield, mdlMain::ExportControl& control) {
        return mdlMain::SaveAllPcx(program_.archive, program_.rows, program_.WorkFolder, yield,
                                   control);
      },
      [this] { return mdlMain::RowsNotPcx(program_.archive, program_.rows); });
}

void frmMain::SaveAllPngCommand() {
  SaveAllCommand(
      {Msg::MSG_047_002, Msg::MSG_047_003, Msg::MSG_047_004, Msg::MSG_047_005, Msg::MSG_047_006},
      [this](const std::function<void()>& yield, mdlMain::ExportControl& control) {
        return mdlMain::SaveAllPng(program_.archive, program_.rows, program_.WorkFolder, yield,
                                   control);
      },
      [this] { return mdlMain::RowsNotPng(program_.archive, program_.rows, program_.WorkFolder); });
}

void frmMain::SaveAllCommand(const ExportTexts& texts,
                             const std::function<std::vector<platform::FileFailure>(
                                 const std::function<void()>&, mdlMain::ExportControl&)>& saveAll,
                             const std::function<std::vector<mdlMain::RowNotPcx>()>& rowsLeft) {
  if (!RowCommandMayRun()) return;
  if (program_.archive.SharedPaletteFrom == SharedPaletteSource::Missing &&
      Ask(Lines({Text(Msg::MSG_031_001), Text(Msg::MSG_009_004)}), MessageIcon::Warning,
          MessageButtons::YesNo, MessageAnswer::No) != MessageAnswer::Yes) {
    return;
  }
  ProposeWorkFolder();
  PathDialog().ShowModal();
  if (!PathDialog().Confirmed()) return;
  TakeWorkFolder();
  std::vector<platform::FileFailure> failures;
  mdlMain::ExportControl control;
  control.threads = export_writers_;
  {
    ExportProgress progress(this, Text(texts.writing), progress_shown_after_);
    Busy([&] {
      failures = saveAll(
          [&] {
            progress.Update(control);
            Yield();
          },
          control);
    });
  }
  if (ending_) return;
  if (!failures.empty()) {
    QStringList lines{Text(texts.failed)};
    for (std::size_t i = 0; i < failures.size() && i < kFailuresShown; ++i) {
      lines << FailureText(failures[i]);
    }
    if (failures.size() > kFailuresShown) {
      lines << QStringLiteral("(+%1)").arg(failures.size() - kFailuresShown);
    }
    Ask(lines.join(QLatin1Char('\n')), MessageIcon::Warning, MessageButtons::Ok);
  } else if (control.stop) {
    ShowExportStopped(texts.stopped, control);
    return;
  }
  // Every other file is written; these are named once, at the end.
  std::vector<mdlMain::RowNotPcx> left = rowsLeft();
  if (!left.empty()) ShowSpritesWithoutPcx(texts.notWritten, left, MessageIcon::Warning);
  if (failures.empty() && left.empty()) {
    Ask(Text(texts.done), MessageIcon::Information, MessageButtons::Ok);
  }
}

void frmMain::ShowExportStopped(Msg stopped, const mdlMain::ExportControl& control) {
  Ask(Lines({Text(stopped),
             Text(Msg::MSG_040_002) + QStringLiteral(" ") + QString::number(control.written)}),
      MessageIcon::Information, MessageButtons::Ok);
}

void frmMain::ProposeWorkFolder() {
  // Before the first folder of this run, the one confirmed last in an earlier run.
  QString folder = Q(program_.WorkFolder);
  if (folder.isEmpty()) folder = places_.LastWorkFolder();
  if (!folder.isEmpty()) PathDialog().ProposeFolder(folder);
}

void frmMain::TakeWorkFolder() {
  program_.WorkFolder = PathDialog().ChosenPath().toStdString();
  places_.WorkFolderChosen(Q(program_.WorkFolder));
}

void frmMain::ShowBuildFilesFailure(const platform::FileFailure& failure) {
  Msg what = failure.refused ? Msg::MSG_015_001 : Msg::MSG_014_001;
  Ask(Lines({Text(what), FailureText(failure)}), MessageIcon::Critical, MessageButtons::Ok);
}

bool frmMain::GoOnDespiteDuplicates() {
  std::vector<mdlMain::SharedNumbers> shared = mdlMain::DuplicateSprites(program_.rows);
  if (shared.empty()) return true;
  QStringList lines{Text(Msg::MSG_018_001)};
  for (std::size_t i = 0; i < shared.size() && i < kFailuresShown; ++i) {
    lines << Q(shared[i].group) + QStringLiteral(", ") + Q(shared[i].item);
  }
  if (shared.size() > kFailuresShown) {
    lines << QStringLiteral("(+%1)").arg(shared.size() - kFailuresShown);
  }
  return Ask(lines.join(QLatin1Char('\n')), MessageIcon::Warning, MessageButtons::YesNo,
             MessageAnswer::No) == MessageAnswer::Yes;
}

bool frmMain::RefusedForSpritesWithoutPcx() {
  std::vector<mdlMain::RowNotPcx> left = mdlMain::RowsNotPcx(program_.archive, program_.rows);
  if (left.empty()) return false;
  ShowSpritesWithoutPcx(Msg::MSG_045_001, left, MessageIcon::Critical);
  return true;
}

void frmMain::ShowSpritesWithoutPcx(mdlGlobal::Msg heading,
                                    const std::vector<mdlMain::RowNotPcx>& left, MessageIcon icon) {
  QStringList lines{Text(heading)};
  for (std::size_t i = 0; i < left.size() && i < kFailuresShown; ++i) {
    lines << model_->Text(left[i].row, Column::PcxName) + QStringLiteral(": ") + Q(left[i].reason);
  }
  if (left.size() > kFailuresShown) {
    lines << QStringLiteral("(+%1)").arg(left.size() - kFailuresShown);
  }
  Ask(lines.join(QLatin1Char('\n')), icon, MessageButtons::Ok);
}

void frmMain::MakeText() {
  // During an export or a build it would write into the folder that the archive maker reads.
  if (!RowCommandMayRun()) return;
  if (RefusedForSpritesWithoutPcx() || !GoOnDespiteDuplicates()) return;
  cdl1.warn_overwrite = true;
  cdl1.initial_folder = Q(program_.WorkFolder);
  cdl1.file_name = Q(program_.archive.SffBaseName) + QStringLiteral("_SFF.txt");
  cdl1.title = QStringLiteral("Parameter File Save");
  cdl1.filter = QStringLiteral("txt Files(*.txt)|*.txt|");
  std::optional<QString> path = prompts_.SaveFile(this, cdl1);
  if (!path) return;
  setCursor(Qt::WaitCursor);
  mdlMain::BuildFileNames names =
      mdlMain::MakeTextFileNames(path->toStdString(), program_.codePage);
  std::optional<platform::FileFailure> failure =
      mdlMain::WriteBuildFiles(names, program_.rows, lblSffName->text().toStdString(),
                               program_.programFolder, program_.codePage, EchoTexts());
  unsetCursor();
  if (failure) {
    ShowBuildFilesFailure(*failure);
    return;
  }
  Ask(Text(Msg::MSG_007_001), MessageIcon::Information, MessageButtons::Ok);
}

void frmMain::BuildSff() {
  BuildSffAs(program_.archive.Version == 2 ? 2 : 1);
}

void frmMain::BuildSffAs(int version) {
  if (!RowCommandMayRun()) return;
  // The archive maker would refuse such a sprite's PCX file, or lack it: say so before the user
  // is asked anything (the build itself checks again). Version 2 is written without PCX files.
  if (version == 1 && RefusedForSpritesWithoutPcx()) return;
  if (std::optional<int> row = mdlMain::RowWithoutSharedPalette(program_.archive, program_.rows)) {
    ShowSharedPaletteOutside(*row);
    return;
  }
  if (!GoOnDespiteDuplicates()) return;
  Ask(Text(Msg::MSG_001_001), MessageIcon::Question, MessageButtons::Ok);
  ProposeWorkFolder();
  PathDialog().ShowModal();
  if (!PathDialog().Confirmed()) {
    Ask(Lines({Text(Msg::MSG_002_001), Text(Msg::MSG_002_002)}), MessageIcon::Warning,
        MessageButtons::Ok);
    return;
  }
  TakeWorkFolder();
  const std::string sff_name = lblSffName->text().toStdString();
  const std::string new_sff = program_.WorkFolder + sff_name;
  const bool replaces_opened = mdlMain::IsOpenedArchive(program_.archive, new_sff);
  if (replaces_opened && Ask(Lines({Text(Msg::MSG_022_001), Q(new_sff)}), MessageIcon::Warning,
                             MessageButtons::YesNo, MessageAnswer::No) != MessageAnswer::Yes) {
    return;
  }
  Busy([&] {
    mdlMain::BuildRequest request{program_.WorkFolder, sff_name, program_.programFolder,
                                  program_.codePage,   1,        replaces_opened,
                                  EchoTexts()};
    if (version == 2) {
      // Written straight into the work folder: no PCX files, no batch, no terminal.
      ShowBuildReport(mdlMain::BuildSff2(program_.archive, program_.rows, request));
      return;
    }
    mdlMain::ExportControl control;
    control.threads = export_writers_;
    std::optional<ExportProgress> progress(std::in_place, this, Text(Msg::MSG_040_003),
                                           progress_shown_after_);
    const QString title = windowTitle();
    const auto restore = qScopeGuard([&] {
      batch_running_ = false;
      setWindowTitle(title);
    });
    const mdlMain::BuildReport report = mdlMain::BuildSff(
        program_.archive, program_.rows, request, control,
        [&] {
          progress->Update(control);
          Yield();
        },
        [&] {
          if (progress) {
            // The export is over. Its dialog goes, which would keep the windows from Exit and
            // the close box for as long as the batch runs, and the title says what runs.
            progress.reset();
            batch_running_ = true;
            setWindowTitle(title + QStringLiteral(" - ") + Text(Msg::MSG_070_001));
          }
          Yield();
        });
    if (report.stop == mdlMain::BuildStop::Stopped) {
      ShowExportStopped(Msg::MSG_040_001, control);
      return;
    }
    ShowBuildReport(report);
  });
}

void frmMain::ShowSharedPaletteOutside(int row) {
  Ask(Lines({Text(Msg::MSG_017_001), model_->Text(row, Column::PcxName), Text(Msg::MSG_002_002)}),
      MessageIcon::Critical, MessageButtons::Ok);
}

void frmMain::ShowBuildReport(const mdlMain::BuildReport& report) {
  switch (report.stop) {
    case mdlMain::BuildStop::SharedPaletteOutside:
      ShowSharedPaletteOutside(report.rowWithoutPalette);
      return;
    case mdlMain::BuildStop::WouldReplaceOpened:  // the file became the opened one since asked
      Ask(Lines({Text(Msg::MSG_003_001), Text(Msg::MSG_002_002)}), MessageIcon::Critical,
          MessageButtons::Ok);
      return;
    case mdlMain::BuildStop::NotPcxSprites:
      ShowSpritesWithoutPcx(Msg::MSG_045_001, report.notPcx, MessageIcon::Critical);
      return;
    case mdlMain::BuildStop::MissingCompanion:
      Ask(Lines({Text(Msg::MSG_003_001), Q(report.missingCompanion)}), MessageIcon::Critical,
          MessageButtons::Ok);
      return;
    case mdlMain::BuildStop::Export:
      Ask(Lines({Text(Msg::MSG_013_001), FailureText(report.failures.front()),
                 Text(Msg::MSG_002_002)}),
          MessageIcon::Critical, MessageButtons::Ok);
      return;
    case mdlMain::BuildStop::BuildFiles:
      ShowBuildFilesFailure(report.failures.front());
      return;
    case mdlMain::BuildStop::Sff2Refused: {
      const mdlMain::Sff2Refusal& refusal = report.refusal;
      const QString what = refusal.row < 0 ? lblSffName->text()
                                           : Q(program_.rows.Text(refusal.row, Column::PcxName));
      Ask(Lines({Text(Msg::MSG_081_001), what + QStringLiteral(": ") + Q(refusal.reason)}),
          MessageIcon::Critical, MessageButtons::Ok);
      return;
    }
    case mdlMain::BuildStop::SffFile:
      Ask(Lines({Text(Msg::MSG_081_002), FailureText(report.failures.front())}),
          MessageIcon::Critical, MessageButtons::Ok);
      return;
    case mdlMain::BuildStop::RunFailed:
      Ask(Lines({Text(Msg::MSG_003_001), Text(Msg::MSG_003_002)}), MessageIcon::Critical,
          MessageButtons::Ok);
      return;
    case mdlMain::BuildStop::Stopped:  // told by BuildSff, which has the count
    case mdlMain::BuildStop::Ended:
      break;
  }
  // A terminal window showed how the batch ended; without one the user would learn nothing.
  if (report.inTerminal) return;
  const mdlMain::BuildOutcome& outcome = report.outcome;
  if (outcome.made) {
    Ask(Lines({Text(Msg::MSG_020_001), Q(mdlGlobal::FileNameOf(outcome.sffPath)),
               Text(Msg::MSG_020_002) + QStringLiteral(" ") + QString::number(outcome.imageCount)}),
        MessageIcon::Information, MessageButtons::Ok);
    return;
  }
  QStringList lines{Text(Msg::MSG_021_001), Text(Msg::MSG_021_002)};
  for (const std::string& line : outcome.logTail) lines << Q(line);
  Ask(lines.join(QLatin1Char('\n')), MessageIcon::Critical, MessageButtons::Ok);
}

void frmMain::Delete() {
  if (!RowCommandMayRun()) return;
  int row = lstFiles->SelectedRow();
  if (row < 0) return;
  if (Ask(Text(Msg::MSG_010_001), MessageIcon::Question, MessageButtons::YesNo,
          MessageAnswer::No) != MessageAnswer::Yes) {
    return;
  }
  lblImage->setText(QString::number(lblImage->text().toInt() - 1));
  {
    // The view moves the selection to a neighbour while the row goes, before the rows have
    // changed: the row selected in its place is shown once, when the list is whole again.
    const QSignalBlocker quiet(lstFiles);
    model_->RemoveRow(row);
    if (program_.rows.RowCount() > 0) {
      lstFiles->SelectRow(std::min(row, program_.rows.RowCount() - 1));
    }
  }
  if (program_.rows.RowCount() == 0) {
    Viewer().ShowNoImage();
    return;
  }
  SelectList();
}

void frmMain::AddImages() {
  if (!RowCommandMayRun()) return;
  cdl1.warn_overwrite = false;
  cdl1.title = QStringLiteral("Select Image Files");
  cdl1.filter = Text(Msg::MSG_065_001) + QStringLiteral("|*.pcx *.png|");
  AddImageFiles(prompts_.OpenFiles(this, cdl1));
}

void frmMain::AddImageFiles(const QStringList& paths) {
  if (!RowCommandMayRun() || paths.isEmpty()) return;
  SpriteList& rows = program_.rows;
  // The numbers in use, so that a file of another name gets a free item after the selected row's.
  std::set<std::pair<std::int32_t, std::int32_t>> used;
  auto number = [](const std::string& text) {
    return static_cast<std::int32_t>(mFuncs::ParseNumber(text).value_or(0));
  };
  for (int row = 0; row < rows.RowCount(); ++row) {
    used.insert({number(rows.Text(row, Column::GroupNo)), number(rows.Text(row, Column::ItemNo))});
  }
  const int selected = std::max(lstFiles->SelectedRow(), 0);
  const std::int32_t group = number(rows.Text(selected, Column::GroupNo));
  std::int32_t nextItem = number(rows.Text(selected, Column::ItemNo));
  std::vector<std::pair<std::string, mdlMain::ImageTarget>> planned;
  std::vector<std::pair<std::string, std::string>> refused;
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> newSprites;
  QStringList replacing;
  for (const QString& path : paths) {
    const std::string file = path.toStdString();
    const std::string name = mdlGlobal::FileNameOf(file);
    std::optional<mdlMain::ImageTarget> target =
        mdlMain::TargetOfImageName(program_.archive, rows, name);
    if (!target) {
      do {
        ++nextItem;
      } while (nextItem <= 65535 && used.count({group, nextItem}) > 0);
      target = mdlMain::ImageTarget{-1, {group, nextItem}};
    }
    if (target->row >= 0) {
      replacing << Q(name);
    } else if (!newSprites.try_emplace({target->numbers.group, target->numbers.item}, name)
                    .second) {
      refused.push_back({name, "it is for the same sprite as " +
                                   newSprites.at({target->numbers.group, target->numbers.item})});
      continue;
    }
    used.insert({target->numbers.group, target->numbers.item});
    planned.push_back({file, *target});
  }
  const bool replace =
      replacing.isEmpty() ||
      Ask(Text(Msg::MSG_065_004) + QLatin1Char('\n') + replacing.join(QLatin1Char('\n')),
          MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No) == MessageAnswer::Yes;
  int shown = -1;
  int added = 0;
  QStringList ownPalettes;
  // The rows are replaced before any is added, so that the places found above still hold.
  for (const bool adding : {false, true}) {
    for (const auto& [file, target] : planned) {
      if ((target.row < 0) != adding || (!adding && !replace)) continue;
      std::variant<mdlMain::ImageTaken, std::string> done =
          adding ? mdlMain::AddImage(program_.archive, rows, target.numbers, file)
                 : mdlMain::ReplaceImage(program_.archive, rows, target.row, file);
      if (auto* why = std::get_if<std::string>(&done)) {
        refused.push_back({mdlGlobal::FileNameOf(file), std::move(*why)});
        continue;
      }
      const mdlMain::ImageTaken& taken = std::get<mdlMain::ImageTaken>(done);
      shown = taken.row;
      added += taken.added;
      if (taken.ownPalette) {
        ownPalettes << model_->Text(taken.row, Column::GroupNo) + QStringLiteral(", ") +
                           model_->Text(taken.row, Column::ItemNo);
      }
    }
  }
  if (shown >= 0) {
    lblImage->setText(QString::number(lblImage->text().toInt() + added));
    model_->Reset();
    lstFiles->SelectRow(shown);
    SelectList();
  }
  if (!refused.empty()) ShowImagesRefused(refused);
  if (!ownPalettes.isEmpty()) ShowOwnPalettes(ownPalettes);
}

void frmMain::TakeImageFile(int row, const QString& path) {
  if (long_step_running_) return;
  std::variant<mdlMain::ImageTaken, std::string> taken =
      mdlMain::ReplaceImage(program_.archive, program_.rows, row, path.toStdString());
  if (auto* why = std::get_if<std::string>(&taken)) {
    ShowImagesRefused({{mdlGlobal::FileNameOf(path.toStdString()), *why}});
    return;
  }
  model_->RowChanged(row);
  SelectList();
  if (std::get<mdlMain::ImageTaken>(taken).ownPalette) {
    ShowOwnPalettes({model_->Text(row, Column::GroupNo) + QStringLiteral(", ") +
                     model_->Text(row, Column::ItemNo)});
  }
}

void frmMain::ShowImagesRefused(const std::vector<std::pair<std::string, std::string>>& refused) {
  QStringList lines{Text(Msg::MSG_065_002)};
  for (std::size_t i = 0; i < refused.size() && i < kFailuresShown; ++i) {
    lines << Q(refused[i].first) + QStringLiteral(": ") + Q(refused[i].second);
  }
  if (refused.size() > kFailuresShown) {
    lines << QStringLiteral("(+%1)").arg(refused.size() - kFailuresShown);
  }
  Ask(lines.join(QLatin1Char('\n')), MessageIcon::Critical, MessageButtons::Ok);
}

void frmMain::ShowOwnPalettes(const QStringList& sprites) {
  Ask(Text(Msg::MSG_065_003) + QLatin1Char('\n') + sprites.join(QLatin1Char('\n')),
      MessageIcon::Information, MessageButtons::Ok);
}

void frmMain::Initialize() {
  if (!RowCommandMayRun()) return;
  if (Ask(Text(Msg::MSG_005_001), MessageIcon::Question, MessageButtons::YesNo,
          MessageAnswer::No) != MessageAnswer::Yes) {
    return;
  }
  lblSffName->clear();
  lblImage->clear();
  program_.rows.Clear();
  model_->Reset();
  program_.archive.SffBaseName.clear();
  program_.archive.SffBuffer = {};
  program_.archive.SpriteTable = {};
  ForgetCharacterPalettes();
  Viewer().ShowNoImage();
  if (animation_ != nullptr) animation_->ForgetSprites();
  QApplication::processEvents();
}

void frmMain::Exit() {
  // A running batch is left to finish the new SFF file: the question says so.
  const QString question = batch_running_ ? Lines({Text(Msg::MSG_070_002), Text(Msg::MSG_004_001)})
                                          : Text(Msg::MSG_004_001);
  if (Ask(question, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes) !=
      MessageAnswer::Yes) {
    return;
  }
  close();
}

void frmMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window manager may offer minimise on the main window whatever its hints say; the viewer
  // follows it there and back.
  if (event->type() != QEvent::WindowStateChange || !chkScreen->isChecked()) return;
  if (isMinimized()) {
    Viewer().showMinimized();
  } else if (Viewer().isMinimized()) {
    Viewer().showNormal();
    activateWindow();
  }
}

void frmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window left where the platform puts it unless part of it would lie off the screen.
  if (event->spontaneous() || placed_) return;
  placed_ = true;
  const QPoint inside = ShiftedInside(frameGeometry(), AvailableArea(*this));
  if (inside != frameGeometry().topLeft()) move(inside);
}

void frmMain::closeEvent(QCloseEvent* event) {
  ending_ = true;
  event->accept();
  // The process ends as soon as the event loop has (GuardedApplication::ExecThenEnd).
  places_.Sync();
  if (viewer_ != nullptr) viewer_->hide();
  if (path_dialog_ != nullptr) path_dialog_->hide();
  QApplication::quit();
}

void frmMain::ShowAbout() {
  frmAbout about(this);
  // In the language of the other windows' texts.
  about.setWindowTitle(Q(program_.catalog.Text(Caption::ABOUT)));
  about.exec();
}

}  // namespace tessaly
