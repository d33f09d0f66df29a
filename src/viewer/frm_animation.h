// The Animation window: the actions of the character's animation file, the chosen one played at
// 60 ticks a second over the viewer's back colour at the viewer's zoom, stepped a frame either
// way, its boxes and an onion skin on request; the frame, its sprite and its ticks said.
//
// The window owns no animation data: it forwards its events to the AnimationState it is given
// and paints that state's surface. It reads the archive, the rows and the viewer's look through
// callbacks at the moment it draws, so that an edit of a row reaches the next frame drawn.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "mainwin/message_catalog.h"
#include "mainwin/prompts.h"
#include "viewer/animation_state.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace tessaly {

class DrawingArea;

class frmAnimation : public QWidget {
  Q_OBJECT

 public:
  // archive and rows are the opened file's; look gives the viewer's back colour and zoom.
  frmAnimation(viewer::AnimationState& state, const SffArchive& archive, const SpriteList& rows,
               std::function<viewer::AnimationLook()> look, Prompts& prompts,
               FileDialogSettings& cdl1, QWidget* parent = nullptr);

  // Runs with a row whose sprite a frame double-clicked shows.
  void OnRowAsked(std::function<void(int row)> asked) { rowAsked_ = std::move(asked); }
  void ApplyCatalog(const mdlGlobal::MessageCatalog& catalog);

  // Reads the animation file at path and lists its actions; a file that cannot be read is said
  // in a message box and the actions listed before stay. An empty path: none was found.
  void OpenAnimation(const QString& path);
  // "Open animation file…": a file dialog, then OpenAnimation.
  void OpenAnimationFile();
  // The archive's rows were replaced: the frames' sprites are found again, and redrawn.
  void ForgetSprites();
  // Draws the frame shown again, as the archive and rows now stand.
  void Redraw();
  // One tick of play, as the timer gives it, and a redraw when the frame changed.
  void Tick();
  void Play(bool playing);
  void Step(int direction);

 protected:
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChooseAction(int index);
  void FillFrames();
  // The frame's row in the list, asked for.
  void AskRow(const mdlMain::AirFrame& frame);
  void TimerFired();
  QString Text(mdlGlobal::Msg msg) const;
  QString Text(mdlGlobal::Caption caption) const;

  // The controls, named as made.
  DrawingArea* picDraw;
  QListWidget* lstActions;
  QListWidget* lstFrames;
  QPushButton* cmdBack;
  QPushButton* cmdPlay;
  QPushButton* cmdNext;
  QCheckBox* chkBoxes;
  QCheckBox* chkOnion;
  QPushButton* cmdOpen;
  QLabel* lblFrame;
  QLabel* lblNote;
  QTimer* timer;

  viewer::AnimationState& state_;
  const SffArchive& archive_;
  const SpriteList& rows_;
  std::function<viewer::AnimationLook()> look_;
  Prompts& prompts_;
  FileDialogSettings& cdl1_;
  mdlGlobal::MessageCatalog catalog_;
  std::function<void(int)> rowAsked_;
  QElapsedTimer clock_;
  std::int64_t ticksPlayed_ = 0;
  QString fileNote_;  // what the file's reading said
};

}  // namespace tessaly
