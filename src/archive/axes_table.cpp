/*
 * Turns tab-separated text into axis entries and writes those entries into the sprite list.
 * ParseAxesTable keeps each entry's line number, which SetAxes needs to name an entry whose sprite
 * no row has. Both stop at the first problem and return a message; the caller gets no partial list
 * of entries, and SetAxes looks up every entry before it writes a cell.
 */
#include "archive/axes_table.h"

#include <charconv>
#include <map>
#include <utility>

namespace tessaly::mdlMain {
namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A field of a line: a whole number from least to most, or nothing.
std::optional<std::int32_t> NumberOf(std::string_view field, std::int32_t least,
                                     std::int32_t most) {
  field = Trimmed(field);
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // from_chars stops at the first character that does not fit, so the test of end turns down "12a"
  // and "1.5". It takes no plus sign itself, hence the stripping above.
  if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
      value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::variant<std::vector<AxisEntry>, std::string> ParseAxesTable(std::string_view text) {
  std::vector<AxisEntry> entries;
  bool header = false;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const std::size_t end = text.find('\n');
    std::string_view content = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    if (Trimmed(content).empty()) continue;
    // The first line that is not blank counts as the header whatever it holds, so numbers there
    // are not read.
    if (!header) {
      header = true;
      continue;
    }
    std::optional<std::int32_t> fields[4];
    constexpr std::int32_t kLeast[] = {0, 0, -32768, -32768};
    constexpr std::int32_t kMost[] = {65535, 65535, 32767, 32767};
    int count = 0;
    // count ends as the number of tabs: four fields give 3, while a trailing tab gives 4 and is
    // refused. Fields past the fourth are counted but not stored.
    for (std::string_view rest = content;; ++count) {
      const std::size_t tab = rest.find('\t');
      if (count < 4) fields[count] = NumberOf(rest.substr(0, tab), kLeast[count], kMost[count]);
      if (tab == std::string_view::npos) break;
      rest = rest.substr(tab + 1);
    }
    if (count != 3 || !fields[0] || !fields[1] || !fields[2] || !fields[3]) {
      return "line " + std::to_string(line) +
             " is not a group (0 to 65535), an item (0 to 65535), an axis x and an axis y "
             "(-32768 to 32767) separated by tabs";
    }
    entries.push_back({*fields[0], *fields[1], *fields[2], *fields[3], line});
  }
  if (!header) return std::string("the table is empty; it needs a header line");
  return entries;
}

std::optional<std::string> SetAxes(SpriteList& rows, const std::vector<AxisEntry>& entries) {
  // The first row of each group and item, by their texts as the list shows them.
  std::map<std::pair<std::string, std::string>, int> firstRow;
  // Walking from the last row up lets the first of several equal sprites overwrite the later ones
  // in the map.
  for (int row = rows.RowCount() - 1; row >= 0; --row) {
    firstRow[{rows.Text(row, Column::GroupNo), rows.Text(row, Column::ItemNo)}] = row;
  }
  std::vector<std::pair<int, const AxisEntry*>> set;
  for (const AxisEntry& entry : entries) {
    const auto found = firstRow.find({std::to_string(entry.group), std::to_string(entry.item)});
    if (found == firstRow.end()) {
      return "line " + std::to_string(entry.line) + " names sprite " + std::to_string(entry.group) +
             ", " + std::to_string(entry.item) + ", which the archive does not have";
    }
    set.push_back({found->second, &entry});
  }
  // When two entries name one sprite, the later one wins.
  for (const auto& [row, entry] : set) {
    rows.SetText(row, Column::AxisX, std::to_string(entry->x));
    rows.SetText(row, Column::AxisY, std::to_string(entry->y));
  }
  return std::nullopt;
}

}  // namespace tessaly::mdlMain
