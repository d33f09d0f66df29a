#include "archive/duplicate_sprites.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tessaly::mdlMain {
namespace {

// Rows of the given numbers; a group of "" makes the row of a subfile never reached: numbers 0
// and 0, and no PCX name.
SpriteList Rows(std::initializer_list<std::pair<const char*, const char*>> numbers) {
  std::vector<SpriteRow> rows;
  for (const auto& [group, item] : numbers) {
    std::array<std::string, kColumnCount> texts;
    const bool reached = *group != '\0';
    texts[static_cast<int>(Column::GroupNo)] = reached ? group : "0";
    texts[static_cast<int>(Column::ItemNo)] = reached ? item : "0";
    if (reached) texts[static_cast<int>(Column::PcxName)] = "h.pcx";
    rows.emplace_back(texts);
  }
  SpriteList list;
  list.Replace(std::move(rows));
  return list;
}

std::string Listed(const std::vector<SharedNumbers>& shared) {
  std::string text;
  for (const SharedNumbers& s : shared) {
    text += s.group + "," + s.item + "x" + std::to_string(s.rows) + " ";
  }
  return text;
}

TEST(DuplicateSprites, NamesEachSharedPairOnceInTheOrderOfItsFirstRow) {
  EXPECT_EQ(Listed(DuplicateSprites(Rows({}))), "");
  EXPECT_EQ(Listed(DuplicateSprites(Rows({{"0", "1"}, {"1", "0"}, {"0", "10"}, {"10", "0"}}))), "");
  EXPECT_EQ(
      Listed(DuplicateSprites(
          Rows({{"5", "1"}, {"9000", "0"}, {"5", "2"}, {"9000", "0"}, {"5", "1"}, {"9000", "0"}}))),
      "5,1x2 9000,0x3 ");
  // Rows beyond the chain's end are never built: they share nothing with the sprites.
  EXPECT_EQ(Listed(DuplicateSprites(Rows({{"0", "0"}, {"", ""}, {"", ""}}))), "");
}

}  // namespace
}  // namespace tessaly::mdlMain
