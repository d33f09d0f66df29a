// Writing a version-2.01 archive from the opened archive (of either version) and the rows of its
// sprite list, edits included: group, item and axis from the rows, deleted rows left out, replaced
// images stored anew.
//
// Layout: the 512-byte header, the palette table at 512, the sprite table after it, then ldata,
// which holds every palette's colours and then every sprite's data; tdata is empty and lies at the
// end of the file. Bytes 0 to 11 of the header are the opened file's identification (our own when
// it has none), bytes 12 to 15 and 24 to 27 the version 2.01 (00 01 00 02).
//
// One sprite node per row that names an image, in the archive's order: the rows by P.Pos, then
// the rows added from image files, in list order. Nothing is re-encoded that need not be:
// - A row of a version-2 archive whose image is not replaced keeps its stored data exactly
//   (format, colour depth and bytes, RLE5 and PNG included) and its palette index. Rows whose
//   sprites take the same data share it again: the row of the sprite that stores it (or else the
//   first) stores it, the others link to it with their own palette index (a link that could not
//   reach past sprite 65,535 stores a copy instead).
// - Every palette of a version-2 archive is kept as it lies, in its place: numbers, colour count,
//   links and colours, used or not.
// - Every other row (a replaced image, and each row of a version-1 archive, whose linked rows
//   link again) stores its picture (sprite_picture.h): palette indices as the smallest of raw,
//   RLE8 and LZ5, colours of its own as PNG (RGB when every pixel is opaque, else RGBA).
//
// A row whose exported file in the folder of the new archive is an image file of the user's own
// that another row of the same image takes its picture from (a link to a replaced sprite, whose
// file the user edited there and gave back; OwnImageFiles) shows that row's new picture, linked
// to it.
//
// The palette of a stored picture: a version-1 archive's shared palette is palette group 1,
// item 1 of the new archive. A replaced image of a row with PalType 1 whose colours all lie in
// that default palette (a version-2 archive's group 1, item 1, or else its first palette) uses
// it, its indices mapped onto it exactly, index 0 staying the transparent one. Any other picture
// of indices uses a palette of the table that has exactly its colours (a version-1 sprite drawn
// with the shared palette uses the default one), or else a new palette numbered with the sprite's
// group and item (the next free item of that group where that is taken). The palette type of a
// row whose image is not replaced changes nothing: its colours stay what they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {

// Why the rows cannot become a version-2 archive: a row (0-based) that cannot be stored (a number
// outside its field, a replacement image that cannot be read, a picture larger than 65,535
// pixels on a side), or the archive as a whole (row -1: too large for an SFF file, more palettes
// than a node can name, not enough memory).
struct Sff2Refusal {
  int row = -1;
  std::string reason;
};

struct Sff2WriteResult {
  std::optional<Sff2Refusal> refused;           // nothing written
  std::optional<platform::FileFailure> failed;  // the file system failed: nothing left of it
  std::int32_t sprites = 0;                     // written
  std::int32_t palettes = 0;
  bool Written() const { return !refused && !failed; }
};

// Writes the version-2.01 archive of rows to path, replacing a file of that name, through the
// platform's file writer: the file is written whole beside its name, flushed to the disk and
// only then put in place. Every row is checked, and every new picture encoded, before anything
// is written. The caller guards the opened archive (IsOpenedArchive).
Sff2WriteResult WriteSff2(const std::string& path, const SffArchive& archive,
                          const SpriteList& rows);

}  // namespace tessaly::mdlMain
