// The texts of a sprite's row in the sprite list as loading makes them. The viewer writes the
// same columns when the user edits a sprite, so the formats live here, one function each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"

namespace tessaly::mdlMain {

// base_GGGGG_IIIII.pcx, group and item as five digits.
std::string PcxNameOf(std::string_view base, std::int32_t group, std::int32_t item);

// The key that orders the rows, compared as bytes: group 9000 items 0 and 1 first (" 00000" and
// the item), then "0" and shared-palette sprites, then "1" and sprites with their own palette,
// each by group and item. A flag above 1 gives a negative first number ("-1...").
std::string SortKeyOf(std::uint8_t pal_type, std::int32_t group, std::int32_t item);

// position (1-based) zero-padded to one more digit than row_count has: 01 to 09 for 9 rows,
// 0001 to 0150 for 150.
std::string SortNoOf(int position, int row_count);

// The row of record number index of the sprite table, as loaded: SortNo empty (it depends on the
// row's place after sorting) and PcxPath empty.
SpriteRow SpriteRowOf(const SpriteRecord& record, int index);

}  // namespace tessaly::mdlMain
