// Rows whose image comes from an image file the user gave (Change PCX, Add images, the command
// line's --images): which row a file is for, taking it into a row or a new row, and the PCX file
// that a PNG file becomes for the archive maker.
//
// A row names its file as every replacement does: the folder in PcxPath, the file name in PCX
// Name. A PCX file (by its name's ".pcx") goes to the archive maker as it lies; any other, a PNG
// file, is converted: its picture as palette indices (palette_mapping.h) in a PCX file written
// into the work folder beside the exported ones (ConvertedPcxNames), which the parameter file
// names. The file itself is only ever read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "archive/sprite_picture.h"
#include "archive/sprite_rows.h"

namespace tessaly::mdlMain {

// Whether row takes its image from a file that is converted for the build (see above).
bool IsConvertedImage(const SpriteList& rows, int row);

// For each row, the name in the work folder of the PCX file its converted image becomes, empty
// for a row that converts none: its PCX Name followed by ".pcx" (hero_00010_00002.png.pcx, which
// no export writes), or, when an earlier row gave that name to another file or another palette
// type, followed by "_2", "_3", ... and ".pcx". The same rows give the same names, so the export
// and a parameter file written later agree.
std::vector<std::string> ConvertedPcxNames(const SpriteList& rows);

// picture as the palette indices a row takes: with shared, onto the archive's shared palette
// (version 1, its palette in the file) when every colour lies there; otherwise its own indices
// and palette. Returns why it cannot be indices at all (palette_mapping.h); sharedOut says which
// it became.
std::optional<std::string> IndicesForRow(const SffArchive& archive, const SpritePicture& picture,
                                         bool shared, SpritePicture& indexed, bool& sharedOut);

// The PCX file image that the converted image at path becomes for a row whose PalType is shared
// (1) or not, or why there is none (the file cannot be read or its picture be indices).
std::optional<std::string> ConvertedPcxImage(const SffArchive& archive, const std::string& path,
                                             bool shared, std::vector<std::uint8_t>& file);

// What taking an image file into the rows did.
struct ImageTaken {
  int row = -1;  // the row that now names the file
  bool added = false;
  // The row was of PalType 1 and the picture's colours do not all lie in the shared palette: its
  // PalType is now 0, so that it keeps its own.
  bool ownPalette = false;
};

// Makes the image file at path row's image: PcxPath and PCX Name name it, the group, item and
// axis stay; a row of PalType 1 whose picture does not map onto the shared palette gets PalType
// 0. Returns why the file is refused (it cannot be read, or its picture cannot be palette
// indices), the row then unchanged.
std::variant<ImageTaken, std::string> ReplaceImage(const SffArchive& archive, SpriteList& rows,
                                                   int row, const std::string& path);

// A new row of group and item for the image file at path, axis 0, 0, PalType 1 when its colours
// all lie in the shared palette of a version-1 archive and 0 otherwise, put where the list's sort
// key puts it (after the rows of an equal key) and numbered after the rows' largest SortNo.
// Refused as ReplaceImage refuses, the rows then unchanged.
std::variant<ImageTaken, std::string> AddImage(const SffArchive& archive, SpriteList& rows,
                                               SpriteNumbers numbers, const std::string& path);

// Where an image file named name goes: the row that the export names so (the first whose PCX
// Name, without its extension, is name's, preferring a row that shows its own image over a link
// to it), else the first row of the group and item SpriteNumbersOfName reads in name; row -1: a
// new sprite of those numbers. Nothing for a name not formed as export names sprites.
struct ImageTarget {
  int row = -1;
  SpriteNumbers numbers;
};
std::optional<ImageTarget> TargetOfImageName(const SffArchive& archive, const SpriteList& rows,
                                             std::string_view name);

}  // namespace tessaly::mdlMain
