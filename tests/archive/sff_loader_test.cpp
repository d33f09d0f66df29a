/*
 * Checks that LoadSff turns an SFF file into an archive (file buffer, sprite table, shared
 * palette) and a sorted list of rows, and that a refused load leaves the earlier archive and rows
 * as they were. A test describes a file as an SffDescription; the fixture writes it to a temporary
 * folder and loads it into archive_ and rows_. Those two members live through a whole test, so a
 * second load runs against the result of the first, which the refusal tests depend on. Because
 * rows are sorted, they are matched to subfiles through the PPos column. Comparing exported bytes
 * with the encoded source image tests data range and palette together.
 */
#include "archive/sff_loader.h"

#include <gtest/gtest.h>

#include <tuple>
#include <variant>

#include "archive/pcx_export.h"
#include "archive/sprite_rows.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
#include "support/failing_allocation.h"
#include "support/row_texts.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/unreadable_paths.h"
#endif

namespace tessaly::mdlMain {
namespace {

using testing::BuildSff;
using testing::ImageSprite;
using testing::LinkedSprite;
using testing::PcxImage;
using testing::SffDescription;
using testing::SffSprite;
using testing::SubfileOffset;
using testing::TempFolder;

// Gives the buffer the type that BuildSff returns, so that the two can be compared directly.
std::vector<std::uint8_t> Copy(const platform::FileBytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A small image whose palette differs with seed, so the shared palette shows where it came from.
PcxImage Image(unsigned seed) {
  PcxImage image;
  image.width = 5;
  image.height = 3;
  image.pixels = testing::MixedPixels(5, 3, seed);
  for (std::size_t k = 0; k < image.palette.size(); ++k) {
    // Entry k is seed * (k + 1) modulo 256: seed 3 gives 3, 6, 9 and so on. The first entry equals
    // the seed, so images with different small seeds cannot have equal palettes.
    image.palette[k] = static_cast<std::uint8_t>(k * seed + seed);
  }
  return image;
}

// The image that the row of subfile index exports.
std::vector<std::uint8_t> ExportedBytes(const SffArchive& archive, const SpriteList& rows,
                                        std::size_t index) {
  std::vector<std::uint8_t> bytes;
  for (int r = 0; r < rows.RowCount(); ++r) {
    // The row number says nothing about the subfile, since the list is sorted. If no row has this
    // index the result stays empty, which then fails the caller's comparison.
    if (rows.Text(r, Column::PPos) == std::to_string(index)) {
      EXPECT_FALSE(PcxBytesOfRow(archive, rows, r, bytes));
    }
  }
  return bytes;
}

// Lets two records be compared with one EXPECT_EQ. The tuple holds references into r, so it may be
// used only while r exists; a temporary record lasts just until the end of the full expression.
auto Fields(const SpriteRecord& r) {
  return std::tie(r.NextOffsetBytes, r.DataLengthBytes, r.AxisX, r.AxisY, r.GroupNo, r.ItemNo,
                  r.LinkIndex, r.PalType, r.ImageOf, r.DataStart, r.DataEnd, r.NextOffset,
                  r.DataLength);
}

class LoadSffTest : public ::testing::Test {
 protected:
  // Writes sff as name in the temporary folder and loads it, answering the palette-mode question
  // with answer.
  LoadResult Load(const SffDescription& sff, const std::string& name = "hero.sff",
                  bool answer = true) {
    testing::WriteSff(folder_ / name, sff);
    return LoadFile(folder_ / name, name, answer);
  }
  // Loads a file that is already on disk. The label is passed apart from the path because the
  // archive's base name comes from the label. The callback counts how often the palette-mode
  // question is asked, so a test can also prove that it was not asked.
  LoadResult LoadFile(const std::string& path, const std::string& name, bool answer = true) {
    return LoadSff(path, name, archive_, rows_, [&] {
      ++questions_;
      return answer;
    });
  }

  // A sound file of both palette kinds: subfile 0 owns the shared palette.
  static SffDescription Mixed() {
    // The flags are 0 1 1 0. Subfile 0 is the flag-0 subfile directly before a flag-1 one, which
    // makes it the palette owner, and subfile 3 keeps a palette of its own.
    SffDescription sff;
    sff.sprites = {ImageSprite(0, 0, Image(3), 0), ImageSprite(0, 1, Image(4), 1),
                   ImageSprite(5, 0, Image(5), 1), ImageSprite(7, 2, Image(6), 0)};
    return sff;
  }

  TempFolder folder_;
  // Not reset between loads of one test: a load starts from whatever the previous one left here.
  SffArchive archive_;
  SpriteList rows_;
  // Adds up over the loads of a test, so a test that counts per load has to set it back to 0
  // first.
  int questions_ = 0;
};

TEST_F(LoadSffTest, FillsTableAndSortedNumberedRows) {
  SffDescription sff;
  // The extreme values show the signedness of the fields: group 65535 must be read as an unsigned
  // 16-bit number, while the axis bytes FF FF must be read as -1.
  SffSprite far = ImageSprite(65535, 7, Image(2), 1);
  far.axis_x = -1;  // the bytes FF FF
  far.axis_y = 300;
  sff.sprites = {ImageSprite(200, 3, Image(1), 0),  // own palette, owner of the shared one
                 far,
                 ImageSprite(0, 5, Image(3), 1),
                 ImageSprite(9000, 1, Image(4), 0),
                 ImageSprite(0, 5, Image(5), 1),  // the same key as subfile 2
                 ImageSprite(9000, 0, Image(6), 1),
                 ImageSprite(9000, 2, Image(7), 1)};
  // The load below succeeds with these bytes, so the identification text is not a condition for
  // loading.
  sff.identification = "\xff\x01garbage!!";
  sff.first_subfile_field = 4096;  // ignored: the chain starts at 512
  ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded);

  EXPECT_EQ(questions_, 0);
  EXPECT_EQ(archive_.SffImageCount, 7);
  EXPECT_EQ(archive_.SffBaseName, "hero");
  EXPECT_EQ(Copy(archive_.SffBuffer), BuildSff(sff));
  ASSERT_EQ(archive_.SpriteTable.size(), 7u);
  const SpriteRecord& r1 = archive_.SpriteTable[1];
  EXPECT_EQ(std::tie(r1.GroupNo, r1.ItemNo, r1.AxisX, r1.AxisY),
            std::make_tuple(65535, 7, -1, 300));
  EXPECT_EQ(PcxNameOf(archive_, 1), "hero_65535_00007.pcx");
  // A subfile is a 32-byte header followed by its data. DataEnd is the last byte of the data, not
  // the one after it, hence the offset of the next subfile minus 1.
  EXPECT_EQ(r1.DataStart, SubfileOffset(sff, 1) + 32);
  EXPECT_EQ(r1.DataEnd, SubfileOffset(sff, 2) - 1);
  EXPECT_EQ(r1.NextOffset, SubfileOffset(sff, 2));
  const auto next = static_cast<std::uint32_t>(SubfileOffset(sff, 2));
  // The bytes are kept with the most significant first. The two leading zeros hold because these
  // images are tiny, so the offset stays below 65536.
  EXPECT_EQ(r1.NextOffsetBytes,
            (std::array<std::uint8_t, 4>{0, 0, static_cast<std::uint8_t>(next >> 8),
                                         static_cast<std::uint8_t>(next)}));

  using Row = std::array<std::string, kColumnCount>;
  // The fifth column is the sort key: one leading character, then group and item with five digits
  // each. Items 0 and 1 of group 9000 get a space, which sorts before any digit; otherwise the
  // character is 0 for palette flag 1 and 1 for flag 0. So group 9000, item 2 sorts by number
  // between groups 200 and 65535. Rows with equal keys stay in subfile order, here 2 before 4.
  const std::vector<Row> expected = {
      {"01", "9000", "0", "1", " 0000000000", "5", "hero_09000_00000.pcx", "0", "0", ""},
      {"02", "9000", "1", "0", " 0000000001", "3", "hero_09000_00001.pcx", "0", "0", ""},
      {"03", "0", "5", "1", "00000000005", "2", "hero_00000_00005.pcx", "0", "0", ""},
      // A second image of group 0, item 5 gets a name of its own, so neither export replaces
      // the other.
      {"04", "0", "5", "1", "00000000005", "4", "hero_00000_00005_2.pcx", "0", "0", ""},
      // Subfile 0 owns the shared palette and so counts as a shared-palette sprite.
      {"05", "200", "3", "1", "00020000003", "0", "hero_00200_00003.pcx", "0", "0", ""},
      {"06", "9000", "2", "1", "00900000002", "6", "hero_09000_00002.pcx", "0", "0", ""},
      {"07", "65535", "7", "1", "06553500007", "1", "hero_65535_00007.pcx", "-1", "300", ""},
  };
  EXPECT_EQ(testing::RowTexts(rows_), expected);
  // A fresh load leaves no row selected.
  EXPECT_EQ(rows_.Selected(), -1);
}

TEST_F(LoadSffTest, BaseNameDropsTheLabelsLastFourCharacters) {
  struct Case {
    const char* label;
    const char* base;
  };
  // The last four characters go whatever they are, not only ".sff". The last label has four
  // characters of three bytes each and so leaves nothing; dropping four bytes would leave eight
  // and split a character.
  const Case cases[] = {{"a.sff", "a"},
                        {"HERO.SFF", "HERO"},
                        {"data.bin", "data"},
                        {"\xe7\xb5\xb5\xe6\x9c\xac.sff", "\xe7\xb5\xb5\xe6\x9c\xac"},  // 絵本
                        {"\xe7\xb5\xb5\xe6\x9c\xac\xe3\x81\xae\xe7\xb5\xb5", ""}};
  SffDescription sff;
  sff.sprites = {ImageSprite(0, 0, Image(1), 0)};
  // The name on disk is none of the labels, so a base name taken from the path would show up at
  // once.
  testing::WriteSff(folder_ / "file", sff);
  for (const Case& c : cases) {
    ASSERT_EQ(LoadFile(folder_ / "file", c.label).outcome, LoadOutcome::Loaded) << c.label;
    EXPECT_EQ(archive_.SffBaseName, c.base);
    EXPECT_EQ(rows_.Text(0, Column::PcxName), std::string(c.base) + "_00000_00000.pcx");
  }
}

TEST_F(LoadSffTest, PaletteModeOtherThanOneAsksAndYesLoadsAsUsual) {
  ASSERT_EQ(Load(Mixed()).outcome, LoadOutcome::Loaded);
  // Loaded with the default palette mode, this is the reference that the odd modes must reproduce
  // after a yes.
  const auto plain = testing::RowTexts(rows_);
  for (std::uint8_t mode : {0, 2, 255}) {
    SffDescription sff = Mixed();
    sff.palette_mode = mode;
    questions_ = 0;
    ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded) << int{mode};
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(testing::RowTexts(rows_), plain);
  }
}

TEST_F(LoadSffTest, NoToThePaletteQuestionKeepsOnlyTheNewBufferAndName) {
  ASSERT_EQ(Load(Mixed(), "old.sff").outcome, LoadOutcome::Loaded);
  // A copy, because the declined load writes into archive_ itself.
  const SffArchive before = archive_;
  SffDescription sff;
  sff.palette_mode = 0;
  sff.sprites = {ImageSprite(1, 1, Image(9), 0)};
  EXPECT_EQ(Load(sff, "new.sff", false).outcome, LoadOutcome::Declined);
  EXPECT_EQ(questions_, 1);
  // After a no, the buffer is the new file's while the table still holds the offsets of the old
  // one. The two do not belong together, and the row list is empty, so no row leads to such a
  // record.
  EXPECT_EQ(Copy(archive_.SffBuffer), BuildSff(sff));
  EXPECT_EQ(archive_.SffBaseName, "new");
  EXPECT_EQ(archive_.SffImageCount, before.SffImageCount);
  EXPECT_EQ(archive_.SharedPalette, before.SharedPalette);
  ASSERT_EQ(archive_.SpriteTable.size(), before.SpriteTable.size());
  for (std::size_t i = 0; i < before.SpriteTable.size(); ++i) {
    EXPECT_EQ(Fields(archive_.SpriteTable[i]), Fields(before.SpriteTable[i]));
  }
  EXPECT_EQ(rows_.RowCount(), 0);
}

TEST_F(LoadSffTest, SharedPaletteMissingFromTheFileIsFoundAndAStandInTakesItsPlace) {
  const testing::PaletteBytes stand_in = testing::CharacterPalette(1);
  // Takes the data by value, so appending the 768 palette bytes leaves the description unchanged.
  auto with_stand_in = [&](std::vector<std::uint8_t> data) {
    data.insert(data.end(), stand_in.begin(), stand_in.end());
    return data;
  };

  // Subfile 0 has flag 1 and stores its image without a palette, and no subfile changes from
  // flag 0 to 1: the 768 bytes taken as the palette are pixels, cut off as before.
  const SffDescription hero = testing::HeroArchive();
  ASSERT_EQ(Load(hero).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(archive_.SharedPaletteFrom, SharedPaletteSource::Missing);
  EXPECT_EQ(archive_.PaletteOwner, 0);
  // The last 768 bytes were cut from the owner's data and taken as the shared palette, and the
  // export appends that palette again. The two cancel out, so the export equals the stored data
  // although those bytes are really pixels.
  EXPECT_EQ(ExportedBytes(archive_, rows_, 0), hero.sprites[0].data);
  const std::vector<std::uint8_t> portrait = ExportedBytes(archive_, rows_, 5);

  UseStandInPalette(archive_, stand_in);
  EXPECT_EQ(archive_.SharedPaletteFrom, SharedPaletteSource::StandIn);
  EXPECT_EQ(archive_.SpriteTable[0].DataLength,
            static_cast<std::int32_t>(hero.sprites[0].data.size()));
  // The owner and the sprite linked to it get their pixels back, and each shared-palette sprite
  // ends with the stand-in; the portrait keeps its own palette.
  EXPECT_EQ(ExportedBytes(archive_, rows_, 0), with_stand_in(hero.sprites[0].data));
  EXPECT_EQ(ExportedBytes(archive_, rows_, 2), with_stand_in(hero.sprites[0].data));
  EXPECT_EQ(ExportedBytes(archive_, rows_, 1), with_stand_in(hero.sprites[1].data));
  EXPECT_EQ(ExportedBytes(archive_, rows_, 5), portrait);
  // Another stand-in later only changes the palette.
  UseStandInPalette(archive_, testing::CharacterPalette(2));
  // The cut must be undone only once. Undoing it again on the second call would lengthen the data
  // by another 768 bytes, past the end of the owner's subfile.
  EXPECT_EQ(ExportedBytes(archive_, rows_, 0).size(), hero.sprites[0].data.size() + 768);

  // An owner of no more than 768 bytes cannot hold a palette: nothing is cut, the palette is
  // black, and the file loads rather than being refused.
  SffDescription small = hero;
  // Exactly 768 bytes is the boundary: a palette would take up the whole subfile and leave no
  // image, so this size still counts as too small.
  small.sprites[0].data.resize(768);
  ASSERT_EQ(Load(small).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(archive_.SharedPaletteFrom, SharedPaletteSource::Missing);
  EXPECT_EQ(archive_.SharedPalette, Palette{});
  std::vector<std::uint8_t> black = small.sprites[0].data;
  // With nothing cut, the export is the 768 stored bytes followed by 768 zero bytes, 1536 in
  // total.
  black.resize(black.size() + 768, 0);
  EXPECT_EQ(ExportedBytes(archive_, rows_, 0), black);
  UseStandInPalette(archive_, stand_in);
  EXPECT_EQ(ExportedBytes(archive_, rows_, 0), with_stand_in(small.sprites[0].data));

  // With the palette in the file nothing changes.
  ASSERT_EQ(Load(Mixed()).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(archive_.SharedPaletteFrom, SharedPaletteSource::File);
  const SffArchive before = archive_;
  UseStandInPalette(archive_, stand_in);
  EXPECT_EQ(archive_.SharedPalette, before.SharedPalette);
  EXPECT_EQ(archive_.SharedPaletteFrom, SharedPaletteSource::File);
  EXPECT_EQ(Fields(archive_.SpriteTable[0]), Fields(before.SpriteTable[0]));
}

TEST_F(LoadSffTest, PaletteOwnerGivesTheSharedPaletteAndExportsItsStoredImage) {
  struct Case {
    std::vector<std::uint8_t> flags;
    std::size_t owner;
  };
  // The owner is the flag-0 subfile directly before a flag-1 one: flags 0 0 1 1 give subfile 1,
  // and 1 1 0 1 give subfile 2. Without such a pair, as in 0 0 0 or 1 1 1, it is subfile 0.
  const Case cases[] = {{{0, 0, 0}, 0}, {{0, 0, 1, 1}, 1}, {{1, 1, 0, 1}, 2}, {{1, 1, 1}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "owner " << c.owner);
    SffDescription sff;
    for (std::size_t i = 0; i < c.flags.size(); ++i) {
      // The owner's subfile holds the whole image, palette included, whatever its flag.
      const bool owner = i == c.owner;
      // Flag 0 makes ImageSprite store the palette with the image. The flag of the case is put in
      // afterwards, so an owner can carry flag 1 and still hold a palette.
      SffSprite sprite = ImageSprite(1, static_cast<int>(i), Image(10 + static_cast<unsigned>(i)),
                                     owner ? 0 : c.flags[i]);
      sprite.pal_type = c.flags[i];
      sff.sprites.push_back(sprite);
    }
    ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded);
    const auto owner_image = testing::EncodePcx(Image(10 + static_cast<unsigned>(c.owner)));
    EXPECT_EQ(archive_.SharedPalette, Image(10 + static_cast<unsigned>(c.owner)).palette);
    const SpriteRecord& owner = archive_.SpriteTable[c.owner];
    // The owner ends up with palette type 1 even if its flag in the file is 0: once its palette is
    // cut off, it needs the shared palette appended like the others.
    EXPECT_EQ(owner.PalType, 1);
    // The 768 palette bytes are taken off both the inclusive end and the length, so the two stay
    // in step.
    EXPECT_EQ(owner.DataEnd, SubfileOffset(sff, static_cast<int>(c.owner) + 1) - 1 - 768);
    EXPECT_EQ(owner.DataLength, static_cast<std::int32_t>(owner_image.size()) - 768);
    // The bytes cut from the data come back as the appended shared palette, so the export is the
    // stored image byte for byte.
    EXPECT_EQ(ExportedBytes(archive_, rows_, c.owner), owner_image);
    for (int r = 0; r < rows_.RowCount(); ++r) {
      const bool is_owner = rows_.Text(r, Column::PPos) == std::to_string(c.owner);
      const int flag = is_owner ? 1 : c.flags[std::stoul(rows_.Text(r, Column::PPos))];
      EXPECT_EQ(rows_.Text(r, Column::PalType), std::to_string(flag));
    }
  }
}

// The owner found by its flag may be a linked sprite, as the third row of a rebuilt archive is
// when it repeats a portrait: the palette is the end of the data its link resolves to, and that
// data stays whole.
TEST_F(LoadSffTest, ALinkedPaletteOwnerTakesThePaletteFromTheDataItsLinkResolvesTo) {
  struct Case {
    const char* what;
    SffSprite owner;
    std::size_t target;
  };
  // Both owners are subfile 2, with flag 0 just before the flag 1 of subfile 3. The second has
  // linked index 0 and no data, which still counts as a link, to subfile 0.
  const Case cases[] = {{"linked index 1", LinkedSprite(0, 0, 1, 0), 1},
                        {"linked index 0 and no data", LinkedSprite(0, 0, 0, 0), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SffDescription sff;
    sff.sprites = {ImageSprite(9000, 0, Image(20), 0), ImageSprite(9000, 1, Image(21), 0), c.owner,
                   ImageSprite(0, 1, Image(23), 1)};
    ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded);
    // Image seeds are 20 plus the subfile index, so target 1 means the colours of Image(21).
    const PcxImage target = Image(20 + static_cast<unsigned>(c.target));
    EXPECT_EQ(archive_.PaletteOwner, 2);
    EXPECT_EQ(archive_.SharedPalette, target.palette);
    EXPECT_EQ(archive_.SharedPaletteFrom, SharedPaletteSource::File);
    // Nothing may be cut here. The bytes belong to the target, which has flag 0 and exports with
    // its own palette; cutting them would damage that image.
    EXPECT_EQ(archive_.SharedPaletteCut, 0);
    EXPECT_EQ(ExportedBytes(archive_, rows_, c.target), testing::EncodePcx(target));
    EXPECT_EQ(ExportedBytes(archive_, rows_, 2), testing::EncodePcx(target));
    // Subfile 3 stores only pixels, so its export must be its own pixels with the target's
    // colours.
    PcxImage shared = Image(23);
    shared.palette = target.palette;
    EXPECT_EQ(ExportedBytes(archive_, rows_, 3), testing::EncodePcx(shared));
    for (int r = 0; r < rows_.RowCount(); ++r) {
      const std::size_t subfile = std::stoul(rows_.Text(r, Column::PPos));
      // Appended is the image whose palette is added on export. Shared marks the owner and its
      // target, whose common data already ends with the shared palette, and Own is the remaining
      // portrait.
      const ImagePalette expected = subfile == 3                          ? ImagePalette::Appended
                                    : subfile == 2 || subfile == c.target ? ImagePalette::Shared
                                                                          : ImagePalette::Own;
      EXPECT_EQ(rows_.ExportedPalette(r), expected) << "subfile " << subfile;
      // The owner's type becomes 1 as for an owner with data, but the target keeps its 0 although
      // it supplies the palette.
      EXPECT_EQ(rows_.Text(r, Column::PalType), subfile == 2 || subfile == 3 ? "1" : "0");
    }
  }

  SffDescription short_target;
  short_target.sprites = {ImageSprite(9000, 0, Image(20), 0), ImageSprite(9000, 1, Image(21), 0),
                          LinkedSprite(0, 0, 1, 0), ImageSprite(0, 1, Image(23), 1)};
  // 700 bytes is less than the 768 a palette takes.
  short_target.sprites[1].data.resize(700);
  // Too short to hold a palette: the palette is missing, and the target keeps its data.
  ASSERT_EQ(Load(short_target).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(archive_.SharedPaletteFrom, SharedPaletteSource::Missing);
  EXPECT_EQ(ExportedBytes(archive_, rows_, 1), short_target.sprites[1].data);
}

// In list order the first image of a group and item keeps the plain PCX name and each later one
// is numbered, so that the export keeps every image; a link names its target's file.
TEST_F(LoadSffTest, ImagesThatRepeatAGroupAndItemGetNumberedNames) {
  SffDescription sff;
  sff.sprites = {ImageSprite(0, 0, Image(1), 0), ImageSprite(1, 1, Image(2), 1),
                 ImageSprite(1, 1, Image(3), 1), ImageSprite(1, 1, Image(4), 0),
                 LinkedSprite(2, 0, 2)};
  ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded);
  // Subfile 4 comes before 3 because its flag is 1 and that of subfile 3 is 0, and flag 0 sorts
  // later. The link repeats its target's name and uses up no number, so the next image of group 1,
  // item 1 is _3.
  const std::pair<const char*, const char*> expected[] = {
      {"0", "hero_00000_00000.pcx"},   {"1", "hero_00001_00001.pcx"},
      {"2", "hero_00001_00001_2.pcx"}, {"4", "hero_00001_00001_2.pcx"},
      {"3", "hero_00001_00001_3.pcx"},
  };
  ASSERT_EQ(rows_.RowCount(), 5);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(rows_.Text(r, Column::PPos), expected[r].first) << "row " << r;
    EXPECT_EQ(rows_.Text(r, Column::PcxName), expected[r].second) << "row " << r;
  }

  TempFolder out;
  // An empty result means that no image failed to be written. The link and its target write the
  // same file with the same content, so it does not matter which comes last.
  EXPECT_TRUE(SaveAllPcx(archive_, rows_, out.Path(), [] {}).empty());
  for (int r = 0; r < 5; ++r) {
    std::vector<std::uint8_t> written;
    ASSERT_FALSE(platform::ReadWholeFile(out / rows_.Text(r, Column::PcxName), written, 1 << 20));
    EXPECT_EQ(written, ExportedBytes(archive_, rows_, std::stoul(rows_.Text(r, Column::PPos))))
        << "row " << r;
  }
}

TEST_F(LoadSffTest, LinksShareTheTargetsDataAndNameButKeepTheirOwnValues) {
  SffDescription sff = Mixed();
  // The flags of the two links are given here as 0, while the link to subfile 4 takes the default
  // of 1, so links with either flag are covered.
  sff.sprites.push_back(LinkedSprite(8, 1, 3, 0));  // 4 -> 3
  sff.sprites.push_back(LinkedSprite(8, 2, 4));     // 5 -> 4, which is already resolved
  sff.sprites.back().axis_x = 12;
  sff.sprites.push_back(LinkedSprite(8, 3, 0, 0));  // no data and linked index 0: 6 -> 0
  ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded);
  const auto& table = archive_.SpriteTable;
  // Subfile 5 names subfile 4 but must end up at 3. Links are resolved in ascending order, so 4
  // already carries the data range of 3 when 5 copies it.
  for (auto [i, target] : {std::pair{4u, 3u}, {5u, 3u}, {6u, 0u}}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::tie(table[i].ImageOf, table[i].DataStart, table[i].DataEnd),
              std::tie(table[target].ImageOf, table[target].DataStart, table[target].DataEnd));
    EXPECT_EQ(PcxNameOf(archive_, i), PcxNameOf(archive_, target));
  }
  EXPECT_EQ(PcxNameOf(archive_, 3), "hero_00007_00002.pcx");
  EXPECT_EQ(PcxNameOf(archive_, 6), "hero_00000_00000.pcx");
  // Only image, data range and name come from the target; group, item, axis and palette type are
  // those of the link.
  EXPECT_EQ(std::tie(table[5].GroupNo, table[5].ItemNo, table[5].AxisX, table[5].PalType),
            std::make_tuple(8, 2, 12, 1));
  // The rows show the links' own values, and the target's name.
  const std::array<std::string, kColumnCount> row_of_6 = {
      "07", "8", "3", "0", "10000800003", "6", "hero_00000_00000.pcx", "0", "0", ""};
  // The last row, because flag 0 puts it in the later part of the list and 8, 3 is the highest
  // group and item there.
  EXPECT_EQ(rows_.Texts(rows_.RowCount() - 1), row_of_6);
}

