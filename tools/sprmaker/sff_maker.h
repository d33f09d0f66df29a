// Laying out an SFF file from the sprites of a parameter file and their PCX images.
//
// Header (512 bytes): the identification "TessalySFF" and two zero bytes, the version bytes
// 1 0 0 0, the number of groups, the number of images, the offset of the first subfile (512),
// the size of a subfile header (32), and at byte 32 the palette mode 1; the rest is zero.
// Then one subfile per sprite, in the order of the parameter file: a 32-byte header (next
// offset, data length, axis X and Y, group, item, linked index, palette flag) and its PCX data.
// The last subfile's next offset is the end of the file.
//
// Palette rule, chosen so that a loader that takes the shared palette from the subfile before
// the first change of palette flag from 0 to 1 gets every image back byte for byte:
// - the shared palette is the palette of the first sprite that is followed by a sprite with the
//   same palette (neither of the two linked); those two are the palette's owner, stored whole
//   with flag 0, and the first sprite with flag 1;
// - after the owner, every sprite whose palette is the shared one is stored with flag 1 and
//   without its last 768 bytes; every other sprite, and every sprite before the owner, is stored
//   whole with flag 0. Without such a pair every sprite is stored whole with flag 0;
// - a PCX file named a second time becomes a subfile linked to the first one, with no data of
//   its own and the flag of the subfile it links to (flag 0 for a link to the owner, whose data
//   holds its palette). A linked index of 0 cannot make a link, so a second naming of the first
//   subfile's file is stored as a copy.
// Every sprite with flag 1 thus uses the one shared palette, and the palette mode is always 1.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "sprmaker/parameter_reader.h"

namespace tessaly::sprmaker {

struct MadeSff {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> log;  // one line per sprite
};

struct MakeFailure {
  std::string reason;
};

// images[k] is the PCX file image of sprites[k], already checked to be a 256-colour PCX file
// (so at least 768 bytes long).
std::variant<MadeSff, MakeFailure> MakeSff(const std::vector<SpriteEntry>& sprites,
                                           const std::vector<std::vector<std::uint8_t>>& images);

}  // namespace tessaly::sprmaker
