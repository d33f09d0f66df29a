/*
 * Checks how RGBA pictures become pictures of palette indices. MapOntoPalette looks each opaque
 * pixel up in a given palette, while IndexColors passes an indexed picture through and refuses an
 * RGBA one with partial alpha or too many colours. Both return a message on refusal and nothing on
 * success, so ASSERT_FALSE means the picture was converted.
 */
#include "archive/palette_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

SpritePicture Rgba(std::int32_t width, std::vector<std::uint8_t> cells) {
  SpritePicture picture;
  picture.width = width;
  picture.height = static_cast<std::int32_t>(cells.size() / 4 / static_cast<std::size_t>(width));
  picture.rgba = true;
  picture.cells = std::move(cells);
  return picture;
}

TEST(MapOntoPalette, AColourTakesItsFirstIndexFromOneUpAndNeverTheTransparentOne) {
  Palette palette{};
  auto set = [&](int index, std::uint8_t red) { palette[3 * index] = red; };
  set(0, 50);  // index 0's colour is no opaque pixel's
  set(3, 40);
  set(8, 40);  // the same colour again
  SpritePicture mapped;
  // Red 40 stands at indices 3 and 8 and the lower one wins; the second pixel has alpha 0, so it
  // becomes index 0 whatever its colour.
  ASSERT_FALSE(MapOntoPalette(Rgba(2, {40, 0, 0, 255, 7, 7, 7, 0}), palette, 256, mapped));
  EXPECT_EQ(mapped.cells, (std::vector<std::uint8_t>{3, 0}));
  EXPECT_EQ(mapped.colorCount, 256);

  std::optional<std::string> refusal =
      MapOntoPalette(Rgba(1, {50, 0, 0, 255}), palette, 256, mapped);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal,
            "pixel (0, 0) has the colour #320000, which the palette does not hold from index 1 up");
  // Only the first colors entries count.
  EXPECT_TRUE(MapOntoPalette(Rgba(1, {40, 0, 0, 255}), palette, 3, mapped));
  EXPECT_EQ(mapped.cells, (std::vector<std::uint8_t>{3, 0}));  // kept on a refusal
}

TEST(IndexColors, APictureOfIndicesIsTakenAsItIsAndABrokenOneIsRefused) {
  SpritePicture indexed;
  indexed.width = 2;
  indexed.height = 1;
  indexed.cells = {4, 9};
  indexed.palette[12] = 1;
  indexed.colorCount = 10;
  SpritePicture out;
  ASSERT_FALSE(IndexColors(indexed, out));
  EXPECT_EQ(out.cells, indexed.cells);
  EXPECT_EQ(out.palette, indexed.palette);
  EXPECT_EQ(out.colorCount, 10);

  SpritePicture broken = Rgba(2, {1, 2, 3, 255, 4, 5, 6, 255});
  // Seven bytes remain where 2 x 1 RGBA pixels need eight.
  broken.cells.pop_back();
  EXPECT_TRUE(IndexColors(broken, out));
}

TEST(IndexColors, PartialAlphaIsNamedBeforeTheCountOfColours) {
  std::vector<std::uint8_t> cells;
  for (int k = 0; k < 300; ++k) {
    // The low byte of k goes to red and the high byte to green, so all 300 colours differ: k = 299
    // gives red 43, green 1.
    cells.insert(cells.end(), {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8), 0,
                               static_cast<std::uint8_t>(k == 299 ? 1 : 255)});
  }
  SpritePicture out;
  std::optional<std::string> refusal = IndexColors(Rgba(300, cells), out);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("pixel (299, 0) has alpha 1"), std::string::npos) << *refusal;
  cells.back() = 255;
  refusal = IndexColors(Rgba(300, cells), out);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("has 300 opaque colours"), std::string::npos) << *refusal;
}

}  // namespace
}  // namespace tessaly