TEST_F(LoadSffTest, ChainEndingEarlyLeavesTheRestOfTheRowsEmpty) {
  SffDescription sff;
  for (int i = 0; i < 7; ++i) sff.sprites.push_back(ImageSprite(3, i + 1, Image(1), 0));
  // The header promises ten images, but the chain stops after subfile 4. The table and the list
  // still get ten entries, and subfiles 5 to 9 stay as default records.
  sff.image_count = 10;
  sff.chain_end = 4;
  ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded);
  ASSERT_EQ(rows_.RowCount(), 10);
  // Subfile 4 ends the chain, yet its data stops where the next stored subfile begins and does not
  // run on to the end of the file.
  EXPECT_EQ(archive_.SpriteTable[4].DataEnd, SubfileOffset(sff, 5) - 1);
  // Row 0 is subfile 0, the palette owner; the unreached subfiles follow, group 0 before group 3.
  for (int r = 1; r <= 5; ++r) {
    // The empty records have palette type 0, as have subfiles 1 to 4, so both sort behind the
    // owner with its type 1. Rows 1 to 5 are then subfiles 5 to 9.
    EXPECT_EQ(rows_.Text(r, Column::PPos), std::to_string(4 + r));
    EXPECT_EQ(rows_.Text(r, Column::GroupNo), "0");
    EXPECT_EQ(rows_.Text(r, Column::ItemNo), "0");
    EXPECT_EQ(rows_.Text(r, Column::PalType), "0");
    EXPECT_EQ(rows_.Text(r, Column::PcxName), "");
    EXPECT_EQ(Fields(archive_.SpriteTable[static_cast<std::size_t>(4 + r)]),
              Fields(SpriteRecord{}));
  }
}

