// The texts of a sprite's row in the sprite list as loading makes them. The viewer writes the
// same columns when the user edits a sprite, so the formats live here, one function each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"

namespace tessaly::mdlMain {

// base_GGGGG_IIIII.pcx, group and item as five digits; base_GGGGG_IIIII_N.pcx for a number
// above 1.
std::string PcxNameOf(std::string_view base, std::int32_t group, std::int32_t item,
                      std::int32_t number = 1);

// The group and item of a file named as export names sprites, <anything>_<group>_<item>.pcx or
// .png (the extension in any case), each number of one to five digits and at most 65535; nothing
// for any other name. An export name with a number after the item (base_GGGGG_IIIII_N.pcx) reads
// as group IIIII and item N: the rows' own names tell those apart (replaced_images.h).
struct SpriteNumbers {
  std::int32_t group = 0;
  std::int32_t item = 0;
};
std::optional<SpriteNumbers> SpriteNumbersOfName(std::string_view name);

// The PCX name of record index of the archive's sprite table: that of the subfile whose image
// it takes (a linked sprite has its target's), empty for a subfile the chain never reached.
std::string PcxNameOf(const SffArchive& archive, std::size_t index);

// The key that orders the rows, compared as bytes: group 9000 items 0 and 1 first (" 00000" and
// the item), then "0" and shared-palette sprites, then "1" and sprites with their own palette,
// each by group and item. A flag above 1 gives a negative first number ("-1...").
std::string SortKeyOf(std::uint8_t pal_type, std::int32_t group, std::int32_t item);

// SortKeyOf as a number in the same order, for group and item from 0 to 65535: a sort by it
// puts the rows where a sort of the texts would.
std::uint64_t SortOrderOf(std::uint8_t pal_type, std::int32_t group, std::int32_t item);

// The digits of every SortNo of row_count rows: one more than row_count has.
int SortNoWidthOf(int row_count);

// position (1-based) zero-padded to width: 01 to 09 for 9 rows, 0001 to 0150 for 150.
std::string SortNoOf(int position, int width);

// The row of record index of table as loaded, at position (1-based) in sort-key order among
// rows whose SortNo has sort_no_width digits; PcxPath empty. palette_owner is the archive's
// PaletteOwner (-1: none known), name_number the number its PCX name carries (PcxNameOf above).
SpriteRow SpriteRowOf(const std::vector<SpriteRecord>& table, std::size_t index, int position,
                      int sort_no_width, std::int32_t palette_owner = -1,
                      std::int32_t name_number = 1);

// The rows of the archive's table as loaded, in SortKey order (equal keys keep table order),
// numbered by position. Two images of the same group and item would be exported under one name,
// the later one over the earlier: in list order, the first image of a group and item keeps the
// plain name, each later one gets _2, _3, ... (a linked sprite takes its target's).
std::vector<SpriteRow> SortedRowsOf(const SffArchive& archive);

}  // namespace tessaly::mdlMain
