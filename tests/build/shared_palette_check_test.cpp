#include "build/shared_palette_check.h"

#include <gtest/gtest.h>

#include "archive/sff_loader.h"
#include "support/character_folder.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace tessaly::mdlMain {
namespace {

void Load(const testing::SffDescription& sff, SffArchive& archive, SpriteList& rows) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", sff);
  LoadResult loaded = LoadSff(folder / "hero.sff", "hero.sff", archive, rows, [] { return true; });
  ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded) << loaded.reason;
}

int RowOf(const SpriteList& rows, const std::string& item) {
  for (int r = 0; r < rows.RowCount(); ++r) {
    if (rows.Text(r, Column::ItemNo) == item) return r;
  }
  return -1;
}

TEST(SharedPaletteCheck, NamesTheFirstRowWhoseImageHasNoPalette) {
  // Every subfile uses the shared palette, subfile 0 included: it stores none, so the palette's
  // owner is subfile 0 and what is taken as the palette is its pixels.
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(0, 5, testing::MixedImage(120, 80, 1), 1),
                 testing::ImageSprite(0, 3, testing::MixedImage(6, 4, 2), 1),
                 testing::LinkedSprite(0, 2, 1),
                 testing::LinkedSprite(0, 1, 0)};  // no data of its own: a link to subfile 0
  SffArchive archive;
  SpriteList rows;
  Load(sff, archive, rows);
  ASSERT_EQ(archive.SharedPaletteFrom, SharedPaletteSource::Missing);
  // The sprite linked to the owner comes first in list order, then the owner itself.
  EXPECT_EQ(RowWithoutSharedPalette(archive, rows), RowOf(rows, "1"));
  // A row with a replacement file of its own is not exported.
  rows.SetText(RowOf(rows, "1"), Column::PcxPath, "/art/");
  EXPECT_EQ(RowWithoutSharedPalette(archive, rows), RowOf(rows, "5"));
  rows.SetText(RowOf(rows, "5"), Column::PcxPath, "/art/");
  EXPECT_EQ(RowWithoutSharedPalette(archive, rows), std::nullopt);

  // An owner of no more than 768 bytes keeps all its data and gets the black palette appended,
  // as every shared-palette sprite does: the first of them is named.
  testing::SffDescription small = sff;
  small.sprites[0].data.resize(700);
  small.sprites[0].data.back() = 0x0C;  // so that its image ends as one with a palette would
  Load(small, archive, rows);
  ASSERT_EQ(archive.SharedPaletteFrom, SharedPaletteSource::Missing);
  EXPECT_EQ(RowWithoutSharedPalette(archive, rows), RowOf(rows, "1"));

  // A palette file standing in gives every image its palette.
  Load(sff, archive, rows);
  UseStandInPalette(archive, testing::CharacterPalette(1));
  EXPECT_EQ(RowWithoutSharedPalette(archive, rows), std::nullopt);

  // With the palette stored by its owner, nothing is missing.
  sff.sprites[0] = testing::ImageSprite(0, 5, testing::MixedImage(120, 80, 1), 0);
  Load(sff, archive, rows);
  EXPECT_EQ(archive.SharedPaletteFrom, SharedPaletteSource::File);
  EXPECT_EQ(RowWithoutSharedPalette(archive, rows), std::nullopt);
}

}  // namespace
}  // namespace tessaly::mdlMain