TEST_F(LoadSffTest, DataEndsWhereTheChainOrTheLastLengthSays) {
  struct Case {
    const char* what;
    std::int32_t data_length;  // of subfile 1, whose data is 800 bytes
    bool last;                 // subfile 1 ends the chain (next offset 0), behind it 100 bytes
    std::int32_t end;          // expected data end, counted from subfile 1's data start
  };
  // Before the end of the chain the next offset decides and the length is ignored: 800 bytes give
  // 799, not 4. For the last subfile the length counts if it is positive and fits, so 700 gives
  // 699. Otherwise the data runs to the end of the file: 800 bytes plus the 100 behind them give
  // 899.
  const Case cases[] = {
      {"length disagrees with next offset", 5, false, 799},
      {"last, length fits", 700, true, 699},
      {"last, length to the end of the file", 900, true, 899},
      {"last, length past the end", 901, true, 899},
      {"last, length 0", 0, true, 899},
      {"last, negative length", -4, true, 899},
  };
  for (const Case& c : cases) {
    SffDescription sff;
    SffSprite second;
    // Not a PCX image; the load measures the data and does not decode it.
    second.data.assign(800, 7);
    second.data_length = c.data_length;
    if (c.last) second.next_offset = 0;
    SffSprite tail;
    tail.data.assign(68, 0);  // with its header, 100 bytes beyond subfile 1's data
    sff.sprites = {ImageSprite(0, 0, Image(1), 0), second, tail};
    // When subfile 1 is last, the count still includes the tail, so the chain ends before the
    // count is reached. Otherwise the count of 2 leaves the tail out.
    sff.image_count = c.last ? 3 : 2;
    ASSERT_EQ(Load(sff).outcome, LoadOutcome::Loaded) << c.what;
    const SpriteRecord& record = archive_.SpriteTable[1];
    EXPECT_EQ(record.DataStart, SubfileOffset(sff, 1) + 32) << c.what;
    EXPECT_EQ(record.DataEnd - record.DataStart, c.end) << c.what;
    // The record keeps the length as the header states it, even where it was not used to find the
    // end.
    EXPECT_EQ(record.DataLength, c.data_length) << c.what;
  }
}

