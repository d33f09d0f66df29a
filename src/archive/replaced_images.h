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
#include "platform/file_stamp.h"

namespace tessaly::mdlMain {

// Whether row takes its image from a file that is converted for the build (see above).
bool IsConvertedImage(const SpriteList& rows, int row);

// For each row, the name in the work folder of the PCX file its converted image becomes, empty
// for a row that converts none: its PCX Name followed by ".pcx" (hero_00010_00002.png.pcx, which
// no export writes), or, when an earlier row gave that name to another file or another palette
// type, followed by "_2", "_3", ... and ".pcx". The same rows give the same names, so the export
// and a parameter file written later agree.
std::vector<std::string> ConvertedPcxNames(const SpriteList& rows);

// The image files of the user's own that rows take their pictures from and that are there, each
// known by its device and inode, so that any spelling of its path finds it: no export writes over
// one. A row whose exported file one of them would be takes that file, as the row whose file it is
// does, when the two showed the same image of the archive (a link to a replaced sprite, whose
// shared exported file the user edited in the work folder and gave back).
class OwnImageFiles {
 public:
  explicit OwnImageFiles(const SpriteList& rows);
  // The first row that takes its picture from the file at path, however spelt; nothing when it
  // is none of them. Looks at the file only when its name is one of theirs (in any letter case).
  std::optional<int> RowOf(const std::string& path) const;
  // The row whose file the exported file of row in folder (its PCX Name there) is: row takes its
  // picture from that file too. Nothing for a row with a file of its own or no PCX Name.
  std::optional<int> RowWhoseFile(const SpriteList& rows, const std::string& folder, int row) const;
  // RowWhoseFile, when that row's sprite showed the same image as row's (the same subfile's
  // data): the row that row follows. Nothing otherwise.
  std::optional<int> RowFollowed(const SffArchive& archive, const SpriteList& rows,
                                 const std::string& folder, int row) const;
  // Why no file of kind ("PCX", "PNG") is written at path, one of them.
  static std::string Refusal(const std::string& kind, const std::string& path);

 private:
  struct File {
    platform::FileStamp stamp;
    std::string upperName;
    int row = -1;
  };
  std::vector<File> files_;
};

// picture as the palette indices a row takes: with shared, onto the palette of the rows of
// PalType 1 (a version-1 archive's shared palette, when it is in the file; a version-2 archive's
// default palette) when every colour lies there; otherwise its own indices and palette. Returns why
// it cannot be indices at all (palette_mapping.h); sharedOut says which it became.
std::optional<std::string> IndicesForRow(const SffArchive& archive, const SpritePicture& picture,
                                         bool shared, SpritePicture& indexed, bool& sharedOut);

// The PCX file image that the converted image at path becomes for a row whose PalType is shared
// (1) or not, or why there is none (the file cannot be read or its picture be indices).
std::optional<std::string> ConvertedPcxImage(const SffArchive& archive, const std::string& path,
                                             bool shared, std::vector<std::uint8_t>& file);

// Why the converted image of row can be no PCX file (its file cannot be read, or its picture
// cannot be palette indices, which only the version-2 writer stores); nothing for a row that
// converts none, or whose image can.
std::optional<std::string> ConvertedPcxRefusal(const SffArchive& archive, const SpriteList& rows,
                                               int row);

// What taking an image file into the rows did.
struct ImageTaken {
  int row = -1;  // the row that now names the file
  bool added = false;
  // The row was of PalType 1 and the picture's colours do not all lie in the palette of those
  // rows (IndicesForRow): its PalType is now 0, so that it keeps its own.
  bool ownPalette = false;
};

// Makes the image file at path row's image: PcxPath and PCX Name name it, the group, item and
// axis stay; a row of PalType 1 whose picture does not map onto the palette of those rows gets
// PalType 0. A picture of colours that cannot be palette indices is taken as colours of its own,
// in an archive of either version (only the version-2 writer stores it). Returns why the file is
// refused (it cannot be read, or its picture of indices cannot be the row's), the row then
// unchanged.
std::variant<ImageTaken, std::string> ReplaceImage(const SffArchive& archive, SpriteList& rows,
                                                   int row, const std::string& path);

// A new row of group and item for the image file at path, axis 0, 0, PalType 1 when its colours
// all lie in the palette of the rows of PalType 1 and 0 otherwise, put where the list's sort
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

// What TakeImageFolder did, or why it did nothing: files by name, in the order taken.
struct FolderTaken {
  int replaced = 0;
  int added = 0;
  std::vector<std::string> unchanged;  // the picture its row shows already
  // Every other file: no .png or .pcx file, or not named as export names sprites.
  std::vector<std::string> passedOver;
  std::vector<std::string> ownPalette;  // their rows' PalType became 0 (ImageTaken::ownPalette)
  // Each file refused and why, or the folder itself when it cannot be listed. Not empty: rows are
  // as they were.
  std::vector<std::pair<std::string, std::string>> refused;
};

// Takes every .png and .pcx file of folder (the extension in any case), in byte order of their
// names, into rows, each where TargetOfImageName puts it: ReplaceImage for a row, AddImage for a
// new sprite. A file whose picture is the one its row shows already changes nothing, so that the
// files of an export that were not edited (its PCX files beside its PNG files among them) leave
// their sprites' stored bytes as they are. Refused, besides what ReplaceImage refuses: a second
// file for a sprite that another file already changes. Either every file is taken or none.
FolderTaken TakeImageFolder(const SffArchive& archive, SpriteList& rows, const std::string& folder);

}  // namespace tessaly::mdlMain
