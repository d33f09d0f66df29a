#include "archive/sprite_rows.h"

#include <gtest/gtest.h>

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

TEST(SpriteRows, SortNoIsOneDigitWiderThanTheRowCount) {
  struct Case {
    int position, rows;
    const char* text;
  };
  const Case cases[] = {{1, 9, "01"},       {9, 9, "09"},         {1, 99, "001"},
                        {99, 99, "099"},    {1, 100, "0001"},     {100, 100, "0100"},
                        {1, 1000, "00001"}, {1000, 1000, "01000"}};
  for (const Case& c : cases) EXPECT_EQ(SortNoOf(c.position, c.rows), c.text);
}

TEST(SpriteRows, PcxNamePadsGroupAndItemToFiveDigits) {
  EXPECT_EQ(PcxNameOf("hero", 9000, 1), "hero_09000_00001.pcx");
  EXPECT_EQ(PcxNameOf("a", 65535, 42), "a_65535_00042.pcx");
}

}  // namespace
}  // namespace tessaly::mdlMain
