/*
 * Follows a picture file from the moment it is given to a sprite row until the parameter file
 * names it. ReplaceImage and AddImage return either an ImageTaken or a text with the reason for
 * refusal, and the tests then read the row's palette type, folder and name. On the version-1 road
 * a PNG file is converted to a PCX file during export, under a name that must agree with the one
 * in the parameter file. Most expected indices and palette types follow from the ramp palette of
 * Hero, which is built anew for each test that uses it because these calls change its rows.
 */
#include "archive/replaced_images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "archive/image_file.h"
#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "build/parameter_file.h"
#include "support/png_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace tessaly::mdlMain {
namespace {

using testing::PngColor;
using Samples = std::vector<std::uint16_t>;

// hero.sff: the palette's owner (9000, 0), a shared-palette sprite (0, 1) and a sprite (0, 2)
// linked to it, all drawn in RampPalette, whose index n is (n, 255 - n, n / 2).
struct Hero {
  testing::TempFolder folder;
  SffArchive archive;
  SpriteList rows;

  Hero() {
    testing::PcxImage image;
    image.width = 3;
    image.height = 2;
    // Six indices for 3 by 2 pixels; the linked sprite must still export exactly these after its
    // target is replaced.
    image.pixels = {0, 1, 2, 3, 4, 5};
    image.palette = testing::RampPalette();
    testing::SffDescription sff;
    sff.sprites = {testing::ImageSprite(9000, 0, image, 0), testing::ImageSprite(0, 1, image, 1),
                   testing::LinkedSprite(0, 2, 1)};
    sff.sprites[0].pal_type = 1;
    testing::WriteSff(folder / "hero.sff", sff);
    // EXPECT, since gtest's fatal assertions return from the function and cannot stand in a
    // constructor. A failed load is therefore reported, but the test body still runs.
    EXPECT_EQ(LoadSff(folder / "hero.sff", "hero.sff", archive, rows, [] { return true; }).outcome,
              LoadOutcome::Loaded);
  }
  // Compares the column texts with unpadded decimal numbers and gives the first match, or -1 if
  // there is none. Tests look rows up this way because the list is sorted and its order differs
  // from the file's.
  int RowOf(int group, int item) const {
    for (int row = 0; row < rows.RowCount(); ++row) {
      if (rows.Text(row, Column::GroupNo) == std::to_string(group) &&
          rows.Text(row, Column::ItemNo) == std::to_string(item)) {
        return row;
      }
    }
    return -1;
  }
  // An RGBA PNG file of one row: each value n >= 0 the opaque ramp colour n, -1 transparent,
  // -2 a colour the ramp lacks.
  std::string Png(const std::string& name, const std::vector<int>& colors) const {
    // The picture is as wide as the list is long. A name may include a subfolder, which must exist
    // already.
    Samples samples;
    for (const int n : colors) {
      if (n == -2) {
        // No ramp colour is (1, 1, 1): red 1 belongs to index 1, whose green is 254.
        samples.insert(samples.end(), {1, 1, 1, 255});
      } else {
        // For example, 7 gives (7, 248, 3) with alpha 255, while -1 is raised to 0 and gives (0,
        // 255, 0) with alpha 0. The casts are needed because a braced list does not narrow int to
        // 16 bits.
        samples.insert(samples.end(), {static_cast<std::uint16_t>(std::max(n, 0)),
                                       static_cast<std::uint16_t>(255 - std::max(n, 0)),
                                       static_cast<std::uint16_t>(std::max(n, 0) / 2),
                                       static_cast<std::uint16_t>(n < 0 ? 0 : 255)});
      }
    }
    const std::string path = folder / name;
    EXPECT_FALSE(platform::WriteWholeFile(
        path, testing::PngFileOf({PngColor::Rgba}, static_cast<int>(colors.size()), 1, samples)));
    return path;
  }
};

TEST(SpriteNumbersOfName, ReadsTheNamesThatExportGivesAndNoOthers) {
  struct Case {
    const char* name;
    std::optional<std::pair<int, int>> numbers;
  };
  // The last two numbers before the extension count, so hero_00010_00002_2 gives (2, 2). The
  // extension may be in either case, 65535 is the highest number taken, and signs or an empty
  // number are refused.
  for (const Case& c : std::vector<Case>{{"hero_00010_00002.png", {{10, 2}}},
                                         {"x_1_65535.PCX", {{1, 65535}}},
                                         {"_0_0.Png", {{0, 0}}},
                                         {"hero_00010_00002_2.pcx", {{2, 2}}},
                                         {"a_123456_1.png", std::nullopt},
                                         {"a_65536_1.png", std::nullopt},
                                         {"a_-1_2.png", std::nullopt},
                                         {"a_1_+2.png", std::nullopt},
                                         {"a_1_2.gif", std::nullopt},
                                         {"a_1.png", std::nullopt},
                                         {"a_1__2.png", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    const std::optional<SpriteNumbers> numbers = SpriteNumbersOfName(c.name);
    // Fatal, so that c.numbers is known to hold a value wherever it is dereferenced below.
    ASSERT_EQ(numbers.has_value(), c.numbers.has_value());
    if (numbers) {
      EXPECT_EQ(numbers->group, c.numbers->first);
      EXPECT_EQ(numbers->item, c.numbers->second);
    }
  }
}

TEST(ReplaceImage, ASharedRowStaysSharedOnlyWhileItsColoursLieInTheSharedPalette) {
  Hero hero;
  const int row = hero.RowOf(0, 1);
  // Colours 7 and 200 are in the ramp, and the transparent pixel does not count against the shared
  // palette.
  auto taken = ReplaceImage(hero.archive, hero.rows, row, hero.Png("in.png", {-1, 7, 200}));
  ASSERT_TRUE(std::holds_alternative<ImageTaken>(taken));
  EXPECT_FALSE(std::get<ImageTaken>(taken).ownPalette);
  EXPECT_EQ(hero.rows.Text(row, Column::PalType), "1");
  EXPECT_EQ(hero.rows.Text(row, Column::PcxPath), hero.folder.Path());
  EXPECT_EQ(hero.rows.Text(row, Column::PcxName), "in.png");

  // One pixel outside the shared palette is enough to turn the row to its own, although 7 still
  // fits.
  taken = ReplaceImage(hero.archive, hero.rows, row, hero.Png("out.png", {7, -2}));
  ASSERT_TRUE(std::holds_alternative<ImageTaken>(taken));
  EXPECT_TRUE(std::get<ImageTaken>(taken).ownPalette);
  EXPECT_EQ(hero.rows.Text(row, Column::PalType), "0");

  // Colours that no palette holds are the picture's own, as in a version-2 archive: only the
  // version-1 road refuses them, with the reason.
  std::vector<int> many(257);
  // All 256 ramp colours and then (1, 1, 1) make 257 different colours, one more than an 8-bit
  // index can tell apart.
  for (int k = 0; k < 257; ++k) many[k] = k < 256 ? k : -2;
  taken = ReplaceImage(hero.archive, hero.rows, row, hero.Png("many.png", many));
  ASSERT_TRUE(std::holds_alternative<ImageTaken>(taken));
  EXPECT_EQ(hero.rows.Text(row, Column::PcxName), "many.png");
  EXPECT_EQ(hero.rows.Text(row, Column::PalType), "0");
  // Without a refusal value_or gives an empty text, so the search fails the test instead of
  // reading an empty optional.
  EXPECT_NE(
      ConvertedPcxRefusal(hero.archive, hero.rows, row).value_or("").find("257 opaque colours"),
      std::string::npos);

  // Refused: the row keeps naming the file before.
  ASSERT_FALSE(platform::WriteWholeFile(hero.folder / "cut.png", std::string("\x89PNG\r\n")));
  // The file holds six bytes, fewer than the eight of a PNG signature, so it cannot be read as a
  // picture.
  taken = ReplaceImage(hero.archive, hero.rows, row, hero.folder / "cut.png");
  ASSERT_TRUE(std::holds_alternative<std::string>(taken));
  EXPECT_EQ(hero.rows.Text(row, Column::PcxName), "many.png");
}

// The whole version-1 road of a PNG file: the export writes it as a PCX file beside the
// exported ones, the parameter file names that one, and the sprite linked to the replaced one
// keeps exporting the picture it showed.
TEST(ReplaceImage, APngFileIsExportedAsAPcxFileThatTheParameterFileNames) {
  Hero hero;
  const int row = hero.RowOf(0, 1);
  ASSERT_TRUE(std::holds_alternative<ImageTaken>(
      ReplaceImage(hero.archive, hero.rows, row, hero.Png("hero_00000_00001.png", {-1, 9, 9}))));
  // The closing slash matters: the file names below are appended with a plain +.
  const std::string work = hero.folder / "work/";
  ASSERT_TRUE(std::filesystem::create_directory(work));
  EXPECT_TRUE(SaveAllPcx(hero.archive, hero.rows, work, [] {}).empty());

  SpritePicture converted;
  // The converted file keeps .png in its name and so stays apart from hero_00000_00001.pcx, which
  // the linked sprite still needs.
  ASSERT_FALSE(ReadImageFile(work + "hero_00000_00001.png.pcx", converted));
  // The transparent pixel becomes index 0, and the colour of 9 is found again at index 9 of the
  // shared palette.
  EXPECT_EQ(converted.cells, (std::vector<std::uint8_t>{0, 9, 9}));
  // The whole shared palette is written, not just the colours in use, so the indices mean the same
  // in both.
  EXPECT_EQ(converted.palette, hero.archive.SharedPalette);
  SpritePicture linked;
  ASSERT_FALSE(ReadImageFile(work + "hero_00000_00001.pcx", linked));
  EXPECT_EQ(linked.cells, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5}));

  auto text =
      ParameterFileText(work + "hero_SFF.txt", hero.rows, "hero.sff", platform::CodePage::Utf8());
  ASSERT_TRUE(std::holds_alternative<std::string>(text));
  const std::string& lines = std::get<std::string>(text);
  // An entry gives the file name, then group and item: (0, 1) takes the converted file, while its
  // link (0, 2) takes the exported original.
  EXPECT_NE(lines.find("\r\nhero_00000_00001.png.pcx\r\n0\r\n1\r\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\r\nhero_00000_00001.pcx\r\n0\r\n2\r\n"), std::string::npos) << lines;
}

// A version-2 archive takes a picture of colours that cannot be indices, for its own writer:
// the version-1 road names it among the sprites that cannot be PCX files.
TEST(ReplaceImage, AVersion2ArchiveTakesColoursOfItsOwnThatTheVersion1RoadNames) {
  testing::TempFolder folder;
  testing::WriteSff2(folder / "hero.sff", testing::Sff2Character(false));
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(LoadSff(folder / "hero.sff", "hero.sff", archive, rows, [] { return true; }).outcome,
            LoadOutcome::Loaded);
  // Starts from a row of palette type 1, so that the 0 expected later is a change made by
  // ReplaceImage.
  int row = 0;
  while (row < rows.RowCount() && rows.Text(row, Column::PalType) != "1") ++row;
  ASSERT_LT(row, rows.RowCount());
  // No row is refused beforehand, so the single one found later must come from the replacement.
  EXPECT_TRUE(RowsNotPcx(archive, rows).empty());
  const std::string path = folder / "faint.png";
  // Both pixels have the same colour, but the second has alpha 128, neither opaque nor fully
  // transparent, which a palette index cannot express. It is reported as (1, 0), counted from
  // zero.
  ASSERT_FALSE(platform::WriteWholeFile(
      path, testing::PngFileOf({PngColor::Rgba}, 2, 1, Samples{9, 9, 9, 255, 9, 9, 9, 128})));
  auto taken = ReplaceImage(archive, rows, row, path);
  ASSERT_TRUE(std::holds_alternative<ImageTaken>(taken));
  EXPECT_TRUE(std::get<ImageTaken>(taken).ownPalette);
  EXPECT_EQ(rows.Text(row, Column::PalType), "0");
  const std::vector<RowNotPcx> left = RowsNotPcx(archive, rows);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].row, row);
  EXPECT_NE(left[0].reason.find("pixel (1, 0) has alpha 128"), std::string::npos);
}