// Every damaged file is refused with its path and the fault, and what was loaded before stays.
// The palette-mode question is not asked first: whatever the answer, the file cannot be loaded.
TEST_F(LoadSffTest, DamagedFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(SffDescription&)> damage;
    const char* reason;
  };
  const auto offset = [](const SffDescription& sff, int i) { return SubfileOffset(sff, i); };
  const Case cases[] = {
      {"negative image count", [](SffDescription& s) { s.image_count = -1; },
       "negative image count (-1)"},
      {"image count 0", [](SffDescription& s) { s.image_count = 0; }, "declares no images"},
      {"image count beyond the file", [](SffDescription& s) { s.image_count = 1'000'000; },
       "declares 1000000 images, more than a file of"},
      {"image count one more than 32-byte subfile headers can fill the file with",
       [](SffDescription& s) {
         // A subfile takes at least its 32-byte header. A file of 3200 bytes could hold at most
         // 100 of them, so a count of 101 cannot be true.
         s.image_count = static_cast<std::int32_t>(BuildSff(s).size() / 32 + 1);
       },
       "images, more than a file of"},
      {"chain leads outside the file",
       [&](SffDescription& s) { s.sprites[1].next_offset = offset(s, 4) + 2000; },
       "runs to offset"},
      {"chain ends at the end of the file with images left",
       [](SffDescription& s) { s.image_count = 5; }, "chain leads outside the file at subfile 4"},
      {"chain goes backwards", [&](SffDescription& s) { s.sprites[2].next_offset = offset(s, 1); },
       "chain goes backwards at subfile 2"},
      {"subfile pointing at itself",
       [&](SffDescription& s) { s.sprites[2].next_offset = offset(s, 2); },
       "chain goes backwards at subfile 2"},
      {"next subfile inside the header",
       [&](SffDescription& s) { s.sprites[2].next_offset = offset(s, 2) + 31; },
       "chain goes backwards at subfile 2"},
      {"no data in subfile 0, to which an empty subfile links",
       [](SffDescription& s) {
         s.sprites.insert(s.sprites.begin(), LinkedSprite(1, 0, 0));  // flags 1 0 1 1 0
         // Clearing the data turns this subfile into a link to subfile 0, which is itself a link
         // without data, so there is no image to find.
         s.sprites[3].data.clear();
       },
       "subfile 0 has no PCX data"},
      {"link at the image count", [](SffDescription& s) { s.sprites[3].link = 4; },
       "subfile 3 links to subfile 4, beyond the 4 images"},
      {"link to a sprite without data",
       [](SffDescription& s) {
         s.sprites.push_back(LinkedSprite(9, 9, 5));
         s.sprites.push_back(LinkedSprite(9, 8, 3));
         s.sprites[1] = LinkedSprite(0, 1, 4);  // 4 is resolved later, so 1 gets 4's own nothing
       },
       "subfile 1 links to subfile 4, which has no PCX data"},
      {"link to a subfile the chain never reaches",
       [](SffDescription& s) {
         s.sprites[3] = LinkedSprite(7, 2, 4, 0);
         s.sprites.push_back(ImageSprite(9, 9, Image(7), 0));
         // Subfile 4 has data and lies within the image count, so only the chain that stops at
         // subfile 3 makes the link invalid.
         s.chain_end = 3;
       },
       "subfile 3 links to subfile 4, which the chain of subfiles never reaches"},
  };
  for (const Case& c : cases) {
    // Palette mode 0 would normally raise the question. Running the damage with both modes proves
    // that the checks come before it.
    for (std::uint8_t palette_mode : {1, 0}) {
      SCOPED_TRACE(c.what + std::string(", palette mode ") + std::to_string(palette_mode));
      // Loaded anew in each round, so the state to be preserved does not depend on the round
      // before.
      ASSERT_EQ(Load(Mixed(), "old.sff").outcome, LoadOutcome::Loaded);
      rows_.SetText(1, Column::AxisX, "77");  // an edit, which must survive too
      rows_.Select(2);
      const SffArchive before = archive_;
      const auto texts = testing::RowTexts(rows_);
      // An unchanged generation shows that the list was left alone, not cleared and filled again
      // with equal texts.
      const auto generation = rows_.Generation();

      SffDescription sff = Mixed();
      sff.palette_mode = palette_mode;
      c.damage(sff);
      const LoadResult result = Load(sff, "damaged.sff");
      EXPECT_EQ(result.outcome, LoadOutcome::Refused);
      EXPECT_FALSE(result.unreadable);
      EXPECT_EQ(questions_, 0);
      EXPECT_NE(result.reason.find(folder_ / "damaged.sff"), std::string::npos) << result.reason;
      EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;

      EXPECT_EQ(archive_.SffBuffer, before.SffBuffer);
      EXPECT_EQ(archive_.SffBaseName, "old");
      EXPECT_EQ(archive_.SffImageCount, before.SffImageCount);
      EXPECT_EQ(archive_.SharedPalette, before.SharedPalette);
      ASSERT_EQ(archive_.SpriteTable.size(), before.SpriteTable.size());
      for (std::size_t i = 0; i < before.SpriteTable.size(); ++i) {
        EXPECT_EQ(Fields(archive_.SpriteTable[i]), Fields(before.SpriteTable[i]));
      }
      EXPECT_EQ(testing::RowTexts(rows_), texts);
      EXPECT_EQ(rows_.Selected(), 2);
      EXPECT_EQ(rows_.Generation(), generation);
    }
  }
}

