// An archive that keeps its shared palette outside the file (the loader finds it missing: the
// palette's owner, subfile 0 with flag 1 when no subfile changes from flag 0 to 1, stores its PCX
// data without a palette), with no palette file standing in: the 768 bytes taken as SharedPalette
// are pixels, the owner's export has no palette, and the archive maker refuses it. Build SFF says
// so before it writes anything.
#pragma once

#include <optional>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"

namespace tessaly::mdlMain {

// When the shared palette is missing: the first row in list order, among those whose
// image is taken from the file, whose image has no palette (the owner, or a sprite linked to
// it); when the owner was too short for anything to be cut off as the palette, else the first
// whose image takes the shared palette (the black one). Nothing when the palette is in the file
// or stood in for, or no such row is left.
std::optional<int> RowWithoutSharedPalette(const SffArchive& archive, const SpriteList& rows);

}  // namespace tessaly::mdlMain
