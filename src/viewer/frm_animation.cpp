/*
 * Runs the animation window: its controls change the action, the frame or the look, and Redraw
 * turns the result into a picture, a selected row and two labels. Opening a file hands it to
 * state_, fills the action list and chooses the first action, which in turn fills the frame list.
 * While playing, a timer turns elapsed time into ticks for the player, and Tick redraws when the
 * frame changes. The action list and the Play button are also set from code, with their signals
 * blocked so that their handlers do not run a second time.
 */
#include "viewer/frm_animation.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <variant>

#include "mainwin/catalog_fonts.h"
#include "mainwin/control_name.h"
#include "mainwin/qt_text.h"
#include "viewer/drawing_area.h"

namespace tessaly {
namespace {

using mdlGlobal::Caption;
using mdlGlobal::Msg;

// Play runs at 60 ticks a second; the timer fires about as often and plays the ticks that have
// passed since play began, so that a late timer does not slow the animation.
constexpr int kTimerMilliseconds = 16;
// Ticks played at most on one firing, after the program was held up for long.
constexpr std::int64_t kMostTicksAtOnce = 30;

}  // namespace

frmAnimation::frmAnimation(viewer::AnimationState& state, const SffArchive& archive,
                           const SpriteList& rows, std::function<viewer::AnimationLook()> look,
                           Prompts& prompts, FileDialogSettings& cdl1, QWidget* parent)
    : QWidget(parent, Qt::Window),
      state_(state),
      archive_(archive),
      rows_(rows),
      look_(std::move(look)),
      prompts_(prompts),
      cdl1_(cdl1) {
  setFixedSize(640, 330);
  picDraw = Named(new DrawingArea(state_.Surface, this), "picDraw");
  picDraw->move(8, 8);
  picDraw->installEventFilter(this);
  lstActions = Named(new QListWidget(this), "lstActions");
  lstActions->setGeometry(248, 8, 236, 200);
  lstFrames = Named(new QListWidget(this), "lstFrames");
  lstFrames->setGeometry(492, 8, 140, 200);
  cmdBack = Named(new QPushButton(this), "cmdBack");
  cmdBack->setGeometry(8, 216, 40, 26);
  cmdPlay = Named(new QPushButton(this), "cmdPlay");
  cmdPlay->setGeometry(52, 216, 76, 26);
  cmdPlay->setCheckable(true);
  cmdNext = Named(new QPushButton(this), "cmdNext");
  cmdNext->setGeometry(132, 216, 40, 26);
  chkBoxes = Named(new QCheckBox(this), "chkBoxes");
  chkBoxes->setGeometry(184, 216, 100, 26);
  chkBoxes->setChecked(true);
  chkOnion = Named(new QCheckBox(this), "chkOnion");
  chkOnion->setGeometry(288, 216, 130, 26);
  cmdOpen = Named(new QPushButton(this), "cmdOpen");
  cmdOpen->setGeometry(432, 216, 200, 26);
  lblFrame = Named(new QLabel(this), "lblFrame");
  lblFrame->setGeometry(8, 248, 624, 20);
  lblNote = Named(new QLabel(this), "lblNote");
  lblNote->setGeometry(8, 270, 624, 56);
  lblNote->setWordWrap(true);
  lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ShowLabelsAsPlainText(*this);
  timer = Named(new QTimer(this), "timer");
  timer->setInterval(kTimerMilliseconds);

  // Signals are connected once every control exists and has its first state; otherwise the
  // setChecked above would call Redraw before the labels are made.
  connect(lstActions, &QListWidget::currentRowChanged, this, &frmAnimation::ChooseAction);
  connect(lstFrames, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const mdlMain::AirAction* action = state_.Chosen();
    const int frame = lstFrames->row(item);
    if (action != nullptr && frame >= 0 && frame < static_cast<int>(action->frames.size())) {
      AskRow(action->frames[static_cast<std::size_t>(frame)]);
    }
  });
  connect(lstFrames, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // Play stops first, or the timer would soon carry the player past the frame clicked.
    Play(false);
    state_.Player().Show(static_cast<std::size_t>(lstFrames->row(item)));
    Redraw();
  });
  connect(cmdPlay, &QPushButton::toggled, this, &frmAnimation::Play);
  connect(cmdBack, &QPushButton::clicked, this, [this] { Step(-1); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { Step(1); });
  connect(chkBoxes, &QCheckBox::toggled, this, &frmAnimation::Redraw);
  connect(chkOnion, &QCheckBox::toggled, this, &frmAnimation::Redraw);
  connect(cmdOpen, &QPushButton::clicked, this, &frmAnimation::OpenAnimationFile);
  connect(timer, &QTimer::timeout, this, &frmAnimation::TimerFired);
  // Called with the member itself, for the captions and fonts it sets; the assignment inside
  // changes nothing here.
  ApplyCatalog(catalog_);
  Redraw();
}

