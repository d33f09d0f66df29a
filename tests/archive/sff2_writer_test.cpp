#include "archive/sff2_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "archive/little_endian.h"
#include "archive/replaced_images.h"
#include "archive/sff2_reader.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "platform/file_io.h"
#include "support/failing_allocation.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sample_archives.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/sprite_writer.h"
#include "support/temp_folder.h"
#include "support/user_archive.h"

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Opened {
  SffArchive archive;
  SpriteList rows;
};

void Open(const std::string& path, Opened& opened) {
  const mdlMain::LoadResult loaded =
      mdlMain::LoadSff(path, "hero.sff", opened.archive, opened.rows, [] { return true; });
  ASSERT_EQ(loaded.outcome, mdlMain::LoadOutcome::Loaded) << loaded.reason;
}

// Writes opened as version 2 into path and opens what was written.
void WriteAndOpen(const Opened& opened, const std::string& path, Opened& written) {
  const mdlMain::Sff2WriteResult result = mdlMain::WriteSff2(path, opened.archive, opened.rows);
  ASSERT_FALSE(result.refused) << result.refused->reason;
  ASSERT_FALSE(result.failed) << result.failed->reason;
  Open(path, written);
  ASSERT_EQ(written.archive.Version, 2);
  EXPECT_EQ(result.sprites, static_cast<std::int32_t>(written.archive.SpriteTable.size()));
}

std::span<const std::uint8_t> StoredData(const SffArchive& archive, std::size_t index) {
  const SpriteRecord& record = archive.SpriteTable[index];
  return std::span<const std::uint8_t>(archive.SffBuffer)
      .subspan(static_cast<std::size_t>(record.DataStart),
               static_cast<std::size_t>(record.DataEnd - record.DataStart + 1));
}

// Every pixel as it is drawn: red, green, blue and alpha, index 0 of an indexed picture being the
// transparent one, and the colour of a transparent pixel not counting.
Bytes Drawn(const SpritePicture& picture) {
  const std::size_t cells = std::size_t(picture.width) * std::size_t(picture.height);
  Bytes drawn(4 * cells, 0);
  for (std::size_t k = 0; k < cells; ++k) {
    if (picture.rgba) {
      if (picture.cells[4 * k + 3] != 0) {
        std::copy_n(picture.cells.begin() + 4 * k, 4, drawn.begin() + 4 * k);
      }
      continue;
    }
    const std::uint8_t index = picture.cells[k];
    if (index == 0) continue;
    std::copy_n(picture.palette.begin() + 3 * index, 3, drawn.begin() + 4 * k);
    drawn[4 * k + 3] = 255;
  }
  return drawn;
}

// The rows of written (in the archive's order) against the rows of opened that name an image:
// the same sprites, numbers and axes, every pixel drawn in the same colour. RLE5 sprites, which
// are never decoded, keep their stored bytes.
void ExpectSameSprites(const Opened& opened, const Opened& written) {
  std::vector<int> rows;
  for (int row = 0; row < opened.rows.RowCount(); ++row) {
    if (!opened.rows.NamesNoImage(row)) rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    return SpriteOfRow(opened.archive, opened.rows, a).value_or(SIZE_MAX) <
           SpriteOfRow(opened.archive, opened.rows, b).value_or(SIZE_MAX);
  });
  ASSERT_EQ(written.archive.SpriteTable.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = rows[i];
    const SpriteRecord& record = written.archive.SpriteTable[i];
    for (auto [column, value] : {std::pair{Column::GroupNo, record.GroupNo},
                                 {Column::ItemNo, record.ItemNo},
                                 {Column::AxisX, record.AxisX},
                                 {Column::AxisY, record.AxisY}}) {
      EXPECT_EQ(opened.rows.Text(row, column), std::to_string(value)) << "sprite " << i;
    }
    SpritePicture before, after;
    const auto refused = PictureOfRow(opened.archive, opened.rows, row, before);
    if (refused && *refused == "RLE5 is not supported") {
      const std::optional<std::size_t> source = SpriteOfRow(opened.archive, opened.rows, row);
      ASSERT_TRUE(source);
      EXPECT_TRUE(
          std::ranges::equal(StoredData(written.archive, i), StoredData(opened.archive, *source)))
          << "sprite " << i;
      continue;
    }
    ASSERT_FALSE(refused) << *refused;
    ASSERT_FALSE(PictureOfSprite(written.archive, i, after)) << "sprite " << i;
    EXPECT_EQ(std::tie(after.width, after.height), std::tie(before.width, before.height));
    EXPECT_EQ(Drawn(after), Drawn(before)) << "sprite " << i;
  }
}

