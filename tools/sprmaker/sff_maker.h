// Laying out an SFF file of version 1 from the sprites of a parameter file and their PCX images.
//
// Header (512 bytes):
//   0  12  identification, and
//   12  4  version: the first 16 bytes given, those of the archive being rebuilt, or else
//          kOwnHeaderStart (our identification, version bytes 0 1 0 1)
//   16  4  number of groups: how many different group numbers the sprites have
//   20  4  number of images: one per sprite
//   24  4  offset of the first subfile: 512
//   28  4  size of a subfile header: 32
//   32  1  palette mode: 1, shared-palette mode
//   the rest zero.
// Then one subfile per sprite, in the order of the parameter file, each a 32-byte header and the
// PCX data stored for it:
//   0   4  offset of the next subfile: just past this subfile's data; for the last one the
//          length of the file
//   4   4  data length: the bytes stored for this subfile, 0 for a linked one
//   8   2  axis X, 10 2 axis Y (signed), 12 2 group, 14 2 item: as the parameter file gives them
//   16  2  linked index: the subfile whose data this one shares (its data length of 0 tells a
//          link from a subfile of its own, so 0 is a link to the first subfile), or 0
//   18  1  palette flag: 0 own palette, 1 the palette in force (that of the subfile before)
//   19 13  zero
//
// Palette flags as the parameter file asks: an entry with the option block "1" "1" is stored
// whole with flag 0; one without is stored with flag 1 and without its last 768 bytes (its
// palette; the marker byte before them is kept). A PCX file named a second time becomes a
// subfile linked to its first naming, storing no data, with the flag its own entry asks; so an
// archive of one image and many links stays about as small as the archive it is rebuilt from.
// Two cases are stored as a copy instead, following the same rule for their flag:
// - an entry asking for its own palette when the first naming was stored without one, since a
//   link would have no palette of its own to show;
// - the palette's owner: the subfile just before the first change from flag 0 to flag 1 (or the
//   first subfile), since readers take the shared palette from the data stored in it.
//
// Every subfile follows from its entry, the entries before it and its own image alone, so the
// file is written as the images are read: of each sprite only its link is kept, and of the images
// only the one being written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "build/build_environment.h"
#include "sprmaker/parameter_reader.h"
#include "sprmaker/sprite_pcx.h"

namespace tessaly::sprmaker {

// Our identification (kOwnSffIdentification), then the version bytes 0 1 0 1.
extern const mdlMain::SffHeaderStart kOwnHeaderStart;

// The PCX file image of a file the parameter file names, checked to be a 256-colour PCX file (so
// at least 769 bytes long), or why there is none.
using ReadImage =
    std::function<std::variant<std::vector<std::uint8_t>, PcxProblem>(const std::string& path)>;
// Takes the next bytes of the file; returns why they could not be written.
using WriteBytes = std::function<std::optional<std::string>(std::span<const std::uint8_t>)>;

struct MadeSff {
  // Each names its entry's line, or says why the file could not be written.
  std::vector<std::string> errors;
  std::uint64_t length = 0;  // of the whole file
};

// Lays out the file for sprites, headerStart as its bytes 0 to 15, handing it to write in order
// and a line per sprite to log as each is laid out. Every file that a subfile stores is read,
// also after a failure (a file named again that it stores as a copy is read again), so that one
// run reports every file that cannot be taken; nothing more is written or logged after the first
// error. Without write, only the files are checked.
MadeSff MakeSff(const std::vector<SpriteEntry>& sprites, const mdlMain::SffHeaderStart& headerStart,
                const ReadImage& read, const WriteBytes& write,
                const std::function<void(const std::string&)>& log);

}  // namespace tessaly::sprmaker