TEST(AddImage, ANewRowSortsByItsKeyAndTheSameNameFromTwoFoldersGetsTwoFiles) {
  Hero hero;
  ASSERT_TRUE(std::filesystem::create_directory(hero.folder / "other"));
  const std::string first = hero.Png("x.png", {5});
  const std::string second = hero.Png("other/x.png", {-2});
  auto added = AddImage(hero.archive, hero.rows, {0, 3}, first);
  ASSERT_TRUE(std::holds_alternative<ImageTaken>(added));
  // This index is used again for the converted names; it stays right because the second new row
  // goes to the end and shifts nothing.
  const int row = std::get<ImageTaken>(added).row;
  EXPECT_EQ(row, hero.RowOf(0, 2) + 1);  // after (0, 2): shared-palette sprites by group, item
  // Colour 5 is in the ramp, so the new row gets palette type 1. Its axis starts at 0, 0, and file
  // name and folder are kept in separate columns.
  EXPECT_EQ(hero.rows.Texts(row),
            (std::array<std::string, kColumnCount>{"04", "0", "3", "1", "00000000003", "", "x.png",
                                                   "0", "0", hero.folder.Path()}));
  // Its own colours: PalType 0, after the shared-palette sprites.
  added = AddImage(hero.archive, hero.rows, {0, 0}, second);
  ASSERT_TRUE(std::holds_alternative<ImageTaken>(added));
  EXPECT_EQ(std::get<ImageTaken>(added).row, hero.rows.RowCount() - 1);
  EXPECT_EQ(hero.rows.Text(hero.rows.RowCount() - 1, Column::PalType), "0");

  // There is one name for each row, in row order. The second x.png gets _2 before the extension so
  // that its file does not overwrite the first, and a row that still shows its loaded image has an
  // empty name.
  const std::vector<std::string> names = ConvertedPcxNames(hero.rows);
  EXPECT_EQ(names[static_cast<std::size_t>(row)], "x.png.pcx");
  EXPECT_EQ(names.back(), "x.png_2.pcx");
  EXPECT_EQ(names[0], "");
}

TEST(TargetOfImageName, TheRowExportedUnderTheNameBeforeTheRowOfItsNumbers) {
  Hero hero;
  // (0, 2) is a link to (0, 1) and exports under its name: the file is (0, 1)'s.
  std::optional<ImageTarget> target =
      TargetOfImageName(hero.archive, hero.rows, "hero_00000_00001.png");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->row, hero.RowOf(0, 1));
  // No row exports under the edited name, so its numbers decide, and they lead to the link itself,
  // not to its target.
  target = TargetOfImageName(hero.archive, hero.rows, "edited_00000_00002.pcx");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->row, hero.RowOf(0, 2));
  // No row is (7, 1): row is -1, but the numbers are still filled in, which is what AddImage needs
  // for a new sprite.
  target = TargetOfImageName(hero.archive, hero.rows, "hero_00007_00001.png");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->row, -1);
  EXPECT_EQ(target->numbers.group, 7);
  // A name that is no exported name and carries no numbers gives no target at all, unlike the -1
  // above.
  EXPECT_FALSE(TargetOfImageName(hero.archive, hero.rows, "notes.png"));
}

}  // namespace
}  // namespace tessaly::mdlMain