// The header, tables and blocks where the layout puts them.
void ExpectLaidOut(const SffArchive& archive, std::span<const std::uint8_t> identification) {
  const std::span<const std::uint8_t> file(archive.SffBuffer);
  EXPECT_TRUE(std::ranges::equal(file.first(12), identification.first(12)));
  for (std::size_t at : {12u, 24u}) {
    EXPECT_TRUE(std::ranges::equal(file.subspan(at, 4), Bytes{0, 1, 0, 2})) << at;
  }
  const std::uint32_t palettes = ReadU32(file, 48), sprites = ReadU32(file, 40);
  EXPECT_EQ(ReadU32(file, 44), 512u);
  EXPECT_EQ(ReadU32(file, 36), 512 + 16 * palettes);
  EXPECT_EQ(ReadU32(file, 52), 512 + 16 * palettes + 28 * sprites);
  EXPECT_EQ(ReadU32(file, 52) + ReadU32(file, 56), file.size());
  EXPECT_EQ(ReadU32(file, 60), file.size());
  EXPECT_EQ(ReadU32(file, 64), 0u);
}

// Every palette of the table as it was: numbers, colour count, colours and links.
void ExpectSamePalettes(const SffArchive& before, const SffArchive& after) {
  ASSERT_EQ(after.Sff2Palettes.size(), before.Sff2Palettes.size());
  for (std::size_t p = 0; p < before.Sff2Palettes.size(); ++p) {
    const Sff2Palette& a = before.Sff2Palettes[p];
    const Sff2Palette& b = after.Sff2Palettes[p];
    EXPECT_EQ(std::tie(b.GroupNo, b.ItemNo, b.CountField, b.Colors, b.Length, b.Target),
              std::tie(a.GroupNo, a.ItemNo, a.CountField, a.Colors, a.Length, a.Target))
        << "palette " << p;
    EXPECT_EQ(mdlMain::Sff2PaletteColors(after, p), mdlMain::Sff2PaletteColors(before, p));
  }
}

// Version-2 archives as users have them, each with a palette no sprite uses.
std::vector<std::pair<const char*, testing::Sff2Description>> Version2Archives() {
  std::vector<std::pair<const char*, testing::Sff2Description>> archives;
  testing::Sff2Description every = testing::Sff2Character();
  every.palettes.push_back(testing::Sff2Colors(3, 0, testing::Sff2Ramp(32, 9, 4)));
  archives.emplace_back("every format, tables after the data", every);
  testing::Sff2Description first = every;
  first.order = {testing::Sff2Piece::PaletteTable, testing::Sff2Piece::SpriteTable,
                 testing::Sff2Piece::Ldata, testing::Sff2Piece::Tdata};
  first.version = {0, 0, 0, 2};
  first.identification = "";
  archives.emplace_back("version 2.00, blank identification", first);
  testing::Sff2Description forward = testing::Sff2Character(false);
  // A link before its target, and a link to a link.
  forward.sprites.insert(forward.sprites.begin(), testing::Sff2Link(4, 0, 6, 1));
  forward.sprites.push_back(testing::Sff2Link(4, 1, 3, 0));
  archives.emplace_back("links forward and to links", forward);
  return archives;
}

