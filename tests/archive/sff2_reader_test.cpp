/*
 * Checks how a version 2 archive becomes the sprite table and the rows of the list. The fixture
 * writes a built description to a temporary folder and hands it to LoadSff, which works on the
 * same archive and row list throughout one test. Tests of refusals rely on this: they load a good
 * file first and then check that it is still there. The fixture also counts the questions the load
 * asks, and version 2 files are expected to ask none.
 */
#include "archive/sff2_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "archive/sff_loader.h"
#include "archive/sprite_rows.h"
#include "platform/file_io.h"
#include "support/failing_allocation.h"
#include "support/row_texts.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace tessaly::mdlMain {
namespace {

namespace fmt = testing::format;
using testing::Sff2Colors;
using testing::Sff2Description;
using testing::Sff2Image;
using testing::Sff2Link;
using testing::Sff2PaletteLink;
using testing::Sff2Piece;
using testing::Sff2Ramp;

// Indices come in threes and count up from seed, wrapping at colors, so each stays below colors: 3
// x 2 pixels with 32 colors and seed 0 are 0 0 0 1 1 1.
std::vector<std::uint8_t> Pixels(int width, int height, int colors, int seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    pixels[k] = static_cast<std::uint8_t>((k / 3 + static_cast<std::size_t>(seed)) %
                                          static_cast<std::size_t>(colors));
  }
  return pixels;
}

// Palettes out of order (the default, group 1 item 1, is the second), a linked palette, data in
// both blocks, a link that keeps its target's palette and one that recolours it, an RGBA
// sprite; the tables laid out after the data.
Sff2Description Character() {
  Sff2Description sff;
  sff.palettes = {Sff2Colors(1, 2, Sff2Ramp(256, 3)), Sff2Colors(1, 1, Sff2Ramp(32)),
                  Sff2PaletteLink(1, 3, 1)};
  // The last argument is a position in sff.palettes, so 1 means the palette of group 1 item 1.
  // Sprites 2 and 3 bring no pixels and name sprite 0 as their source.
  sff.sprites = {Sff2Image(0, 0, fmt::kRaw, 3, 2, Pixels(3, 2, 32, 0), 1),
                 Sff2Image(9000, 0, fmt::kRle8, 4, 4, Pixels(4, 4, 256, 1), 0),
                 Sff2Link(0, 1, 0, 2),  // palette 2 is palette 1: its target's colours
                 Sff2Link(0, 2, 0, 0),  // another palette: a sprite of its own
                 Sff2Image(5, 0, fmt::kLz5, 9, 3, Pixels(9, 3, 32, 2), 1),
                 Sff2Image(6, 0, fmt::kRle5, 2, 2, Pixels(2, 2, 32, 0), 1)};
  sff.sprites[0].axis_x = -3;
  sff.sprites[0].axis_y = 40;
  // Sprite 2 links to sprite 0, whose axis is -3; a different value here shows that a link keeps
  // its own axis.
  sff.sprites[2].axis_x = 7;
  sff.sprites[4].in_tdata = true;
  // A reader that assumed a fixed place for the tables or for either block would fail on this
  // order.
  sff.order = {Sff2Piece::Tdata, Sff2Piece::Ldata, Sff2Piece::SpriteTable, Sff2Piece::PaletteTable};
  return sff;
}

// archive_ and rows_ last through all loads of one test, so a later load meets what an earlier one
// left. gtest makes a new fixture for each test, so nothing passes from one test to the next.
class Sff2ReaderTest : public ::testing::Test {
 protected:
  LoadResult Load(const std::vector<std::uint8_t>& bytes, const std::string& name = "jen.sff") {
    const std::string path = folder_ / name;
    EXPECT_FALSE(platform::WriteWholeFile(path, bytes));
    // The answer is always yes; what the tests look at is how often it was asked.
    return LoadSff(path, name, archive_, rows_, [&] {
      ++questions_;
      return true;
    });
  }
  LoadResult Load(const Sff2Description& sff, const std::string& name = "jen.sff") {
    return Load(testing::BuildSff2(sff), name);
  }

  testing::TempFolder folder_;
  SffArchive archive_;
  SpriteList rows_;
  int questions_ = 0;
};

