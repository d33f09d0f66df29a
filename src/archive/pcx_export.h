// PCX export: a sprite of the opened SFF file as a stand-alone PCX file image, for the files of
// the work folder and for the viewer.
//
// The image is the PCX data of the sprite's record as it lies in SffBuffer, followed by
// SharedPalette when the subfile whose data that is (the record's ImageOf: the sprite itself, or
// the subfile its link resolves to) uses the shared palette as loaded. The row's PalType column
// plays no part, nor does a linked sprite's own flag: a linked sprite shows and exports exactly
// its target's image. For the palette's owner, whose data was shortened when the palette was
// taken, that gives back the bytes stored in its subfile. Nothing is decoded or re-encoded.
//
// A sprite of a version-2 archive has no PCX data: its image is its picture (sprite_picture.h)
// encoded as a PCX file image with its own palette. An RGB or RGBA sprite has none, and is not
// exported as a PCX file (NotPcx); nor is a row's PNG file whose picture cannot be palette
// indices (replaced_images.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/parallel_writes.h"
#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {

// The bytes row (0-based) exports as a PCX file, whatever the version of its archive: its sprite
// image into image, which is sized once. Returns why there is none (image left empty): P.Pos
// names no sprite, its data range is empty or lies outside SffBuffer, or (version 2) NotPcx or its
// picture refuses. The row's PcxPath column is not looked at.
std::optional<std::string> PcxBytesOfRow(const SffArchive& archive, const SpriteList& rows, int row,
                                         std::vector<std::uint8_t>& image);

// Whether the sprite image of row ends with SharedPalette, by the rule above: the sprites that a
// palette chosen in place of the shared one recolours. In a version-2 archive, the sprites drawn
// with its default palette (PalType 1 as loaded).
bool TakesSharedPalette(const SffArchive& archive, const SpriteList& rows, int row);

// Why the sprite of row (0-based) can never be a PCX file: taken from the SFF file, an RGB or RGBA
// picture or an RLE5 sprite of a version-2 archive; in either version, a row's PNG file whose
// picture cannot be palette indices (replaced_images.h). Nothing for every other row, and for a
// row with a replacement PCX file.
std::optional<std::string> NotPcx(const SffArchive& archive, const SpriteList& rows, int row);

// NotPcx for every row in list order: the rows (0-based) and why, one row for each PCX name (a
// link to such a sprite has its name).
struct RowNotPcx {
  int row;
  std::string reason;
};
std::vector<RowNotPcx> RowsNotPcx(const SffArchive& archive, const SpriteList& rows);

// Fills PcxBuffer with the sprite image of row and PcxPalette with its last 768 bytes, then calls
// PalletSet. A row without an image leaves PcxBuffer empty, and PcxPalette black when there are
// fewer than 768 bytes to take it from. Returns whether the row had an image.
bool LoadSpriteImage(const SffArchive& archive, const SpriteList& rows, int row,
                     std::vector<std::uint8_t>& PcxBuffer, Palette& PcxPalette,
                     const std::function<void()>& PalletSet);

// The file that SavePcxFile writes for row: folder + its PCX Name; nothing for a row with a
// replacement PCX file or with no PCX Name (a subfile the chain never reached). The PCX export
// writes the rows this names, under these names.
std::optional<std::string> ExportPath(const SpriteList& rows, const std::string& folder, int row);

// Writes the sprite image of row to folder + its PCX Name (folder ends with the separator),
// replacing a file of that name. A row with a replacement PCX file, or with no PCX Name (a
// subfile the chain never reached), writes nothing; nor does a row whose file that is an image
// file of the user's own that a row takes its picture from (OwnImageFiles): nothing for a row that
// takes it (OwnImageFiles::RowFollowed), a failure for any other. Returns nothing on success.
std::optional<platform::FileFailure> SavePcxFile(const SffArchive& archive, const SpriteList& rows,
                                                 const std::string& folder, int row);

// SavePcxFile for every row in list order but those NotPcx names (no failure: the caller names
// them), the files written from several threads (WriteInParallel) while the calling thread calls
// yield so that the window stays alive. A file that several rows name (a sprite and those linked to
// it) is made and written once. No file is written over an image file of the user's own that a
// row takes its picture from (OwnImageFiles), however its path is spelt: a row of the same image
// whose file it would be takes it as it is (OwnImageFiles::RowFollowed), and any other file that
// would replace it fails, a row's file or the PCX file a row's PNG file becomes. The
// writers together hold at most kWritersMemory of decoded sprites
// and their encoded files at a time, by what each sprite's size says before it is decoded. A
// failing row does not stop the others; the failures come back in list order for the window to show
// once. When the rows are replaced or removed during a yield, the export stops there, and that is
// reported as a failure too; so does control.stop, without a failure. While the files are written
// and once more at the end the folder's file system is flushed to the disk (EarlyFlush, then
// SyncFileSystem), so that a crash of the system after the export keeps the files, unless
// control.durable is false. The archive must not change until it returns.
std::vector<platform::FileFailure> SaveAllPcx(const SffArchive& archive, const SpriteList& rows,
                                              const std::string& folder,
                                              const std::function<void()>& yield,
                                              ExportControl& control);
// The same with as many threads as the machine has cores, at most kMostWriters.
std::vector<platform::FileFailure> SaveAllPcx(const SffArchive& archive, const SpriteList& rows,
                                              const std::string& folder,
                                              const std::function<void()>& yield);

// PNG export: every row that names an image, each as an 8-bit indexed PNG file of its picture
// (sprite_picture.h) with its palette, or an RGBA one of its colours of its own. A row whose
// image is a file of the user's own (a PCX or PNG file, replaced_images.h) gets the picture of
// that file; but no PNG file is written over an image file that a row takes its picture from.
struct PngChoices {
  // Stands in for the palette of the sprites that take the shared one, when given.
  const Palette* sharedPalette = nullptr;
  // Colour 0 opaque, not marked transparent as the engine draws it.
  bool opaque = false;
};

// The PNG file of row: folder + its PCX Name (for a row of the user's own file, that file's name)
// with ".png" in place of its extension; nothing for a row with no PCX Name (a subfile the chain
// never reached).
std::optional<std::string> PngExportPath(const SpriteList& rows, const std::string& folder,
                                         int row);

// The rows (0-based) and why, in list order, one row for each PNG file, that get no PNG file in
// folder: the RLE5 sprites of a version-2 archive (the RGB and RGBA ones get one), and every row
// whose PNG file would be an image file of the user's own that a row takes its picture from
// (however its path is spelt).
std::vector<RowNotPcx> RowsNotPng(const SffArchive& archive, const SpriteList& rows,
                                  const std::string& folder);

// SaveAllPcx for the PNG files: the same threads, yields, failures in list order, stop on a
// change of the rows or control.stop, files found as they would be written kept, and the flush
// at the end; every row but those RowsNotPng names. A row's file of its own is drawn in its own
// colours, not recoloured by choices.sharedPalette.
std::vector<platform::FileFailure> SaveAllPng(const SffArchive& archive, const SpriteList& rows,
                                              const std::string& folder,
                                              const std::function<void()>& yield,
                                              ExportControl& control,
                                              const PngChoices& choices = {});

}  // namespace tessaly::mdlMain
