// The version-2 archive: a 512-byte header naming a table of 28-byte sprite nodes, a table of
// 16-byte palette nodes and two data blocks (ldata, stored as used, and tdata), in any order.
//
// The reader fills the same SffArchive as the version-1 loader, so that the rows, the names and
// every consumer of the table work unchanged: one SpriteRecord per sprite node (group, item, axis,
// PalType and the data range after sprite links) and one Sff2Sprite beside it. Every table and
// block is checked against the file's length and every count against what the file can hold
// before anything is allocated; sprite and palette links are followed to their end, a loop or a
// link outside its table refusing the file. No pixel is decoded here.
#pragma once

#include <optional>
#include <string>

#include "archive/sff_archive.h"

namespace tessaly::mdlMain {

inline constexpr std::size_t kSff2SpriteNodeSize = 28;
inline constexpr std::size_t kSff2PaletteNodeSize = 16;

// Parses the version-2 file in fresh.SffBuffer (at least 512 bytes long) into fresh, with base as
// SffBaseName. Returns what is wrong with it, fresh then being of no use.
std::optional<std::string> ParseSff2(const std::string& base, SffArchive& fresh);

// Whether a sprite of this format is palette indices (raw, RLE8, RLE5, LZ5, indexed PNG), not
// colours of its own.
bool IsIndexedFormat(std::uint8_t format);

// The 256-colour palette of palette index of a version-2 archive, red, green and blue as a PCX
// file stores them; colours the palette does not have are black.
Palette Sff2PaletteColors(const SffArchive& archive, std::size_t index);

}  // namespace tessaly::mdlMain
