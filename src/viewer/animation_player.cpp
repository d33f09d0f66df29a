/*
 * Moves through an action's frames by ticks or by hand. Tick counts towards the frame's time and
 * skips frames of time 0 when it moves on, while Step and Show go through MoveTo alone.
 */
#include "viewer/animation_player.h"

#include <algorithm>

namespace tessaly::viewer {

void AnimationPlayer::Start(const mdlMain::AirAction& action) {
  action_ = &action;
  // True for an empty list as well, so Tick returns before it indexes a frame.
  timeless_ = std::all_of(action.frames.begin(), action.frames.end(),
                          [](const mdlMain::AirFrame& frame) { return frame.time == 0; });
  frame_ = previous_ = 0;
  shown_ = 0;
  PassTimeless();
  previous_ = frame_;
}

std::size_t AnimationPlayer::LoopStart() const {
  // A negative loopStart becomes a huge number here and so falls back to 0 too.
  const auto start = static_cast<std::size_t>(action_->loopStart);
  return start < action_->frames.size() ? start : 0;
}

void AnimationPlayer::MoveTo(std::size_t frame) {
  previous_ = frame_;
  frame_ = frame;
  shown_ = 0;
}

void AnimationPlayer::PassTimeless() {
  const std::size_t count = action_->frames.size();
  // The bound ends a loop made only of timeless frames, as with times 5, 0 and loop start 1.
  for (std::size_t passed = 0; passed < count && action_->frames[frame_].time == 0; ++passed) {
    frame_ = frame_ + 1 < count ? frame_ + 1 : LoopStart();
  }
}

void AnimationPlayer::Tick() {
  if (action_ == nullptr || timeless_) return;
  const std::int32_t time = action_->frames[frame_].time;
  if (time < 0) return;
  if (++shown_ < time) return;
  const std::size_t shownBefore = frame_;
  MoveTo(frame_ + 1 < action_->frames.size() ? frame_ + 1 : LoopStart());
  PassTimeless();
  previous_ = shownBefore;
}

void AnimationPlayer::Step(int direction) {
  if (action_ == nullptr || action_->frames.empty()) return;
  const std::size_t count = action_->frames.size();
  if (direction >= 0) {
    MoveTo(frame_ + 1 < count ? frame_ + 1 : LoopStart());
  } else {
    MoveTo(frame_ > 0 ? frame_ - 1 : count - 1);
  }
}

void AnimationPlayer::Show(std::size_t frame) {
  if (action_ != nullptr && frame < action_->frames.size()) MoveTo(frame);
}

}  // namespace tessaly::viewer