TEST_F(LoadSffTest, UnreadableAndShortFilesAreRefused) {
  ASSERT_EQ(Load(Mixed(), "old.sff").outcome, LoadOutcome::Loaded);
  const auto buffer = archive_.SffBuffer;
  const auto texts = testing::RowTexts(rows_);
  std::vector<std::uint8_t> short_file = BuildSff(Mixed());
  // One byte short of the 512-byte header.
  short_file.resize(511);
  ASSERT_FALSE(platform::WriteWholeFile(folder_ / "short.sff", short_file));
  struct Case {
    std::string path;
    const char* reason;
    // True where the file could not be read, false where it was read but its content was refused.
    bool unreadable;
  };
  const Case cases[] = {
      {folder_ / "missing.sff", "cannot be read", true},
      {folder_.Path(), "cannot be read", true},
      {folder_ / "short.sff", "511 bytes long, shorter than the 512-byte header", false}};
  for (const Case& c : cases) {
    const LoadResult result = LoadFile(c.path, "x.sff");
    EXPECT_EQ(result.outcome, LoadOutcome::Refused) << c.path;
    // rfind with position 0 matches only at the start, so the reason must begin with the path.
    EXPECT_EQ(result.reason.rfind(c.path + ": ", 0), 0u) << result.reason;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    EXPECT_EQ(result.unreadable, c.unreadable) << c.path;
    EXPECT_EQ(archive_.SffBuffer, buffer);
    EXPECT_EQ(testing::RowTexts(rows_), texts);
  }
  EXPECT_EQ(questions_, 0);
}