QString frmAnimation::Text(Msg msg) const {
  return Q(catalog_.Text(msg));
}
QString frmAnimation::Text(Caption caption) const {
  return Q(catalog_.Text(caption));
}

void frmAnimation::ApplyCatalog(const mdlGlobal::MessageCatalog& catalog) {
  catalog_ = catalog;
  setFont(CatalogFont(catalog, catalog.FontSize() + 1));
  setWindowTitle(Text(Caption::ANIM));
  cmdBack->setText(Text(Caption::ANIM_BACK));
  cmdNext->setText(Text(Caption::ANIM_NEXT));
  // The button may be down when the language changes, so its caption follows its state.
  cmdPlay->setText(Text(cmdPlay->isChecked() ? Caption::ANIM_PAUSE : Caption::ANIM_PLAY));
  chkBoxes->setText(Text(Caption::ANIM_BOXES));
  chkOnion->setText(Text(Caption::ANIM_ONION));
  cmdOpen->setText(Text(Caption::ANIM_OPEN));
  // The window's font, one size larger, passes down to the lists and labels; these controls get
  // the catalogue's own size.
  for (QWidget* control :
       std::initializer_list<QWidget*>{cmdBack, cmdPlay, cmdNext, chkBoxes, chkOnion, cmdOpen}) {
    control->setFont(CatalogFont(catalog, catalog.FontSize()));
  }
}

// An empty path stands for no animation and empties the window. A file that cannot be read leaves
// the earlier animation and its lists in place, merely stopped, because state_ is changed after
// the reading has succeeded.
void frmAnimation::OpenAnimation(const QString& path) {
  Play(false);
  if (path.isEmpty()) {
    state_.Take({}, {});
    fileNote_ = Text(Msg::MSG_060_005);
  } else {
    auto read = mdlMain::ReadAnimationFile(path.toStdString());
    if (auto* failure = std::get_if<platform::FileFailure>(&read)) {
      MessageRequest request;
      request.text = Text(Msg::MSG_060_001) + "\n\n" + Q(failure->path) + "\n" + Q(failure->reason);
      request.icon = MessageIcon::Warning;
      prompts_.ShowMessage(this, request);
      return;
    }
    mdlMain::AnimationFile& file = std::get<mdlMain::AnimationFile>(read);
    fileNote_.clear();
    if (!file.notes.empty()) {
      const mdlMain::AirNote& first = file.notes.front();
      // The count adds the notes beyond those kept: 3 kept and 2 beyond show as 5. The first one
      // is quoted with its line.
      fileNote_ = Text(Msg::MSG_060_002) + QString::number(file.notes.size() + file.notesBeyond) +
                  "  (" + QString::number(first.line) + ": " + Q(first.text) + ")";
    }
    // The file is moved from here, so fileNote_ has to be built from its notes before this.
    state_.Take(std::move(file), path.toStdString());
  }
  setWindowTitle(Text(Caption::ANIM) +
                 (path.isEmpty() ? QString() : " - " + QFileInfo(path).fileName()));
  // Clearing the list and setting its row would report row changes and run ChooseAction in the
  // middle of the filling. The blocker lasts to the end of the method, which is why ChooseAction
  // is called by hand below.
  const QSignalBlocker blocker(lstActions);
  lstActions->clear();
  for (const mdlMain::AirAction& action : state_.File().actions) {
    const std::int64_t ticks = action.TotalTicks();
    QString line = QString::number(action.number) + ": " + QString::number(action.frames.size()) +
                   " " + Text(Caption::ANIM_FRAMES) + ", " +
                   (ticks < 0 ? Text(Caption::ANIM_FOREVER)
                              : QString::number(ticks) + " " + Text(Caption::ANIM_TICKS));
    if (action.hasLoopStart) {
      line += ", " + Text(Caption::ANIM_LOOPS) + " " + QString::number(action.loopStart);
    }
    lstActions->addItem(line);
  }
  if (lstActions->count() > 0) {
    lstActions->setCurrentRow(0);
    ChooseAction(0);
  } else {
    ChooseAction(-1);
  }
}

