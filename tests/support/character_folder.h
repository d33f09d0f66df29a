// A character's folder as published, for the tests of palettes kept outside the archive: an
// archive whose shared palette is missing (its first subfile has flag 1 and stores no palette),
// its definition file and its palette files.
//
//   another.def   names another archive; it comes first in name order and must be passed over
//   hero.def      [Info], then [files] with keys in mixed case and comments: Sprite names
//                 HERO.SFF, pal1 hero1.act, pal2 Blue.act, pal3 a file that is not there, a
//                 broken line, pal4 sub\GREEN.act (another letter case, a Windows separator)
//   hero.sff      subfile 0: group 0 item 0, flag 1, no palette (so the palette's owner);
//                 1: group 0 item 1, flag 1; 2: group 0 item 2, linked to subfile 0;
//                 3 and 4: group 0 items 3 and 4, flag 1, which a build stores with flag 1
//                 again; 5: group 9000 item 0, its own palette (flag 0)
//   hero1.act, Blue.act, sub/green.act   the palettes CharacterPalette(1), (2) and (4)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/pcx_writer.h"
#include "support/sff_writer.h"

namespace tessaly::testing {

using PaletteBytes = std::array<std::uint8_t, 768>;

// A palette in sprite order whose colours tell n apart from every other n.
PaletteBytes CharacterPalette(unsigned n);

// The bytes of a palette file holding palette: its colours in reverse order.
std::vector<std::uint8_t> PaletteFileBytes(const PaletteBytes& palette);

// Whether bytes (a PCX file image, say) end with palette.
bool EndsWithPalette(const std::vector<std::uint8_t>& bytes, const PaletteBytes& palette);

// The whole file, up to a MiB; empty, failing the current test, when it cannot be read.
std::vector<std::uint8_t> ReadBytes(const std::string& path);

// The images of hero.sff's subfiles 0, 1 and 5 (the portrait in its own palette).
PcxImage HeroImage(int subfile);

// hero.sff as the folder holds it.
SffDescription HeroArchive();

// Writes the whole folder into folder (ending with the separator); returns the archive's path.
std::string WriteCharacterFolder(const std::string& folder);

}  // namespace tessaly::testing
