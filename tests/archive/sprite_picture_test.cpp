#include "archive/sprite_picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/sff2_reader.h"
#include "archive/sff_loader.h"
#include "platform/file_io.h"
#include "support/pcx_reference.h"
#include "support/pcx_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Loaded {
  testing::TempFolder folder;
  SffArchive archive;
  SpriteList rows;

  explicit Loaded(const Bytes& file) {
    const std::string path = folder.Path() + "a.sff";
    EXPECT_FALSE(platform::WriteWholeFile(path, file));
    const mdlMain::LoadResult result =
        mdlMain::LoadSff(path, "a.sff", archive, rows, [] { return true; });
    EXPECT_EQ(result.outcome, mdlMain::LoadOutcome::Loaded) << result.reason;
  }
  // The row of sprite index, in list order.
  int RowOf(std::size_t index) const {
    for (int r = 0; r < rows.RowCount(); ++r) {
      if (rows.Text(r, Column::PPos) == std::to_string(index)) return r;
    }
    return -1;
  }
};

testing::PcxImage Image(int width, int height, std::uint8_t shift) {
  testing::PcxImage image;
  image.width = width;
  image.height = height;
  image.pixels = testing::MixedPixels(width, height);
  for (std::size_t k = 0; k < image.palette.size(); ++k) {
    image.palette[k] = static_cast<std::uint8_t>(k + shift);
  }
  return image;
}

// Version 1: the pixels without the padding column of an odd width, and the palette the sprite is
// drawn with: the shared one for the owner, a shared-palette sprite and a link to it, its own for
// a sprite of palette flag 0.
TEST(PictureOfRow, Version1TakesThePaletteTheSpriteIsDrawnWith) {
  const testing::PcxImage owner = Image(5, 3, 1), shared = Image(4, 4, 2), own = Image(3, 2, 3);
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(9000, 0, owner, 0), testing::ImageSprite(1, 0, shared, 1),
                 testing::LinkedSprite(1, 1, 1), testing::ImageSprite(2, 0, own, 0)};
  sff.sprites[0].pal_type = 1;
  Loaded sprites(testing::BuildSff(sff));
  const struct {
    std::size_t index;
    const testing::PcxImage& image;
    const Palette& palette;
  } cases[] = {{0, owner, owner.palette},
               {1, shared, owner.palette},
               {2, shared, owner.palette},
               {3, own, own.palette}};
  for (const auto& c : cases) {
    SpritePicture picture;
    ASSERT_FALSE(PictureOfRow(sprites.archive, sprites.rows, sprites.RowOf(c.index), picture))
        << c.index;
    EXPECT_EQ(std::tie(picture.width, picture.height, picture.rgba, picture.colorCount),
              std::make_tuple(c.image.width, c.image.height, false, 256))
        << c.index;
    EXPECT_EQ(picture.cells, c.image.pixels) << c.index;
    EXPECT_EQ(picture.palette, c.palette) << c.index;
  }
}

// Version 2: each format's pixels as stored, with the colours of the sprite's own palette, or
// colours of its own; RLE5 has none, and the picture is left as it was.
TEST(PictureOfRow, Version2DecodesEveryFormatWithItsOwnPalette) {
  const testing::Sff2Description sff = testing::Sff2Character();
  Loaded sprites(testing::BuildSff2(sff));
  for (std::size_t i = 0; i < sff.sprites.size(); ++i) {
    const testing::Sff2SpriteNode* node = &sff.sprites[i];
    if (node->data.empty()) node = &sff.sprites[static_cast<std::size_t>(node->link)];
    SpritePicture picture;
    picture.cells = {42};
    const auto refused = PictureOfRow(sprites.archive, sprites.rows, sprites.RowOf(i), picture);
    if (node->format == testing::format::kRle5) {
      EXPECT_EQ(refused, "RLE5 is not supported");
      EXPECT_EQ(picture.cells, Bytes{42});
      continue;
    }
    ASSERT_FALSE(refused) << i;
    EXPECT_EQ(std::tie(picture.width, picture.height), std::make_tuple(node->width, node->height))
        << i;
    EXPECT_EQ(picture.cells, node->pixels) << i;
    const bool colours = node->format >= testing::format::kPngRgb;
    EXPECT_EQ(picture.rgba, colours) << i;
    const Sff2Palette& palette =
        sprites.archive.Sff2Palettes[sprites.archive.Sff2Sprites[i].Palette];
    EXPECT_EQ(picture.colorCount, colours ? 0 : int{palette.Colors}) << i;
    if (!colours) {
      EXPECT_EQ(picture.palette,
                mdlMain::Sff2PaletteColors(sprites.archive, sprites.archive.Sff2Sprites[i].Palette))
          << i;
    }
  }
}

// A row with a replacement file shows that file, whatever its sprite; a file that cannot be read
// or decoded, and a P.Pos that names no sprite, are named with the reason.
TEST(PictureOfRow, AReplacementFileAndRowsWithoutAPicture) {
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(0, 0, Image(2, 2, 0), 0)};
  Loaded sprites(testing::BuildSff(sff));
  const testing::PcxImage replacement = Image(7, 3, 9);
  const std::string name = sprites.rows.Text(0, Column::PcxName);
  ASSERT_FALSE(
      platform::WriteWholeFile(sprites.folder.Path() + name, testing::EncodePcx(replacement)));
  sprites.rows.SetText(0, Column::PcxPath, sprites.folder.Path());
  SpritePicture picture;
  ASSERT_FALSE(PictureOfRow(sprites.archive, sprites.rows, 0, picture));
  EXPECT_EQ(std::tie(picture.width, picture.height), std::make_tuple(7, 3));
  EXPECT_EQ(picture.cells, replacement.pixels);
  EXPECT_EQ(picture.palette, replacement.palette);

  ASSERT_FALSE(platform::WriteWholeFile(sprites.folder.Path() + name, Bytes(200, 1)));
  EXPECT_TRUE(PictureOfRow(sprites.archive, sprites.rows, 0, picture));
  std::filesystem::remove(sprites.folder.Path() + name);
  const auto missing = PictureOfRow(sprites.archive, sprites.rows, 0, picture);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->rfind(sprites.folder.Path() + name, 0), 0u) << *missing;

  sprites.rows.SetText(0, Column::PcxPath, "");
  sprites.rows.SetText(0, Column::PPos, "7");
  EXPECT_EQ(PictureOfRow(sprites.archive, sprites.rows, 0, picture),
            "P.Pos \"7\" names no sprite of the SFF file");
  EXPECT_EQ(picture.cells, replacement.pixels);
}

}  // namespace
}  // namespace tessaly