// The count of the header alone, of either version; the rest of the file is not looked at.
TEST_F(LoadSffTest, TheImageCountIsReadFromTheHeaderAlone) {
  std::vector<std::uint8_t> cut = BuildSff(Mixed());
  // Leaves the header and 88 bytes of the first subfile. A full load would need the whole chain,
  // but the count does not.
  cut.resize(600);  // the chain leads outside the file
  SffDescription negative = Mixed();
  negative.image_count = -1;
  SffDescription version = Mixed();
  // The last of the four bytes is the major version, so this is reported as 3.00.
  version.version = {0, 0, 0, 3};
  testing::Sff2Description sprites = testing::Sff2Character();
  sprites.sprite_count = 40'000;  // the sprite table runs past the end of the file
  std::vector<std::uint8_t> short_file = BuildSff(Mixed());
  short_file.resize(511);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    // A number must match exactly. Text only has to occur in the reason, because the full reason
    // also contains the path.
    std::variant<std::int32_t, std::string> count;  // or a part of the reason
  } cases[] = {
      {"version 1", BuildSff(Mixed()), 4},
      {"version 1 cut", cut, 4},
      {"version 2", testing::BuildSff2(testing::Sff2Character()), 9},
      {"version 2 table", testing::BuildSff2(sprites), 40'000},
      {"negative", BuildSff(negative), "the header declares -1 images"},
      {"version 3", BuildSff(version), "version 3.00 is not supported"},
      {"short", short_file, "511 bytes long, shorter than the 512-byte header"},
  };
  for (const Case& c : cases) {
    const std::string path = folder_ / (std::string(c.name) + ".sff");
    ASSERT_FALSE(platform::WriteWholeFile(path, c.file));
    const std::variant<std::int32_t, std::string> count = ReadSffImageCount(path);
    if (std::holds_alternative<std::int32_t>(c.count)) {
      // Compares the variants themselves, so an error returned in place of a number fails here as
      // well.
      EXPECT_EQ(count, c.count) << c.name;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(count)) << c.name;
      const std::string& reason = std::get<std::string>(count);
      EXPECT_EQ(reason.rfind(path + ": ", 0), 0u) << reason;
      EXPECT_NE(reason.find(std::get<std::string>(c.count)), std::string::npos) << reason;
    }
  }
  const auto missing = ReadSffImageCount(folder_ / "missing.sff");
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_NE(std::get<std::string>(missing).find("cannot be read"), std::string::npos);
}

