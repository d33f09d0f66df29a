#include "archive/sprite_rows.h"

#include "archive/text_helpers.h"

namespace tessaly::mdlMain {
namespace {

// Digits are one byte in every code page the program meets, so padding them needs no conversion.
const platform::CodePage& DigitPage() {
  static const platform::CodePage page = platform::CodePage::Utf8();
  return page;
}

std::string FiveDigits(std::int32_t n) {
  return mdlGlobal::ZeroPad(std::to_string(n), 5, DigitPage());
}

}  // namespace

std::string PcxNameOf(std::string_view base, std::int32_t group, std::int32_t item) {
  std::string name;
  name.reserve(base.size() + 17);
  name.append(base).append("_").append(FiveDigits(group)).append("_").append(FiveDigits(item));
  name.append(".pcx");
  return name;
}

std::string SortKeyOf(std::uint8_t pal_type, std::int32_t group, std::int32_t item) {
  if (group == 9000 && (item == 0 || item == 1)) return " 00000" + FiveDigits(item);
  return std::to_string(1 - static_cast<int>(pal_type)) + FiveDigits(group) + FiveDigits(item);
}

std::string SortNoOf(int position, int row_count) {
  const int width = static_cast<int>(std::to_string(row_count).size()) + 1;
  return mdlGlobal::ZeroPad(std::to_string(position), width, DigitPage());
}

SpriteRow SpriteRowOf(const SpriteRecord& record, int index) {
  SpriteRow row;
  row[Column::GroupNo] = std::to_string(record.GroupNo);
  row[Column::ItemNo] = std::to_string(record.ItemNo);
  row[Column::PalType] = std::to_string(record.PalType);
  row[Column::SortKey] = SortKeyOf(record.PalType, record.GroupNo, record.ItemNo);
  row[Column::PPos] = std::to_string(index);
  row[Column::PcxName] = record.PcxName;
  row[Column::AxisX] = std::to_string(record.AxisX);
  row[Column::AxisY] = std::to_string(record.AxisY);
  return row;
}

}  // namespace tessaly::mdlMain
