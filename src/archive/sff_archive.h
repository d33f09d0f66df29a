// The in-memory data of an opened SFF file.
//
// An SFF file is a 512-byte header followed by a chain of subfiles, each a 32-byte header and
// the bytes of one PCX image. The whole file stays in SffBuffer; SpriteTable says where each
// sprite's PCX bytes lie in it and holds the values as loaded. The user's edits live in the rows
// of the sprite list (sprite_list.h), never here. A record's PCX name is not stored: it follows
// from SffBaseName and the group and item of the subfile named by ImageOf (sprite_rows.h).
//
// A version-2 archive (sff2_reader.h) fills the same table, one record per sprite node, with
// DataStart and DataEnd the range of the pixel data its node (or its link's target) names; what
// its pixels need beyond that lies in Sff2Sprites and Sff2Palettes, nothing decoded is kept.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/file_stamp.h"

namespace tessaly {

inline constexpr std::size_t kPaletteSize = 768;  // 256 entries of red, green, blue
using Palette = std::array<std::uint8_t, kPaletteSize>;
// The byte just before the palette at the end of a 256-colour PCX image.
inline constexpr std::uint8_t kPaletteMarker = 0x0C;

// One subfile of the chain, in the order of its fields.
struct SpriteRecord {
  std::array<std::uint8_t, 4> NextOffsetBytes{};  // most significant byte first
  std::array<std::uint8_t, 4> DataLengthBytes{};  // most significant byte first
  std::int32_t AxisX = 0;
  std::int32_t AxisY = 0;
  std::int32_t GroupNo = 0;  // 0 to 65535
  std::int32_t ItemNo = 0;   // 0 to 65535
  // 0 to 65535; not 0: shares the PCX data of that subfile. A subfile with 0 here and no data of
  // its own shares subfile 0's.
  std::int32_t LinkIndex = 0;
  // The flag as loaded, 1 for the palette's owner: 1 uses SharedPalette, 0 has its own palette at
  // the end of its data. A linked sprite keeps its own, though its image follows ImageOf's.
  std::uint8_t PalType = 0;
  // The subfile whose PCX data and name this sprite takes: its own number, or for a linked sprite
  // the subfile its link resolves to; -1 for a subfile the chain never reached.
  std::int32_t ImageOf = -1;
  std::int32_t DataStart = 0;  // first byte of the PCX data in SffBuffer (ImageOf's)
  std::int32_t DataEnd = 0;    // last byte of the PCX data, inclusive (ImageOf's)
  std::int32_t NextOffset = 0;
  std::int32_t DataLength = 0;
};

// Where SharedPalette comes from.
enum class SharedPaletteSource : std::uint8_t {
  // The end of the owner's data: its PCX data ends with the 0x0C marker and 768 palette bytes.
  File,
  // The owner's data holds no palette: the archive keeps its shared palette outside the file (its
  // first subfile has flag 1 and none). SharedPalette is what the loader took as one all the
  // same, the owner's last 768 bytes (black when it has no more than 768), so its colours are
  // noise; the sprites that use it have no colours of their own.
  Missing,
  // A palette file standing in for the missing one (UseStandInPalette).
  StandIn,
};

// Version 2: what a sprite's pixels need beyond its record, after links: the format and the size
// of the sprite whose data it takes, and its own palette.
struct Sff2Sprite {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint16_t Palette = 0;  // the node's own index into Sff2Palettes (which may be a link)
  std::uint8_t Format = 0;    // SpriteFormat (sprite_decoder.h)
  std::uint8_t Depth = 0;     // the colour depth byte as stored
};

// Version 2: a palette node with its own numbers and, after links, the palette whose colours it
// takes: where they lie (4 bytes each, red, green, blue and an unused byte) and how many there
// are, at most 256.
struct Sff2Palette {
  std::uint16_t GroupNo = 0;
  std::uint16_t ItemNo = 0;
  std::uint16_t Colors = 0;
  std::uint16_t Target = 0;     // the palette its links end at; its own index when it has data
  std::uint32_t DataStart = 0;  // offset in SffBuffer
  // The node as stored, for a writer that keeps it: its colour count field, the index it links to
  // (read when it has no data) and the length of its own data (0: a link).
  std::uint16_t CountField = 0;
  std::uint16_t Link = 0;
  std::uint32_t Length = 0;
};

struct SffArchive {
  platform::FileBytes SffBuffer;  // the whole file, unchanged
  // The file it was read from as it was then, so that a build never replaces it unasked.
  std::optional<platform::FileStamp> Source;
  std::vector<SpriteRecord> SpriteTable;  // one record per subfile, in chain order
  Palette SharedPalette{};
  std::string SffBaseName;  // the file's name without its last four characters
  std::int32_t SffImageCount = 0;
  // Facts of the chain as loaded, for a report on the file: the subfiles it reached (at most
  // SffImageCount) and the palette's owner, the subfile whose data (or, for a linked one, the data
  // its link resolves to) carried SharedPalette. A version-2 archive has no shared palette: -1,
  // and all its sprites count as reached.
  std::int32_t ChainLength = 0;
  std::int32_t PaletteOwner = 0;
  SharedPaletteSource SharedPaletteFrom = SharedPaletteSource::File;
  // The bytes taken off the end of the owner's data (and of the sprites linked to it) as
  // SharedPalette: 768, or 0 for an owner of no more than 768 bytes whose palette is missing.
  std::int32_t SharedPaletteCut = 0;
  // 1 or 2: the major version of the file. Version 2 only: one entry per SpriteTable record, the
  // palette table in file order, and the default palette (group 1, item 1, or else the first;
  // -1 when there is none).
  std::uint8_t Version = 1;
  std::vector<Sff2Sprite> Sff2Sprites;
  std::vector<Sff2Palette> Sff2Palettes;
  std::int32_t DefaultPalette = -1;
};

}  // namespace tessaly