#ifndef _WIN32  // FIFOs, devices and resource limits
TEST_F(LoadSffTest, AnythingButARegularFileOfAtMost2GiBIsRefusedAtOnce) {
  ASSERT_EQ(Load(Mixed(), "old.sff").outcome, LoadOutcome::Loaded);
  const auto buffer = archive_.SffBuffer;
  const auto texts = testing::RowTexts(rows_);
  for (const testing::UnreadablePath& c : testing::UnreadablePaths(folder_, kLargestSffFile)) {
    SCOPED_TRACE(c.what);
    // Opening a FIFO that has no writer can block forever, so the load runs under the helper's
    // bounds. The comparisons are made inside the callback, next to the load whose effect they
    // examine.
    EXPECT_TRUE(testing::InBoundedChild([&] {
      const LoadResult result = LoadFile(c.path, "x.sff");
      // The callback reports only true or false, so the reason is printed to explain a failure.
      std::fprintf(stderr, "%s\n", result.reason.c_str());
      // The first size over the limit is exactly 2 GiB.
      const std::string reason = c.too_large ? "2 GiB or larger, more than its offsets can address"
                                             : "cannot be read: not a regular file";
      return result.outcome == LoadOutcome::Refused &&
             result.reason == c.path + ": " + (c.too_large ? "the file is " : "") + reason &&
             archive_.SffBuffer == buffer && testing::RowTexts(rows_) == texts && questions_ == 0;
    }));
  }
}
#endif

