#include "archive/sprite_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tessaly::mdlMain {
namespace {

TEST(SpriteRows, SortKeys) {
  struct Case {
    std::uint8_t pal_type;
    std::int32_t group, item;
    const char* key;
  };
  const Case cases[] = {
      {1, 0, 5, "00000000005"},    {0, 200, 3, "10020000003"},  {0, 9000, 0, " 0000000000"},
      {1, 9000, 1, " 0000000001"}, {1, 9000, 2, "00900000002"}, {0, 65535, 65535, "16553565535"},
      {2, 1, 2, "-10000100002"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortKeyOf(c.pal_type, c.group, c.item), c.key) << c.group << "," << c.item;
  }
}

// The load sorts by the number; it must order every key as the texts compare, flags whose
// "-" keys differ in length included.
TEST(SpriteRows, SortOrderFollowsTheKeyTexts) {
  struct Key {
    std::uint8_t pal_type;
    std::int32_t group, item;
  };
  std::vector<Key> keys;
  for (int flag : {0, 1, 2, 3, 10, 11, 12, 100, 101, 255}) {
    for (std::int32_t group : {0, 1, 10, 8999, 9000, 65535}) {
      for (std::int32_t item : {0, 1, 2, 65535}) {
        keys.push_back({static_cast<std::uint8_t>(flag), group, item});
      }
    }
  }
  for (const Key& a : keys) {
    for (const Key& b : keys) {
      const std::string ka = SortKeyOf(a.pal_type, a.group, a.item);
      const std::string kb = SortKeyOf(b.pal_type, b.group, b.item);
      const std::uint64_t na = SortOrderOf(a.pal_type, a.group, a.item);
      const std::uint64_t nb = SortOrderOf(b.pal_type, b.group, b.item);
      ASSERT_EQ(ka < kb, na < nb) << ka << " against " << kb;
      ASSERT_EQ(ka == kb, na == nb) << ka << " against " << kb;
    }
  }
}

TEST(SpriteRows, SortNoIsOneDigitWiderThanTheRowCount) {
  struct Case {
    int position, rows;
    const char* text;
  };
  const Case cases[] = {{1, 9, "01"},       {9, 9, "09"},         {1, 99, "001"},
                        {99, 99, "099"},    {1, 100, "0001"},     {100, 100, "0100"},
                        {1, 1000, "00001"}, {1000, 1000, "01000"}};
  for (const Case& c : cases) EXPECT_EQ(SortNoOf(c.position, SortNoWidthOf(c.rows)), c.text);
}

TEST(SpriteRows, PcxNamePadsGroupAndItemToFiveDigits) {
  EXPECT_EQ(PcxNameOf("hero", 9000, 1), "hero_09000_00001.pcx");
  EXPECT_EQ(PcxNameOf("a", 65535, 42), "a_65535_00042.pcx");
}

// A row as loaded makes its texts from its values; an edit is kept exactly as given, changes no
// other column (SortKey stays as loaded), and an edit back to the loaded text restores it.
TEST(SpriteRows, EditedTextsAreKeptAsGiven) {
  std::vector<SpriteRecord> table(2);
  table[0].GroupNo = 7;
  table[0].ItemNo = 3;
  table[0].AxisX = -4;
  table[0].PalType = 1;
  table[0].ImageOf = 0;
  table[1].GroupNo = 2;
  table[1].ImageOf = 0;  // linked to subfile 0
  SpriteList rows;
  rows.Replace({SpriteRowOf(table, 1, 1, 3), SpriteRowOf(table, 0, 2, 3)}, "hero");
  using Texts = std::array<std::string, kColumnCount>;
  EXPECT_EQ(rows.Texts(0), (Texts{"001", "2", "0", "0", "10000200000", "1", "hero_00007_00003.pcx",
                                  "0", "0", ""}));
  const Texts second = {"002", "7", "3", "1", "00000700003", "0", "hero_00007_00003.pcx",
                        "-4",  "0", ""};
  EXPECT_EQ(rows.Texts(1), second);

  rows.SetText(1, Column::GroupNo, " 012");
  rows.SetText(1, Column::PalType, "0");
  rows.SetText(1, Column::PcxName, "");
  rows.SetText(1, Column::PcxPath, "/art/");
  Texts edited = second;
  edited[1] = " 012";
  edited[3] = "0";
  edited[6] = "";
  edited[9] = "/art/";
  EXPECT_EQ(rows.Texts(1), edited);

  for (Column c : {Column::GroupNo, Column::PalType, Column::PcxPath}) {
    rows.SetText(1, c, second[static_cast<std::size_t>(c)]);
  }
  edited = second;
  edited[6] = "";
  EXPECT_EQ(rows.Texts(1), edited);
  rows.SetText(1, Column::PcxName, "hero_00007_00003.pcx");
  EXPECT_EQ(rows.Texts(1), second);

  // Removing a row leaves the other's texts, SortNo included, as they were.
  rows.RemoveRow(0);
  EXPECT_EQ(rows.Texts(0), second);
}

// Rows in sort-key order, equal keys in table order, and repeated group and item numbers named
// _2, _3 in list order: for a table whose order and index pack into one number and for one too
// large for that.
TEST(SpriteRows, SortedRowsFollowTheKeysThenTheTable) {
  for (std::size_t count : {std::size_t{1000}, std::size_t{(1 << 17) + 1}}) {
    SffArchive archive;
    archive.SffBaseName = "a";
    archive.SpriteTable.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      SpriteRecord& record = archive.SpriteTable[i];
      record.GroupNo = static_cast<std::int32_t>((i * 7919) % 97);
      record.ItemNo = static_cast<std::int32_t>((i * 104729) % 13);
      record.PalType = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 1);
      record.ImageOf = static_cast<std::int32_t>(i);
    }
    std::vector<std::size_t> expected(count);
    for (std::size_t i = 0; i < count; ++i) expected[i] = i;
    auto order = [&](std::size_t i) {
      const SpriteRecord& r = archive.SpriteTable[i];
      return SortOrderOf(r.PalType, r.GroupNo, r.ItemNo);
    };
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::size_t a, std::size_t b) { return order(a) < order(b); });
    SpriteList rows;
    rows.Replace(SortedRowsOf(archive), "a");
    ASSERT_EQ(rows.RowCount(), static_cast<int>(count));
    std::map<std::pair<std::int32_t, std::int32_t>, int> seen;
    for (std::size_t k = 0; k < count; ++k) {
      ASSERT_EQ(rows.Text(static_cast<int>(k), Column::PPos), std::to_string(expected[k])) << k;
      const SpriteRecord& r = archive.SpriteTable[expected[k]];
      const int number = ++seen[{r.GroupNo, r.ItemNo}];
      if (k % 16 != 0) continue;  // every row counts, some are read back
      ASSERT_EQ(rows.Text(static_cast<int>(k), Column::PcxName),
                PcxNameOf("a", r.GroupNo, r.ItemNo, number))
          << k;
    }
  }
}

}  // namespace
}  // namespace tessaly::mdlMain
