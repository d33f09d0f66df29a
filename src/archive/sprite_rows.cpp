#include "archive/sprite_rows.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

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

// Keys behind "-" are 11 to 13 digits long. Read in base 11, each digit as its value + 1 and the
// places after the end as 0, they compare as the texts do: a text that ends first sorts first.
constexpr int kLongestDigits = 13;
constexpr std::uint64_t kDigitTexts = [] {
  std::uint64_t n = 1;
  for (int k = 0; k < kLongestDigits; ++k) n *= 11;
  return n;
}();

// Sorts keys in place, least significant 11 bits first: six passes over the keys, where a
// comparison sort of tens of thousands of rows takes several times as long.
void RadixSort(std::vector<std::uint64_t>& keys) {
  constexpr int kDigitBits = 11;
  constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
  std::vector<std::uint64_t> other(keys.size());
  std::vector<std::size_t> start(std::size_t{1} << kDigitBits);
  for (int shift = 0; shift < 64; shift += kDigitBits) {
    std::fill(start.begin(), start.end(), 0);
    for (std::uint64_t key : keys) ++start[(key >> shift) & kDigitMask];
    std::size_t at = 0;
    for (std::size_t& bucket : start) at += std::exchange(bucket, at);
    for (std::uint64_t key : keys) other[start[(key >> shift) & kDigitMask]++] = key;
    keys.swap(other);
  }
}

// Counts per group and item, in an open-addressing table twice the size it may fill: a node-based
// map would allocate a node for every image.
class NumbersTaken {
 public:
  explicit NumbersTaken(std::size_t most) {
    std::size_t size = 16;
    while (size < 2 * most) size *= 2;
    slots_.assign(size, 0);
    shift_ = 64;
    for (std::size_t n = size; n > 1; n /= 2) --shift_;
  }
  // The count of group and item, raised by one.
  std::int32_t Next(std::int32_t group, std::int32_t item) {
    const std::uint64_t key =
        (static_cast<std::uint64_t>(group) << 16 | static_cast<std::uint64_t>(item)) + 1;
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
    while (slots_[at] != 0 && slots_[at] >> kCountBits != key) at = (at + 1) & (slots_.size() - 1);
    if (slots_[at] == 0) slots_[at] = key << kCountBits;
    return static_cast<std::int32_t>(++slots_[at] & ((std::uint64_t{1} << kCountBits) - 1));
  }

 private:
  static constexpr int kCountBits = 31;  // a slot: the key above, the count below
  std::vector<std::uint64_t> slots_;
  int shift_ = 0;
};

}  // namespace

std::string PcxNameOf(std::string_view base, std::int32_t group, std::int32_t item,
                      std::int32_t number) {
  std::string name;
  name.reserve(base.size() + 17);
  name.append(base).append("_").append(FiveDigits(group)).append("_").append(FiveDigits(item));
  if (number > 1) name.append("_").append(std::to_string(number));
  name.append(".pcx");
  return name;
}

std::optional<SpriteNumbers> SpriteNumbersOfName(std::string_view name) {
  constexpr std::size_t kExtension = 4;
  if (name.size() <= kExtension) return std::nullopt;
  const std::string extension = mdlGlobal::UpperAscii(name.substr(name.size() - kExtension));
  if (extension != ".PCX" && extension != ".PNG") return std::nullopt;
  std::string_view rest = name.substr(0, name.size() - kExtension);
  // The last two numbers of the stem, each after a "_", read from its end.
  auto number = [&]() -> std::optional<std::int32_t> {
    const std::size_t bar = rest.rfind('_');
    if (bar == std::string_view::npos) return std::nullopt;
    const std::string_view digits = rest.substr(bar + 1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.size() > 5 || error != std::errc() ||
        end != digits.data() + digits.size() || value > 65535 || digits[0] == '-' ||
        digits[0] == '+') {
      return std::nullopt;
    }
    rest = rest.substr(0, bar);
    return value;
  };
  const std::optional<std::int32_t> item = number();
  if (!item) return std::nullopt;
  const std::optional<std::int32_t> group = number();
  if (!group) return std::nullopt;
  return SpriteNumbers{*group, *item};
}

std::string PcxNameOf(const SffArchive& archive, std::size_t index) {
  const std::int32_t image = archive.SpriteTable.at(index).ImageOf;
  if (image < 0) return {};
  const SpriteRecord& named = archive.SpriteTable.at(static_cast<std::size_t>(image));
  return PcxNameOf(archive.SffBaseName, named.GroupNo, named.ItemNo);
}

std::string SortKeyOf(std::uint8_t pal_type, std::int32_t group, std::int32_t item) {
  if (group == 9000 && (item == 0 || item == 1)) return " 00000" + FiveDigits(item);
  return std::to_string(1 - static_cast<int>(pal_type)) + FiveDigits(group) + FiveDigits(item);
}

