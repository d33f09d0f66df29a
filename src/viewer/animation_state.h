// Everything the Animation window shows and computes, owned by value: the animation file read,
// the action chosen and its player, the sprites of the frames and the picture drawn. The window
// only forwards its events here and paints Surface.
//
// Each picture is drawn over the back colour at the viewer's zoom, the animation's fixed point at
// the viewer's first axis point (108, 152); the frame shown, with its offset, flip and blend; the
// frame shown before it under it at a third of its strength when the onion skin is asked for;
// and on top the boxes, hit boxes red and hurt boxes blue, and the axis marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/animation_file.h"
#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "viewer/animation_player.h"
#include "viewer/animation_sprites.h"
#include "viewer/frame_drawing.h"
#include "viewer/palette.h"
#include "viewer/pixel_surface.h"

namespace tessaly::viewer {

// How a picture is drawn, as the windows' controls say.
struct AnimationLook {
  ScreenColor background = kBlack;
  std::int32_t zoom = 1;  // the viewer's magnification; nothing is drawn at 0
  bool boxes = true;
  bool onion = false;
};

// The frame shown in the last picture drawn.
struct ShownFrame {
  bool any = false;  // false: no action chosen, or one without frames
  std::size_t frame = 0;
  const mdlMain::AirFrame* air = nullptr;
  int row = -1;         // the sprite's row in the list; -1 for none
  std::string missing;  // why the frame's sprite is drawn as nothing; empty when it is drawn
};

class AnimationState {
 public:
  // Takes the file read from path; nothing is chosen.
  void Take(mdlMain::AnimationFile file, std::string path);
  const mdlMain::AnimationFile& File() const { return file_; }
  const std::string& Path() const { return path_; }

  // Plays action index (in the file's order) from its start; nothing for an index of no action.
  void Choose(std::size_t index);
  const mdlMain::AirAction* Chosen() const { return player_.Action(); }
  AnimationPlayer& Player() { return player_; }

  // Whether the chosen action asks for what is shown as the frames are: interpolation between
  // frames, a scale or an angle.
  bool ShownAsWritten() const;

  // Another archive was opened, or its rows were replaced: the sprites are found again.
  void ForgetSprites() { sprites_.Reset(); }
  // The first row of the frame's sprite, -1 for none.
  int RowOf(const SpriteList& rows, const mdlMain::AirFrame& frame);

  // Draws the frame the player shows onto Surface and says which it is.
  ShownFrame Draw(const SffArchive& archive, const SpriteList& rows, const AnimationLook& look);

  PixelSurface Surface;

 private:
  // The frame's sprite drawn at strength, clearing the surface first when it is the first frame
  // drawn; why it is not drawn, when it is not.
  std::string DrawOne(const SffArchive& archive, const SpriteList& rows,
                      const mdlMain::AirFrame& frame, const AnimationLook& look, int strength,
                      bool first, int& row);

  mdlMain::AnimationFile file_;
  std::string path_;
  AnimationPlayer player_;
  AnimationSprites sprites_;
};

}  // namespace tessaly::viewer