TEST_F(LoadSffTest, RunningOutOfMemoryAnywhereRefusesTheFileAndKeepsTheOneBefore) {
  ASSERT_EQ(Load(Mixed(), "old.sff").outcome, LoadOutcome::Loaded);
  rows_.SetText(1, Column::AxisX, "77");
  rows_.Select(2);
  const auto buffer = archive_.SffBuffer;
  const auto texts = testing::RowTexts(rows_);
  SffDescription next = Mixed();
  // Adds a link, so that link resolution also runs while allocations fail.
  next.sprites.push_back(LinkedSprite(8, 0, 2));
  next.palette_mode = 0;  // the question is asked, and may run out of memory too
  const std::string path = folder_ / "next.sff";
  // Written once, before any allocation is made to fail, so that only the load is put under test.
  testing::WriteSff(path, next);

  // Allocation 0, 1, 2 ... of the load fails in turn, until the load needs no more.
  for (std::size_t nth = 0;; ++nth) {
    SCOPED_TRACE(nth);
    // Declared outside the inner block so that it outlives the failing allocator. The checks below
    // allocate memory themselves and must run after that object is gone.
    LoadResult result{LoadOutcome::Loaded, {}};
    bool failed = false;
    {
      const testing::FailingAllocation failing(nth);
      result = LoadFile(path, "next.sff");
      failed = failing.Failed();
    }
    // No allocation failed, so the load needed no more than nth of them and each earlier one has
    // had its turn. This is the way out of the loop, with the four sprites and the link loaded.
    if (!failed) {
      EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
      EXPECT_EQ(rows_.RowCount(), 5);
      break;
    }
    ASSERT_EQ(result.outcome, LoadOutcome::Refused) << result.reason;
    EXPECT_NE(result.reason.find(": cannot be read: not enough memory for "), std::string::npos)
        << result.reason;
    EXPECT_TRUE(result.unreadable);
    // These checks also guard the next round, which relies on the old file still being loaded.
    EXPECT_EQ(archive_.SffBuffer, buffer);
    EXPECT_EQ(archive_.SffBaseName, "old");
    EXPECT_EQ(testing::RowTexts(rows_), texts);
    EXPECT_EQ(rows_.Selected(), 2);
  }
}

}  // namespace
}  // namespace tessaly::mdlMain
