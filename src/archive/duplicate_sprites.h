// Sprites that share a group and item number. The engine finds a sprite by the two numbers, so
// of such sprites it only ever shows the first; an edit in the viewer makes such a pair easily.
#pragma once

#include <string>
#include <vector>

#include "archive/sprite_list.h"

namespace tessaly::mdlMain {

struct SharedNumbers {
  std::string group;
  std::string item;
  int rows = 0;  // how many rows carry the two numbers, two or more
};

// Every group and item that two or more rows carry, in the order of the first row of each; a row
// that names no image (SpriteList::NamesNoImage) is not counted.
std::vector<SharedNumbers> DuplicateSprites(const SpriteList& rows);

}  // namespace tessaly::mdlMain
