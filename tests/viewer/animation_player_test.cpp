#include "viewer/animation_player.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly::viewer {
namespace {

// A file of one action, whose frames have those times.
mdlMain::AnimationFile OneAction(const std::vector<std::int32_t>& times,
                                 std::int32_t loopStart = 0) {
  mdlMain::AnimationFile file;
  std::vector<mdlMain::AirFrame>& frames = file.frameBlocks.emplace_back();
  for (std::int32_t time : times) frames.emplace_back().time = time;
  mdlMain::AirAction& action = file.actions.emplace_back();
  action.frames = frames;
  action.loopStart = loopStart;
  action.hasLoopStart = loopStart != 0;
  return file;
}

// The frame shown at the start and after each of ticks ticks.
std::vector<std::size_t> Played(const mdlMain::AirAction& action, int ticks) {
  AnimationPlayer player;
  player.Start(action);
  std::vector<std::size_t> shown = {player.Frame()};
  for (int t = 0; t < ticks; ++t) {
    player.Tick();
    shown.push_back(player.Frame());
  }
  return shown;
}

TEST(AnimationPlayer, EachFrameIsShownForItsTicks) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> times;
    std::int32_t loopStart;
    int ticks;
    std::vector<std::size_t> shown;
  };
  const std::vector<Case> cases = {
      {"the whole action repeats, a frame of no tick passed over",
       {2, 0, 3},
       0,
       7,
       {0, 0, 2, 2, 2, 0, 0, 2}},
      {"from the loop start", {1, 2, 1}, 1, 6, {0, 1, 1, 2, 1, 1, 2}},
      {"a loop start after the last frame repeats the whole action", {1, 1}, 2, 3, {0, 1, 0, 1}},
      {"a frame of -1 holds for ever", {1, -1, 1}, 0, 4, {0, 1, 1, 1, 1}},
      {"the first frame of no tick is not shown", {0, 2}, 0, 2, {1, 1, 1}},
      {"frames all of no tick do not hang the player", {0, 0}, 0, 2, {0, 0, 0}},
      {"an action without frames", {}, 0, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Played(OneAction(c.times, c.loopStart).actions[0], c.ticks), c.shown);
  }
}

TEST(AnimationPlayer, StepsGoRoundTheLoopAndRememberTheFrameBefore) {
  const mdlMain::AnimationFile file = OneAction({3, 0, 3}, 1);
  AnimationPlayer player;
  player.Start(file.actions[0]);
  player.Tick();
  EXPECT_EQ(player.Shown(), 1);
  player.Step(1);
  EXPECT_EQ(player.Frame(), 1u);  // a frame of no tick is stepped onto
  EXPECT_EQ(player.Previous(), 0u);
  EXPECT_EQ(player.Shown(), 0);
  player.Step(1);
  player.Step(1);
  EXPECT_EQ(player.Frame(), 1u);  // after the last, the loop start
  EXPECT_EQ(player.Previous(), 2u);
  player.Step(-1);
  player.Step(-1);
  EXPECT_EQ(player.Frame(), 2u);  // before the first, the last
  player.Tick();
  player.Tick();
  player.Tick();
  EXPECT_EQ(player.Frame(), 2u);  // the loop start shows no tick: on to the last frame
  EXPECT_EQ(player.Previous(), 2u);
}

}  // namespace
}  // namespace tessaly::viewer
