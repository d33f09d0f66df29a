#include "archive/duplicate_sprites.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tessaly::mdlMain {
namespace {

SpriteList Rows(std::initializer_list<std::pair<const char*, const char*>> numbers) {
  std::vector<SpriteRow> rows;
  for (const auto& [group, item] : numbers) {
    std::array<std::string, kColumnCount> texts;
    texts[static_cast<int>(Column::GroupNo)] = group;
    texts[static_cast<int>(Column::ItemNo)] = item;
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
}

}  // namespace
}  // namespace tessaly::mdlMain
