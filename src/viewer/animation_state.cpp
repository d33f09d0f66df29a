/*
 * Holds the opened animation file and draws the player's current frame onto the shared Surface.
 * Take replaces the file, Choose starts one of its actions, and Draw then paints from back to
 * front: the previous frame if asked for, the current one, its boxes and the axis. DrawOne does
 * the work for a single frame and returns the reason when its sprite cannot be had.
 */
#include "viewer/animation_state.h"

#include "viewer/frame_drawing.h"
#include "viewer/renderer.h"
#include "viewer/view_fields.h"

namespace tessaly::viewer {

void AnimationState::Take(mdlMain::AnimationFile file, std::string path) {
  // The player points at an action inside file_, so it must let go before the file is replaced.
  player_.Stop();
  file_ = std::move(file);
  path_ = std::move(path);
}

void AnimationState::Choose(std::size_t index) {
  if (index < file_.actions.size()) {
    player_.Start(file_.actions[index]);
  } else {
    player_.Stop();
  }
}

bool AnimationState::ShownAsWritten() const {
  const mdlMain::AirAction* action = player_.Action();
  if (action == nullptr) return false;
  // One interpolate line, or one frame with a scale other than 1 or an angle other than 0, is
  // enough for true.
  if (action->interpolateLines > 0) return true;
  for (const mdlMain::AirFrame& frame : action->frames) {
    if (frame.xscale != 1 || frame.yscale != 1 || frame.angle != 0) return true;
  }
  return false;
}

int AnimationState::RowOf(const SpriteList& rows, const mdlMain::AirFrame& frame) {
  // Group -1 names no sprite. DrawOne then leaves why empty, so such a frame stays blank without
  // being reported as missing.
  if (frame.group == -1) return -1;
  return sprites_.RowOf(rows, frame.group, frame.item);
}

std::string AnimationState::DrawOne(const SffArchive& archive, const SpriteList& rows,
                                    const mdlMain::AirFrame& frame, const AnimationLook& look,
                                    int strength, bool first, int& row) {
  const FramePlace place{kDefaultAxisPointX, kDefaultAxisPointY, look.zoom};
  row = RowOf(rows, frame);
  std::string why;
  std::optional<FrameSprite> sprite;
  if (row >= 0) {
    sprite = sprites_.Sprite(archive, rows, row, why);
  } else if (frame.group != -1) {
    why = "the archive has no sprite " + std::to_string(frame.group) + "," +
          std::to_string(frame.item);
  }
  if (!sprite) {
    // Without a sprite nothing else would clear the surface, and the last picture drawn would
    // stay.
    if (first) ClearFrameSurface(Surface, look.background);
    return why;
  }
  if (first) {
    ClearAndDrawFrame(Surface, look.background, *sprite, frame, place, strength);
  } else {
    DrawFrame(Surface, *sprite, frame, place, strength);
  }
  return {};
}

ShownFrame AnimationState::Draw(const SffArchive& archive, const SpriteList& rows,
                                const AnimationLook& look) {
  ShownFrame shown;
  const mdlMain::AirAction* action = player_.Action();
  if (action == nullptr || action->frames.empty() || look.zoom <= 0) {
    ClearFrameSurface(Surface, look.background);
  } else {
    shown.any = true;
    shown.frame = player_.Frame();
    shown.air = &action->frames[shown.frame];
    // The first frame drawn clears the surface as it goes.
    bool first = true;
    if (look.onion && player_.Previous() != shown.frame) {
      int row = -1;
      // Drawn first so that the current frame lies over it. Its reason and row are dropped, as the
      // result describes the current frame only.
      DrawOne(archive, rows, action->frames[player_.Previous()], look, kOnionStrength, true, row);
      first = false;
    }
    shown.missing = DrawOne(archive, rows, *shown.air, look, 256, first, shown.row);
    if (look.boxes) {
      const FramePlace place{kDefaultAxisPointX, kDefaultAxisPointY, look.zoom};
      DrawBoxes(Surface, shown.air->clsn2, kHurtBoxColor, *shown.air, place);
      DrawBoxes(Surface, shown.air->clsn1, kHitBoxColor, *shown.air, place);
    }
  }
  // Drawn last, over sprites and boxes, and on an empty surface too.
  drawAxis(Surface, kDefaultAxisPointX, kDefaultAxisPointY, kWhite, kBlack, look.background);
  return shown;
}

}  // namespace tessaly::viewer