void frmAnimation::OpenAnimationFile() {
  cdl1_.title = Text(Caption::ANIM_OPEN);
  cdl1_.filter = QStringLiteral("Air Files (*.air)|*.air|");
  cdl1_.file_name.clear();
  // With no file open the dialog keeps the folder that cdl1_ already holds.
  if (!state_.Path().empty()) cdl1_.initial_folder = QFileInfo(Q(state_.Path())).absolutePath();
  if (std::optional<QString> path = prompts_.OpenFile(this, cdl1_)) OpenAnimation(*path);
}

void frmAnimation::ChooseAction(int index) {
  // An index of -1, as an empty list gives, becomes the number of actions, one past the last: with
  // 5 actions, 5 is passed, which chooses none.
  state_.Choose(index < 0 ? state_.File().actions.size() : static_cast<std::size_t>(index));
  // The timer may be running, so the count and the clock start over together; ticks due to the
  // action before are not played on the new one.
  ticksPlayed_ = 0;
  clock_.restart();
  FillFrames();
  Redraw();
}

// Rows follow the order of the frames, so a row number serves as a frame index in the click
// handlers and in Redraw. With no action chosen the list stays empty.
void frmAnimation::FillFrames() {
  const QSignalBlocker blocker(lstFrames);
  lstFrames->clear();
  const mdlMain::AirAction* action = state_.Chosen();
  if (action == nullptr) return;
  for (std::size_t f = 0; f < action->frames.size(); ++f) {
    const mdlMain::AirFrame& frame = action->frames[f];
    QString line =
        QString::number(f) + ": " +
        (frame.group == -1 ? Text(Caption::ANIM_BLANK)
                           : QString::number(frame.group) + "," + QString::number(frame.item)) +
        "  " + QString::number(frame.time);
    if (frame.flip != mdlMain::AirFlip::None) line += "  " + QString(mdlMain::FlipText(frame.flip));
    if (!frame.blendText.empty()) line += "  " + Q(std::string(frame.blendText));
    lstFrames->addItem(line);
  }
}

// Redraws at once from archive_ and rows_, so both must already hold their new contents when this
// is called.
void frmAnimation::ForgetSprites() {
  state_.ForgetSprites();
  Redraw();
}

