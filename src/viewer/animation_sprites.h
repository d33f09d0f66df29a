// The sprites an animation's frames name: the row of the sprite list that holds a group and item,
// its picture, and the axis the row gives, so that the frames follow the user's edits of the
// rows. Pictures are decoded once and kept while the rows they came from say the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "archive/sprite_picture.h"
#include "viewer/frame_drawing.h"
#include "viewer/palette.h"

namespace tessaly::viewer {

class AnimationSprites {
 public:
  // Forgets the rows found and the pictures kept: another archive was opened, or the rows' groups
  // and items may have changed.
  void Reset();

  // The first row, in list order, whose group and item are these; -1 when there is none.
  int RowOf(const SpriteList& rows, std::int32_t group, std::int32_t item);

  // The sprite of row with its picture and the row's axis as it stands now. Nothing when the
  // row's picture cannot be had; why then says why.
  std::optional<FrameSprite> Sprite(const SffArchive& archive, const SpriteList& rows, int row,
                                    std::string& why);

 private:
  struct Kept {
    std::string source;  // the row's texts that decide its picture
    std::optional<std::string> refusal;
    SpritePicture picture;
    ColorTable colors{};
  };
  void FindRows(const SpriteList& rows);

  std::unordered_map<std::int64_t, int> rowOf_;  // group << 32 | item: the first row
  std::uint64_t generation_ = 0;
  bool found_ = false;
  std::unordered_map<int, Kept> kept_;
};

// The number a row's text holds, or nothing when it holds none.
std::optional<std::int32_t> RowNumber(const SpriteList& rows, int row, Column column);

}  // namespace tessaly::viewer