TEST(WriteSff2, KeepsEveryStoredSpriteAndPaletteOfAnUneditedArchive) {
  testing::TempFolder folder;
  for (const auto& [name, description] : Version2Archives()) {
    SCOPED_TRACE(name);
    testing::WriteSff2(folder / "hero.sff", description);
    Opened opened, written;
    Open(folder / "hero.sff", opened);
    WriteAndOpen(opened, folder / "new.sff", written);
    ExpectLaidOut(written.archive, std::span(opened.archive.SffBuffer).first(12));
    ExpectSamePalettes(opened.archive, written.archive);
    ExpectSameSprites(opened, written);
    for (std::size_t i = 0; i < opened.archive.SpriteTable.size(); ++i) {
      const SpriteRecord& a = opened.archive.SpriteTable[i];
      const SpriteRecord& b = written.archive.SpriteTable[i];
      EXPECT_EQ(b.DataLength == 0, a.DataLength == 0) << "links stay links: sprite " << i;
      EXPECT_EQ(b.ImageOf, a.ImageOf) << i;
      const Sff2Sprite& s = opened.archive.Sff2Sprites[i];
      const Sff2Sprite& t = written.archive.Sff2Sprites[i];
      EXPECT_EQ(std::tie(t.Format, t.Depth, t.Palette, t.Width, t.Height),
                std::tie(s.Format, s.Depth, s.Palette, s.Width, s.Height))
          << i;
      EXPECT_TRUE(std::ranges::equal(StoredData(written.archive, i), StoredData(opened.archive, i)))
          << "the stored bytes of sprite " << i;
    }
    EXPECT_LE(written.archive.SffBuffer.size(), opened.archive.SffBuffer.size() * 102 / 100);
  }
}

TEST(WriteSff2, KeepsTheSampleCharacterByteForByteInEverySprite) {
  const std::optional<std::string> path = testing::SampleArchive("jen.sff");
  if (!path) GTEST_SKIP() << "jen.sff, the sample archive beside the repository, is not there";
  testing::TempFolder folder;
  Opened opened, written;
  Open(*path, opened);
  WriteAndOpen(opened, folder / "jen.sff", written);
  ExpectSamePalettes(opened.archive, written.archive);
  ASSERT_EQ(written.archive.SpriteTable.size(), opened.archive.SpriteTable.size());
  for (std::size_t i = 0; i < opened.archive.SpriteTable.size(); ++i) {
    EXPECT_TRUE(std::ranges::equal(StoredData(written.archive, i), StoredData(opened.archive, i)))
        << "sprite " << i;
    EXPECT_EQ(written.archive.SpriteTable[i].DataLength == 0,
              opened.archive.SpriteTable[i].DataLength == 0);
  }
  ExpectSameSprites(opened, written);
  EXPECT_LE(written.archive.SffBuffer.size(), opened.archive.SffBuffer.size() * 102 / 100);
}

// A 256-colour PCX file of the given pixels and palette, written to path.
void WritePcx(const std::string& path, int width, int height, const Bytes& pixels,
              const Palette& palette) {
  testing::PcxImage image;
  image.width = width;
  image.height = height;
  image.pixels = pixels;
  image.palette = palette;
  ASSERT_FALSE(platform::WriteWholeFile(path, testing::EncodePcx(image)));
}

// The first count colours of a version-2 archive's palette, padded with black.
Palette ColorsOf(const SffArchive& archive, std::size_t palette) {
  return mdlMain::Sff2PaletteColors(archive, palette);
}