TEST_F(Sff2ReaderTest, FillsTheRowsByTheVersionOneRules) {
  ASSERT_EQ(Load(Character()).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(questions_, 0);
  EXPECT_EQ(archive_.Version, 2);
  EXPECT_EQ(archive_.SffImageCount, 6);
  // This is a position in the file's palette table, not an item number; here both happen to be 1.
  EXPECT_EQ(archive_.DefaultPalette, 1);
  // SortNo, GroupNo, ItemNo, PalType, SortKey, P.Pos, PCX Name, axisX, axisY, PcxPath: group 9000
  // item 0 first, then the sprites of the default palette, then the others.
  const std::vector<std::array<std::string, kColumnCount>> expected = {
      {"01", "9000", "0", "0", " 0000000000", "1", "jen_09000_00000.pcx", "0", "0", ""},
      {"02", "0", "0", "1", "00000000000", "0", "jen_00000_00000.pcx", "-3", "40", ""},
      {"03", "0", "1", "1", "00000000001", "2", "jen_00000_00000.pcx", "7", "0", ""},
      {"04", "5", "0", "1", "00000500000", "4", "jen_00005_00000.pcx", "0", "0", ""},
      {"05", "6", "0", "1", "00000600000", "5", "jen_00006_00000.pcx", "0", "0", ""},
      {"06", "0", "2", "0", "10000000002", "3", "jen_00000_00002.pcx", "0", "0", ""},
  };
  EXPECT_EQ(testing::RowTexts(rows_), expected);

  // Links take their target's pixels and keep their own palette.
  const std::vector<Sff2Sprite>& sprites = archive_.Sff2Sprites;
  ASSERT_EQ(sprites.size(), 6u);
  // The size and format come from the target along with the data range, since the pixels can't be
  // read without them.
  for (std::size_t link : {2u, 3u}) {
    EXPECT_EQ(std::tie(sprites[link].Width, sprites[link].Height, sprites[link].Format),
              std::make_tuple(std::uint16_t{3}, std::uint16_t{2}, fmt::kRaw));
    EXPECT_EQ(archive_.SpriteTable[link].DataStart, archive_.SpriteTable[0].DataStart);
    EXPECT_EQ(archive_.SpriteTable[link].DataEnd, archive_.SpriteTable[0].DataEnd);
  }
  // The number stays as stored, although palette 2 is itself only a link to palette 1.
  EXPECT_EQ(sprites[2].Palette, 2);
  EXPECT_EQ(sprites[3].Palette, 0);
  // The data of sprite 4 lies in tdata, which the layout put first, at 512.
  EXPECT_EQ(archive_.SpriteTable[4].DataStart, 512);
  // DataEnd is the last byte of the data and not one past it, so 3 x 2 raw pixels need the + 1 to
  // give 6.
  EXPECT_EQ(archive_.SpriteTable[0].DataEnd - archive_.SpriteTable[0].DataStart + 1, 6);

  // The 32 colours of the default palette, the rest black.
  const Palette colors = Sff2PaletteColors(archive_, 2);
  const auto ramp = Sff2Ramp(32);
  for (std::size_t k = 0; k < 256; ++k) {
    // A palette shorter than 256 colours must be filled up with zeros, or indices from 32 on would
    // show leftover values.
    const std::array<std::uint8_t, 3> want = k < 32 ? ramp[k] : std::array<std::uint8_t, 3>{};
    EXPECT_EQ((std::array<std::uint8_t, 3>{colors[3 * k], colors[3 * k + 1], colors[3 * k + 2]}),
              want)
        << k;
  }
}

TEST_F(Sff2ReaderTest, TheDefaultPaletteIsGroupOneItemOneAfterLinksOrElseTheFirst) {
  struct Case {
    const char* what;
    std::vector<testing::Sff2PaletteNode> palettes;
    int sprite_palette;
    int pal_type;
  };
  // Palettes are compared after their links are resolved. In the third case group 1 item 1 links
  // to palette 0, so a sprite using palette 0 has the default one. In the fourth the sprite names
  // palette 1, which links to the default palette 0, and that counts as well.
  const Case cases[] = {
      {"no group 1 item 1: the first",
       {Sff2Colors(2, 0, Sff2Ramp(8)), Sff2Colors(1, 2, Sff2Ramp(8))},
       0,
       1},
      {"no group 1 item 1, another",
       {Sff2Colors(2, 0, Sff2Ramp(8)), Sff2Colors(1, 2, Sff2Ramp(8))},
       1,
       0},
      {"group 1 item 1 linked to the one used",
       {Sff2Colors(3, 0, Sff2Ramp(8)), Sff2PaletteLink(1, 1, 0)},
       0,
       1},
      {"a link to the default", {Sff2Colors(1, 1, Sff2Ramp(8)), Sff2PaletteLink(4, 4, 0)}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sff2Description sff;
    sff.palettes = c.palettes;
    sff.sprites = {Sff2Image(3, 3, fmt::kRaw, 2, 2, Pixels(2, 2, 8, 0), c.sprite_palette),
                   Sff2Image(4, 4, fmt::kRaw, 1, 1, {0, 0, 0, 0}, 0)};
    sff.sprites[1] = testing::Sff2SpriteNode{};
    sff.sprites[1].format = fmt::kPngRgba;  // colours of its own: always PalType 0
    // These four bytes are no PNG, yet the load has to succeed, so loading must not depend on
    // decoding the picture.
    sff.sprites[1].data = {1, 2, 3, 4};
    ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(archive_.SpriteTable[0].PalType, c.pal_type);
    EXPECT_EQ(archive_.SpriteTable[1].PalType, 0);
  }
}

TEST_F(Sff2ReaderTest, VersionsAreToldApartBeforeAnyQuestion) {
  struct Case {
    // The bytes run from the least part of the version up to the major number: {5, 1, 0, 1} is
    // 1.01.5 and {0, 0, 1, 1} is 1.10. In the messages the least part shows only when it isn't 0.
    std::array<std::uint8_t, 4> bytes;
    const char* refused;  // nullptr: loads
  };
  const Case cases[] = {
      {{0, 0, 0, 2}, nullptr},
      {{0, 1, 0, 2}, nullptr},
      {{0, 0, 0, 0}, "version 0.00 is not supported"},
      {{0, 2, 0, 1}, "version 1.02 is not supported"},
      {{0, 0, 1, 1}, "version 1.10 is not supported"},
      {{0, 0, 0, 3}, "version 3.00 is not supported"},
      {{5, 1, 0, 1}, "version 1.01.5 is not supported"},
  };
  for (const Case& c : cases) {
    Sff2Description sff = Character();
    sff.version = c.bytes;
    std::vector<std::uint8_t> bytes = testing::BuildSff2(sff);
    bytes[32] = 0;  // what a version-1 file would be asked about
    const LoadResult result = Load(bytes);
    if (c.refused == nullptr) {
      EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << result.reason;
    } else {
      EXPECT_EQ(result.outcome, LoadOutcome::Refused);
      EXPECT_EQ(result.reason, folder_ / "jen.sff" + ": " + c.refused);
    }
  }
  EXPECT_EQ(questions_, 0);
  // A version-1 file with the same byte is still asked about.
  testing::SffDescription v1;
  v1.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(2, 2, 1), 0)};
  v1.palette_mode = 0;
  EXPECT_EQ(Load(testing::BuildSff(v1)).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(questions_, 1);
}

// Every damaged file is refused with the fault, and the file listed before stays as it was.
TEST_F(Sff2ReaderTest, DamagedFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    // Works on a description that is sound up to then, so each case has one fault to report.
    std::function<void(Sff2Description&)> damage;
    const char* reason;
  };
  // Several values are so large that sums in 32 bits would wrap: an offset plus a length of
  // 0xFFFFFFFF gives the offset minus 1, which would look as if it lay inside the block. Range
  // checks have to allow for that.
  const Case cases[] = {
      {"no sprites", [](Sff2Description& s) { s.sprite_count = 0; },
       "the header declares no sprites"},
      {"more sprites than the file holds", [](Sff2Description& s) { s.sprite_count = 0x7FFFFFFF; },
       "the sprite table at offset"},
      {"more palettes than the file holds", [](Sff2Description& s) { s.palette_count = 100000; },
       "the palette table at offset"},
      {"ldata past the end", [](Sff2Description& s) { s.ldata_length = 1u << 30; },
       "the ldata block at offset"},
      {"tdata past the end", [](Sff2Description& s) { s.tdata_offset = 0xFFFFFFF0; },
       "the tdata block at offset"},
      {"sprite data outside ldata", [](Sff2Description& s) { s.sprites[1].offset = 100000; },
       "sprite 1 ("},
      {"sprite data outside tdata", [](Sff2Description& s) { s.sprites[4].length = 1000; },
       "of tdata) lies outside that block"},
      {"palette data outside ldata", [](Sff2Description& s) { s.palettes[0].length = 0xFFFFFFFF; },
       "palette 0 ("},
      {"sprite link beyond the table", [](Sff2Description& s) { s.sprites[2].link = 6; },
       "sprite 2 links to sprite 6, beyond the 6 sprites of the file"},
      {"sprite links in a loop",
       [](Sff2Description& s) {
         // Both sprites are already links in Character, so following 2 to 3 to 2 never meets any
         // pixels.
         s.sprites[2].link = 3;
         s.sprites[3].link = 2;
       },
       "sprite 2 has no data: its links run in a loop through sprite 2"},
      {"a sprite linked to itself", [](Sff2Description& s) { s.sprites[3].link = 3; },
       "sprite 3 has no data: its links run in a loop"},
      {"palette links in a loop", [](Sff2Description& s) { s.palettes[2].link = 2; },
       "palette 2 has no data: its links run in a loop"},
      {"palette link beyond the table", [](Sff2Description& s) { s.palettes[2].link = 9; },
       "palette 2 links to palette 9, beyond the 3 palettes of the file"},
      {"palette beyond the table", [](Sff2Description& s) { s.sprites[4].palette = 3; },
       "sprite 4 uses palette 3, beyond the 3 palettes of the file"},
      {"a link's own palette beyond the table",
       [](Sff2Description& s) { s.sprites[2].palette = 7; }, "sprite 2 uses palette 7"},
      {"an unknown format", [](Sff2Description& s) { s.sprites[1].format = 7; },
       "sprite 1 has the unknown format 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Load(Character(), "old.sff").outcome, LoadOutcome::Loaded);
    // A changed text and a selection are things that loading old.sff again would not bring back,
    // so they show that the rows were left alone.
    rows_.SetText(1, Column::AxisX, "77");
    rows_.Select(2);
    const auto texts = testing::RowTexts(rows_);
    const auto buffer = archive_.SffBuffer;
    const auto generation = rows_.Generation();

    // A fresh description for each case, so that no damage carries over into the next one.
    Sff2Description sff = Character();
    c.damage(sff);
    const LoadResult result = Load(sff, "damaged.sff");
    EXPECT_EQ(result.outcome, LoadOutcome::Refused);
    // rfind from position 0 can match only at the start, so this checks that the message begins
    // with the path.
    EXPECT_EQ(result.reason.rfind(folder_ / "damaged.sff" + ": ", 0), 0u) << result.reason;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    EXPECT_EQ(archive_.SffBuffer, buffer);
    EXPECT_EQ(archive_.SffBaseName, "old");
    EXPECT_EQ(archive_.Sff2Sprites.size(), 6u);
    EXPECT_EQ(testing::RowTexts(rows_), texts);
    EXPECT_EQ(rows_.Selected(), 2);
    EXPECT_EQ(rows_.Generation(), generation);
  }
  EXPECT_EQ(questions_, 0);
}

TEST_F(Sff2ReaderTest, RunningOutOfMemoryAnywhereRefusesTheFileAndKeepsTheOneBefore) {
  ASSERT_EQ(Load(Character(), "old.sff").outcome, LoadOutcome::Loaded);
  const auto texts = testing::RowTexts(rows_);
  const std::string path = folder_ / "next.sff";
  // Written before any allocation is made to fail, so that only the load is under test.
  testing::WriteSff2(path, Character());
  // The loop has no bound of its own: nth grows until it passes the number of allocations the load
  // makes, and the first load without a failure ends it.
  for (std::size_t nth = 0;; ++nth) {
    SCOPED_TRACE(nth);
    LoadResult result{LoadOutcome::Loaded, {}};
    bool failed = false;
    {
      // Lives only for the load, because the checks below and gtest itself need memory. Failed()
      // has to be read before the block ends.
      const testing::FailingAllocation failing(nth);
      result = LoadSff(path, "next.sff", archive_, rows_, [] { return true; });
      failed = failing.Failed();
    }
    if (!failed) {
      EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
      break;
    }
    // A load that went through in spite of a failed allocation has replaced old.sff, so going on
    // would make no sense.
    ASSERT_EQ(result.outcome, LoadOutcome::Refused) << result.reason;
    EXPECT_NE(result.reason.find(": not enough memory for "), std::string::npos) << result.reason;
    EXPECT_EQ(archive_.SffBaseName, "old");
    EXPECT_EQ(testing::RowTexts(rows_), texts);
  }
}

// What a sprite costs beyond the file's bytes: its record, what its pixels need and its row.
TEST(Sff2Memory, ASpriteCostsAtMost128Bytes) {
  // sizeof counts the fixed part of each type and nothing it holds on the heap. The three share
  // one limit, so a field added to one uses up room of the others.
  EXPECT_LE(sizeof(SpriteRecord) + sizeof(Sff2Sprite) + sizeof(SpriteRow), 128u);
}

}  // namespace
}  // namespace tessaly::mdlMain
