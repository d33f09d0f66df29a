// Playing an action: which frame is shown after how many ticks of 1/60 s, and stepping through
// the frames by hand.
//
// A frame is shown for its time in ticks; a time of 0 shows it for no tick, and a negative one
// (-1 in the files) holds it for ever. After the last frame play goes on from the loop start (the
// first frame when the action has no Loopstart, or when its Loopstart follows the last frame).
// An action none of whose frames shows for a tick stands still on its first frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/animation_file.h"

namespace tessaly::viewer {

class AnimationPlayer {
 public:
  // Plays action from its first frame shown; the action must outlive the player's use of it.
  void Start(const mdlMain::AirAction& action);
  // Stops playing anything.
  void Stop() { action_ = nullptr; }

  // One tick of play.
  void Tick();
  // The frame after the one shown (after the last, the loop start) or, with a negative
  // direction, the one before (before the first, the last), shown from its start. Frames of no
  // tick are stepped onto too.
  void Step(int direction);
  // Shows frame (of the action's frames) from its start.
  void Show(std::size_t frame);

  const mdlMain::AirAction* Action() const { return action_; }
  // The frame shown; 0 for an action without frames.
  std::size_t Frame() const { return frame_; }
  // The frame shown before the one shown now, by play or by step; the one shown when nothing was
  // shown before it.
  std::size_t Previous() const { return previous_; }
  // Ticks the frame has been shown.
  std::int32_t Shown() const { return shown_; }

 private:
  std::size_t LoopStart() const;
  void MoveTo(std::size_t frame);
  // Moves past frames of no tick, at most once round the action.
  void PassTimeless();

  const mdlMain::AirAction* action_ = nullptr;
  std::size_t frame_ = 0;
  std::size_t previous_ = 0;
  std::int32_t shown_ = 0;
  bool timeless_ = true;  // no frame shows for a tick (or there is none): play stands still
};

}  // namespace tessaly::viewer