TEST(WriteSff2, TakesEveryEditOfTheRows) {
  testing::TempFolder folder;
  testing::WriteSff2(folder / "hero.sff", testing::Sff2Character());
  Opened opened;
  Open(folder / "hero.sff", opened);
  SpriteList& rows = opened.rows;
  auto rowOf = [&](std::size_t sprite) {
    for (int row = 0; row < rows.RowCount(); ++row) {
      if (SpriteOfRow(opened.archive, rows, row) == sprite) return row;
    }
    ADD_FAILURE() << "no row of sprite " << sprite;
    return 0;
  };
  const std::size_t defaultPalette = 1;  // group 1, item 1, of 32 colours
  ASSERT_EQ(opened.archive.DefaultPalette, 1);
  // Numbers and axes.
  rows.SetText(rowOf(4), Column::GroupNo, "65535");
  rows.SetText(rowOf(4), Column::ItemNo, "7");
  rows.SetText(rowOf(5), Column::AxisX, "-32768");
  rows.SetText(rowOf(5), Column::AxisY, "32767");
  // A PCX file whose colours lie in the default palette, for a row of PalType 1: it takes that
  // palette, its indices mapped onto it (index 0 staying transparent).
  Palette inDefault{};
  const Palette defaults = ColorsOf(opened.archive, defaultPalette);
  for (int k = 1; k < 6; ++k)
    std::copy_n(defaults.begin() + 3 * (31 - k), 3, inDefault.begin() + 3 * k);
  const Bytes mapped = {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0};
  WritePcx(folder / "mapped.pcx", 4, 3, mapped, inDefault);
  const int shared = rowOf(5);
  ASSERT_EQ(rows.Text(shared, Column::PalType), "1");
  rows.SetText(shared, Column::PcxPath, folder.Path());
  rows.SetText(shared, Column::PcxName, "mapped.pcx");
  // A PCX file of a palette of its own for a row of PalType 0: a new palette numbered with the
  // sprite's group and item; the number of group 1, item 2 being taken, the next free item.
  Palette own = testing::RampPalette();
  own[3] = 200;
  WritePcx(folder / "own.pcx", 3, 2, {0, 1, 2, 3, 250, 255}, own);
  const int ownRow = rowOf(8);  // the RGB picture's row, group 7, item 0
  rows.SetText(ownRow, Column::GroupNo, "1");
  rows.SetText(ownRow, Column::ItemNo, "2");
  rows.SetText(ownRow, Column::PcxPath, folder.Path());
  rows.SetText(ownRow, Column::PcxName, "own.pcx");
  // A PNG file of colours with partial alpha: stored as RGBA PNG; an opaque one as RGB PNG.
  std::vector<std::uint16_t> rgba = {10, 20, 30, 255, 0, 0, 0, 0, 40, 50, 60, 128};
  ASSERT_FALSE(platform::WriteWholeFile(folder / "glow.png", testing::PngFileOf({}, 3, 1, rgba)));
  const int glowRow = rowOf(6);
  rows.SetText(glowRow, Column::PcxPath, folder.Path());
  rows.SetText(glowRow, Column::PcxName, "glow.png");
  // A palette type changed on a row whose image stays: its colours stay as they are.
  rows.SetText(rowOf(4), Column::PalType, "1");
  // A row added from an image file: after the archive's sprites.
  WritePcx(folder / "added.pcx", 2, 2, {0, 7, 7, 0}, own);
  ASSERT_TRUE(std::holds_alternative<mdlMain::ImageTaken>(
      mdlMain::AddImage(opened.archive, rows, {40, 2}, folder / "added.pcx")));
  // The target of two links deleted: the first link stores the data and the other links to it.
  const int target = rowOf(1);
  const std::string linkGroup = rows.Text(rowOf(2), Column::GroupNo);
  rows.RemoveRow(target);

  Opened written;
  WriteAndOpen(opened, folder / "new.sff", written);
  ExpectSameSprites(opened, written);
  const SffArchive& out = written.archive;
  ASSERT_EQ(out.SpriteTable.size(), 9u);
  EXPECT_EQ(std::tie(out.SpriteTable[8].GroupNo, out.SpriteTable[8].ItemNo),
            std::make_tuple(40, 2));
  EXPECT_EQ(out.Sff2Sprites[8].Palette, 4) << "the palette of own.pcx, found again";
  EXPECT_EQ(out.Sff2Sprites[3].Palette, 0);
  // Sprite 1 is now the first link, which stores the data; sprite 2 links to it.
  EXPECT_NE(out.SpriteTable[1].DataLength, 0);
  EXPECT_EQ(out.SpriteTable[2].DataLength, 0);
  EXPECT_EQ(out.SpriteTable[2].LinkIndex, 1);
  EXPECT_EQ(std::to_string(out.SpriteTable[1].GroupNo), linkGroup);
  EXPECT_EQ(out.Sff2Sprites[1].Format, 4) << "the LZ5 data kept as stored";
  // The replaced rows: the mapped picture on the default palette, the own one on a new palette
  // (1, 3) after the four of the archive, the colours as PNG.
  EXPECT_EQ(out.Sff2Sprites[4].Palette, defaultPalette);
  EXPECT_EQ(out.Sff2Palettes.size(), 5u);
  EXPECT_EQ(out.Sff2Sprites[7].Palette, 4);
  EXPECT_EQ(std::tie(out.Sff2Palettes[4].GroupNo, out.Sff2Palettes[4].ItemNo),
            std::make_tuple(std::uint16_t{1}, std::uint16_t{4}))
      << "items 2 and 3 of group 1 are taken";
  EXPECT_EQ(out.Sff2Palettes[4].Colors, 256);
  EXPECT_EQ(out.Sff2Sprites[5].Format, static_cast<std::uint8_t>(SpriteFormat::PngRgba));
  // The RLE5 sprite kept as bytes; the palette table kept whole, the new palette after it.
  EXPECT_EQ(out.Sff2Sprites[6].Format, static_cast<std::uint8_t>(SpriteFormat::Rle5));
  for (std::size_t p = 0; p < 4; ++p) {
    EXPECT_EQ(ColorsOf(out, p), ColorsOf(opened.archive, p)) << p;
  }
}

