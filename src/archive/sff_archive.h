// The in-memory data of an opened SFF file.
//
// An SFF file is a 512-byte header followed by a chain of subfiles, each a 32-byte header and
// the bytes of one PCX image. The whole file stays in SffBuffer; SpriteTable says where each
// sprite's PCX bytes lie in it and holds the values as loaded. The user's edits live in the rows
// of the sprite list (sprite_list.h), never here. A record's PCX name is not stored: it follows
// from SffBaseName and the group and item of the subfile named by ImageOf (sprite_rows.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_bytes.h"

namespace tessaly {

inline constexpr std::size_t kPaletteSize = 768;  // 256 entries of red, green, blue
using Palette = std::array<std::uint8_t, kPaletteSize>;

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

struct SffArchive {
  platform::FileBytes SffBuffer;          // the whole file, unchanged
  std::vector<SpriteRecord> SpriteTable;  // one record per subfile, in chain order
  Palette SharedPalette{};
  std::string SffBaseName;  // the file's name without its last four characters
  std::int32_t SffImageCount = 0;
  // Facts of the chain as loaded, for a report on the file: the subfiles it reached (at most
  // SffImageCount) and the palette's owner, the subfile whose data (or, for a linked one, the data
  // its link resolves to) carried SharedPalette.
  std::int32_t ChainLength = 0;
  std::int32_t PaletteOwner = 0;
};

}  // namespace tessaly
