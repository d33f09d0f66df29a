// Opening an SFF file of either version: one read of the whole file, its version's reader chosen
// by the header (the version-1.01 chain in sff1_reader.h, version 2 in sff2_reader.h), and the
// sprite list filled with one sorted, numbered row per sprite.
//
// A damaged file is refused before anything of the program's data changes: the loader parses into
// fresh values and only moves them into place once the whole file has been checked.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"

namespace tessaly::mdlMain {

// Offsets in the file are signed 32-bit numbers: a longer file cannot be addressed.
inline constexpr std::uint64_t kLargestSffFile = std::numeric_limits<std::int32_t>::max();

enum class LoadOutcome {
  Loaded,    // archive and rows describe the new file; no row is selected
  Declined,  // the user stopped at the palette-mode question: archive.SffBuffer and SffBaseName
             // hold the new file, the rest of archive the previous one; rows are empty
  Refused,   // the file could not be read, is damaged or needs more memory than there is;
             // archive and rows are unchanged
};

struct LoadResult {
  LoadOutcome outcome;
  std::string reason;  // Refused only: the file's path and what is wrong with it, in English
  // Refused only: the file could not be read, or there was not enough memory to load it; false
  // when its content was refused as damaged.
  bool unreadable = false;
};

// The version in bytes 12 to 15 of a header of at least 16 bytes, as major.minor digits from the
// highest byte down: 00 01 00 01 gives 1.01, 00 00 00 02 gives 2.00.
std::string SffVersionText(std::span<const std::uint8_t> header);

// Version 1.01 is read by the version-1 reader (sff1_reader.h), versions 2.00 and 2.01 by the
// version-2 reader (sff2_reader.h) into the same archive and rows; any other version is refused,
// before the palette-mode question, which only version 1 has.
//
// sffNameLabel is the file's name as the main window shows it (without its folder); SffBaseName
// is that text without its last four characters. askContinue is asked, Yes being true, only when
// the file is not in shared-palette mode (header byte 32 is not 1), and only once the whole file
// has been found loadable: a damaged file is refused without the question.
LoadResult LoadSff(const std::string& path, std::string_view sffNameLabel, SffArchive& archive,
                   SpriteList& rows, const std::function<bool()>& askContinue);

// The image count that the header of the SFF file at path declares, read from the header
// alone, for a file of either version that LoadSff would read; or the file's path and why it is
// none: it cannot be read, is shorter than the header, is of a version that is not supported, or
// declares no images. The rest of the file is neither read nor checked.
std::variant<std::int32_t, std::string> ReadSffImageCount(const std::string& path);

// Makes palette the shared palette of an archive whose own is missing (or stood in for before):
// the owner and the sprites linked to it get back the bytes the loader took as the palette, and
// every sprite that uses the shared palette, the owner included, then ends with this one. An
// archive with its shared palette in the file is left as it is.
void UseStandInPalette(SffArchive& archive, const Palette& palette);

}  // namespace tessaly::mdlMain