TEST(WriteSff2, StoresNewIndicesAsTheSmallestOfRawRle8AndLz5) {
  testing::TempFolder folder;
  testing::WriteSff2(folder / "hero.sff", testing::Sff2Character(false));
  Opened opened;
  Open(folder / "hero.sff", opened);
  struct Case {
    const char* name;
    int width, height;
    Bytes pixels;
    std::uint8_t format;
  };
  Bytes noise(64 * 4);
  for (std::size_t k = 0; k < noise.size(); ++k)
    noise[k] = static_cast<std::uint8_t>(k * 7919 % 251);
  const Case cases[] = {
      {"noise of 256 colours", 64, 4, noise, 0},
      {"runs of 256 colours", 64, 4, Bytes(256, 200), 2},
      {"a figure of 32 colours", 40, 30, testing::FigurePixels(40, 30), 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "image" + std::to_string(n++) + ".pcx";
    WritePcx(folder / name, c.width, c.height, c.pixels, testing::RampPalette());
    opened.rows.SetText(0, Column::PalType, "0");
    opened.rows.SetText(0, Column::PcxPath, folder.Path());
    opened.rows.SetText(0, Column::PcxName, name);
    Opened written;
    WriteAndOpen(opened, folder / "new.sff", written);
    const std::size_t sprite = *SpriteOfRow(opened.archive, opened.rows, 0);
    EXPECT_EQ(written.archive.Sff2Sprites[sprite].Format, c.format) << c.name;
    ExpectSameSprites(opened, written);
  }
}

// Version-1 archives of every palette and link pattern: the shared palette becomes group 1,
// item 1, the sprites that use it take it, equal palettes of their own are stored once, links
// stay links, and every pixel is drawn in its colour.
TEST(WriteSff2, TurnsVersion1ArchivesIntoVersion2) {
  testing::TempFolder folder;
  testing::UserArchive plain;
  testing::UserArchive linked;
  linked.effect_every = 7;
  linked.link_every = 5;
  linked.links_to_effects = true;
  linked.portrait_owns_palette = true;
  linked.repeated_numbers = 3;
  for (const testing::UserArchive& layout : {plain, linked}) {
    testing::WriteSff(folder / "hero.sff", testing::LayOutUserArchive(layout));
    Opened opened, written;
    Open(folder / "hero.sff", opened);
    WriteAndOpen(opened, folder / "new.sff", written);
    ExpectLaidOut(written.archive, std::span(opened.archive.SffBuffer).first(12));
    ExpectSameSprites(opened, written);
    const SffArchive& out = written.archive;
    ASSERT_FALSE(out.Sff2Palettes.empty());
    EXPECT_EQ(std::tie(out.Sff2Palettes[0].GroupNo, out.Sff2Palettes[0].ItemNo),
              std::make_tuple(std::uint16_t{1}, std::uint16_t{1}));
    EXPECT_EQ(ColorsOf(out, 0), opened.archive.SharedPalette);
    std::set<Palette> distinct;
    for (std::size_t p = 0; p < out.Sff2Palettes.size(); ++p) distinct.insert(ColorsOf(out, p));
    EXPECT_EQ(distinct.size(), out.Sff2Palettes.size()) << "each palette once";
    std::size_t links = 0, linksBefore = 0;
    for (const SpriteRecord& record : out.SpriteTable) links += record.DataLength == 0;
    for (const SpriteRecord& record : opened.archive.SpriteTable) {
      linksBefore += record.DataLength == 0;
    }
    EXPECT_EQ(links, linksBefore);
    for (std::size_t i = 0; i < out.SpriteTable.size(); ++i) {
      if (opened.archive.SpriteTable[i].PalType == 1 &&
          opened.archive.SpriteTable[opened.archive.SpriteTable[i].ImageOf].PalType == 1) {
        EXPECT_EQ(out.Sff2Sprites[i].Palette, 0) << "sprite " << i << " uses the shared palette";
      }
    }
  }
}

TEST(WriteSff2, NamesTheRowItCannotStoreAndWritesNothing) {
  testing::TempFolder folder;
  testing::WriteSff2(folder / "hero.sff", testing::Sff2Character());
  const std::vector<std::uint16_t> wide(65536 * 4, 255);
  ASSERT_FALSE(
      platform::WriteWholeFile(folder / "wide.png", testing::PngFileOf({}, 65536, 1, wide)));
  struct Case {
    const char* name;
    Column column;
    std::string text;
    std::string reason;  // a part of it
  } cases[] = {
      {"a group beyond 16 bits", Column::GroupNo, "65536", "group \"65536\""},
      {"a negative item", Column::ItemNo, "-1", "item \"-1\""},
      {"an axis beyond 16 bits", Column::AxisY, "32768", "Y axis \"32768\""},
      {"a replacement that is not there", Column::PcxName, "gone.pcx", "gone.pcx"},
      {"a replacement wider than 65,535", Column::PcxName, "wide.png", "wide.png"},
  };
  const Bytes before = {'o', 'l', 'd'};
  ASSERT_FALSE(platform::WriteWholeFile(folder / "new.sff", before));
  for (const Case& c : cases) {
    Opened opened;
    Open(folder / "hero.sff", opened);
    const int row = 3;
    opened.rows.SetText(row, c.column, c.text);
    if (c.column == Column::PcxName) opened.rows.SetText(row, Column::PcxPath, folder.Path());
    const mdlMain::Sff2WriteResult result =
        mdlMain::WriteSff2(folder / "new.sff", opened.archive, opened.rows);
    ASSERT_TRUE(result.refused) << c.name;
    EXPECT_EQ(result.refused->row, row) << c.name;
    EXPECT_NE(result.refused->reason.find(c.reason), std::string::npos) << result.refused->reason;
    Bytes there;
    ASSERT_FALSE(platform::ReadWholeFile(folder / "new.sff", there, 1 << 20));
    EXPECT_EQ(there, before) << c.name;
  }
}

TEST(WriteSff2, ReportsAFolderItCannotWriteInto) {
  testing::TempFolder folder;
  testing::WriteSff2(folder / "hero.sff", testing::Sff2Character());
  Opened opened;
  Open(folder / "hero.sff", opened);
  const mdlMain::Sff2WriteResult result =
      mdlMain::WriteSff2(folder / "missing/new.sff", opened.archive, opened.rows);
  ASSERT_TRUE(result.failed);
  EXPECT_FALSE(result.refused);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// Running out of memory anywhere, a replaced image's picture and its encoding included, is a
// refusal, and the file of that name stays as it was.
TEST(WriteSff2, RunningOutOfMemoryAnywhereWritesNothing) {
  testing::TempFolder folder;
  testing::WriteSff2(folder / "hero.sff", testing::Sff2Character());
  Opened opened;
  Open(folder / "hero.sff", opened);
  WritePcx(folder / "new.pcx", 9, 4, testing::MixedPixels(9, 4, 2), testing::RampPalette());
  opened.rows.SetText(0, Column::PcxPath, folder.Path());
  opened.rows.SetText(0, Column::PcxName, "new.pcx");
  const Bytes before = {'o', 'l', 'd'};
  const std::string path = folder / "out.sff";
  bool failed = true;
  for (std::size_t nth = 0; failed; ++nth) {
    ASSERT_FALSE(platform::WriteWholeFile(path, before));
    mdlMain::Sff2WriteResult result;
    {
      testing::FailingAllocation failing(nth);
      result = mdlMain::WriteSff2(path, opened.archive, opened.rows);
      failed = failing.Failed();
    }
    if (!failed) {
      EXPECT_TRUE(result.Written());
      break;
    }
    EXPECT_FALSE(result.Written()) << "allocation " << nth;
    Bytes there;
    ASSERT_FALSE(platform::ReadWholeFile(path, there, 1 << 20));
    EXPECT_EQ(there, before) << "allocation " << nth;
  }
}

}  // namespace
}  // namespace tessaly