std::uint64_t SortOrderOf(std::uint8_t pal_type, std::int32_t group, std::int32_t item) {
  // The leads of the keys in byte order: " " (group 9000 items 0 and 1), "-" and the digits of
  // the flag less 1 (flags 2 to 255), "0" (flag 1), "1" (flag 0). Ten digits follow.
  if (group == 9000 && (item == 0 || item == 1)) return static_cast<std::uint64_t>(item);
  const std::uint64_t ten_digits =
      static_cast<std::uint64_t>(group) * 100000 + static_cast<std::uint64_t>(item);
  if (pal_type == 1) return 2 * kDigitTexts + ten_digits;
  if (pal_type == 0) return 3 * kDigitTexts + ten_digits;
  char digits[kLongestDigits];
  char* end = std::to_chars(digits, digits + 3, pal_type - 1).ptr;
  for (std::uint64_t place = 1'000'000'000; place > 0; place /= 10) {
    *end++ = static_cast<char>('0' + ten_digits / place % 10);
  }
  std::uint64_t order = 0;
  for (const char* c = digits; c < digits + kLongestDigits; ++c) {
    order = order * 11 + (c < end ? static_cast<std::uint64_t>(*c - '0') + 1 : 0);
  }
  return kDigitTexts + order;
}

int SortNoWidthOf(int row_count) {
  return static_cast<int>(std::to_string(row_count).size()) + 1;
}

std::string SortNoOf(int position, int width) {
  return mdlGlobal::ZeroPad(std::to_string(position), width, DigitPage());
}

SpriteRow SpriteRowOf(const std::vector<SpriteRecord>& table, std::size_t index, int position,
                      int sort_no_width, std::int32_t palette_owner, std::int32_t name_number) {
  const SpriteRecord& record = table.at(index);
  LoadedRow row;
  row.SortPosition = position;
  row.GroupNo = record.GroupNo;
  row.ItemNo = record.ItemNo;
  row.AxisX = record.AxisX;
  row.AxisY = record.AxisY;
  row.PPos = static_cast<std::int32_t>(index);
  row.PalType = record.PalType;
  row.SortNoWidth = static_cast<std::uint8_t>(sort_no_width);
  if (record.ImageOf >= 0) {
    const SpriteRecord& named = table.at(static_cast<std::size_t>(record.ImageOf));
    row.Named = true;
    row.NameGroupNo = named.GroupNo;
    row.NameItemNo = named.ItemNo;
    row.NameNumber = name_number;
    // The owner's flag was set to 1 when the palette was taken; a linked owner's data is its
    // target's.
    const bool palette_data =
        palette_owner >= 0 && static_cast<std::size_t>(palette_owner) < table.size() &&
        table[static_cast<std::size_t>(palette_owner)].ImageOf == record.ImageOf;
    row.Palette = palette_data         ? ImagePalette::Shared
                  : named.PalType == 1 ? ImagePalette::Appended
                                       : ImagePalette::Own;
  }
  return SpriteRow(row);
}

std::vector<SpriteRow> SortedRowsOf(const SffArchive& archive) {
  const std::vector<SpriteRecord>& table = archive.SpriteTable;
  struct Keyed {
    std::uint64_t order;
    std::size_t index;
  };
  std::vector<Keyed> keyed(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    keyed[i] = {SortOrderOf(table[i].PalType, table[i].GroupNo, table[i].ItemNo), i};
  }
  // Orders are below 2^47: with at most 2^17 rows, order and index make one number, which sorts
  // much faster than the pair.
  constexpr std::size_t kIndexBits = 17;
  static_assert(4 * kDigitTexts <= std::uint64_t{1} << (64 - kIndexBits));
  if (table.size() <= std::size_t{1} << kIndexBits) {
    std::vector<std::uint64_t> packed(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) packed[i] = keyed[i].order << kIndexBits | i;
    RadixSort(packed);
    for (std::size_t k = 0; k < packed.size(); ++k) {
      keyed[k] = {packed[k] >> kIndexBits, packed[k] & ((std::uint64_t{1} << kIndexBits) - 1)};
    }
  } else {
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      return a.order != b.order ? a.order < b.order : a.index < b.index;
    });
  }
  // A version-2 file takes no palette from a sprite's data: its shared palette is a palette of
  // its own.
  const std::int32_t palette_owner = archive.Version == 2 ? -1 : archive.PaletteOwner;
  // By the subfile whose image it is: the number its name carries, 0 until its first row.
  std::vector<std::int32_t> number_of(table.size(), 0);
  NumbersTaken images_named(table.size());  // by group and item
  const int width = SortNoWidthOf(static_cast<int>(table.size()));
  std::vector<SpriteRow> sorted;
  sorted.reserve(table.size());
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    const std::int32_t image = table[keyed[k].index].ImageOf;
    std::int32_t number = 1;
    if (image >= 0) {
      std::int32_t& own = number_of[static_cast<std::size_t>(image)];
      if (own == 0) {
        const SpriteRecord& named = table[static_cast<std::size_t>(image)];
        own = images_named.Next(named.GroupNo, named.ItemNo);
      }
      number = own;
    }
    sorted.push_back(
        SpriteRowOf(table, keyed[k].index, static_cast<int>(k) + 1, width, palette_owner, number));
  }
  return sorted;
}

}  // namespace tessaly::mdlMain
