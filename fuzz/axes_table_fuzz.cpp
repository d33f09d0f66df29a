// The table of axes on arbitrary text: it is refused or read into entries within the ranges an SFF
// file stores, each on a line of the text; the entries set the axes of a small list or are
// refused, and never name a row that is not there.
#include <string_view>
#include <variant>

#include "archive/axes_table.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  auto read = mdlMain::ParseAxesTable(text);
  const auto* entries = std::get_if<std::vector<mdlMain::AxisEntry>>(&read);
  if (entries == nullptr) return 0;
  int lastLine = 0;
  for (const mdlMain::AxisEntry& entry : *entries) {
    if (entry.group < 0 || entry.group > 65535 || entry.item < 0 || entry.item > 65535 ||
        entry.x < -32768 || entry.x > 32767 || entry.y < -32768 || entry.y > 32767 ||
        entry.line <= lastLine) {
      __builtin_trap();
    }
    lastLine = entry.line;
  }
  SpriteList rows;
  std::vector<SpriteRow> list;
  for (const char* item : {"0", "1"}) {
    list.emplace_back(
        std::array<std::string, kColumnCount>{"1", "0", item, "1", "", "0", "a.pcx", "0", "0", ""});
  }
  rows.Replace(std::move(list));
  if (!mdlMain::SetAxes(rows, *entries)) {
    for (const mdlMain::AxisEntry& entry : *entries) {
      if (entry.group != 0 || entry.item > 1) __builtin_trap();
    }
  }
  return 0;
}
