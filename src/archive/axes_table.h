// A table of axes that sets the axis of sprites by their group and item: a header line, then one
// line a sprite of group, item, axis x and axis y, separated by tabs, as a spreadsheet saves it
// as tab-separated text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "archive/sprite_list.h"

namespace tessaly::mdlMain {

struct AxisEntry {
  std::int32_t group = 0;
  std::int32_t item = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  int line = 0;  // 1-based, for messages
};

// The entries of text. Lines end with LF or CR LF; blank lines are passed over. Each field is
// a decimal whole number, blanks around it allowed: group and item 0 to 65535, the axes -32768
// to 32767, as an SFF file stores them. Refused, naming the first line in the way: a line that is
// not four such fields, or no header line at all.
std::variant<std::vector<AxisEntry>, std::string> ParseAxesTable(std::string_view text);

// Sets the axis columns of the first row of each entry's group and item (in list order), the
// entries in order. Returns why not (the rows then unchanged): an entry whose sprite no row has.
std::optional<std::string> SetAxes(SpriteList& rows, const std::vector<AxisEntry>& entries);

}  // namespace tessaly::mdlMain