void frmAnimation::Redraw() {
  viewer::AnimationLook look = look_ ? look_() : viewer::AnimationLook{};
  look.boxes = chkBoxes->isChecked();
  look.onion = chkOnion->isChecked();
  const viewer::ShownFrame shown = state_.Draw(archive_, rows_, look);
  // Draw has just filled the surface that picDraw shows; asking for the repaint comes after it.
  picDraw->ShowSurface();
  QString frameText;
  // Without an action or frames there is no air to read and Chosen() may be null, so both are used
  // only in here.
  if (shown.any) {
    const mdlMain::AirFrame& frame = *shown.air;
    frameText =
        Text(Caption::ANIM_FRAME) + " " + QString::number(shown.frame) + " " +
        Text(Caption::ANIM_OF) + " " + QString::number(state_.Chosen()->frames.size()) + "   " +
        (frame.group == -1 ? Text(Caption::ANIM_BLANK)
                           : Text(Caption::ANIM_SPRITE) + " " + QString::number(frame.group) + "," +
                                 QString::number(frame.item)) +
        "   " + QString::number(frame.time) + " " + Text(Caption::ANIM_TICKS);
    const QSignalBlocker blocker(lstFrames);
    // Moves the selection along with the picture. This is no click, so the handler that stops play
    // does not run.
    lstFrames->setCurrentRow(static_cast<int>(shown.frame));
  }
  lblFrame->setText(frameText);
  QStringList notes;
  if (!shown.missing.empty()) notes << Text(Msg::MSG_060_004) + Q(shown.missing);
  if (state_.ShownAsWritten()) notes << Text(Msg::MSG_060_003);
  if (!fileNote_.isEmpty()) notes << fileNote_;
  lblNote->setText(notes.join("\n"));
}

// A frame lasting 5 ticks is drawn once, not five times, as the picture depends on the frame's
// index and not on the tick within it.
void frmAnimation::Tick() {
  const std::size_t before = state_.Player().Frame();
  state_.Player().Tick();
  if (state_.Player().Frame() != before) Redraw();
}

void frmAnimation::TimerFired() {
  // Ticks are counted from the start of play, not from the last firing, so rounding does not add
  // up: 16 ms give 0, 32 ms give 1, 48 ms give 2.
  const std::int64_t due = clock_.elapsed() * 60 / 1000;
  const std::int64_t ticks = std::min(due - ticksPlayed_, kMostTicksAtOnce);
  // Takes all that was due, not what is played: after a hold-up of 2 seconds 120 ticks are due, 30
  // are played and 90 are dropped instead of being caught up later.
  ticksPlayed_ = due;
  for (std::int64_t t = 0; t < ticks; ++t) Tick();
}

// Serves both as the button's handler and as a call from code, so it brings the button in line
// without firing toggled again. The player is not touched: play goes on from the frame shown.
void frmAnimation::Play(bool playing) {
  if (cmdPlay->isChecked() != playing) {
    const QSignalBlocker blocker(cmdPlay);
    cmdPlay->setChecked(playing);
  }
  cmdPlay->setText(Text(playing ? Caption::ANIM_PAUSE : Caption::ANIM_PLAY));
  if (playing) {
    // Without a fresh start the time spent paused would count as ticks due.
    ticksPlayed_ = 0;
    clock_.restart();
    timer->start();
  } else {
    timer->stop();
  }
}

void frmAnimation::Step(int direction) {
  Play(false);
  state_.Player().Step(direction);
  Redraw();
}

// Does nothing when the frame's sprite has no row or nobody has set rowAsked_.
void frmAnimation::AskRow(const mdlMain::AirFrame& frame) {
  const int row = state_.RowOf(rows_, frame);
  if (row >= 0 && rowAsked_) rowAsked_(row);
}

void frmAnimation::hideEvent(QHideEvent* event) {
  // A hidden window would otherwise go on ticking and drawing unseen.
  Play(false);
  QWidget::hideEvent(event);
}

bool frmAnimation::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the picture asks for the row of the frame shown.
  if (watched == picDraw && event->type() == QEvent::MouseButtonDblClick) {
    const mdlMain::AirAction* action = state_.Chosen();
    // An action may have no frames, and then the player's frame index names nothing to read.
    if (action != nullptr && !action->frames.empty()) {
      AskRow(action->frames[state_.Player().Frame()]);
    }
    // The double click ends here even when no row was asked for; picDraw does not get it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tessaly
