#include "archive/pcx_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "archive/sff_loader.h"
#include "support/pcx_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace tessaly::mdlMain {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Tail(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.end() - count, bytes.end());
}
Bytes Head(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + count);
}

Bytes ReadBytes(const std::string& path) {
  Bytes bytes;
  EXPECT_FALSE(platform::ReadWholeFile(path, bytes, platform::kMiB)) << path;
  return bytes;
}

// An opened archive as the loader leaves it: each sprite's data after a 32-byte subfile header,
// the records pointing into the buffer, one row per record.
struct Opened {
  SffArchive archive;
  SpriteList rows;
  std::vector<Bytes> stored;  // each subfile's PCX data as it lies in the file

  explicit Opened(std::size_t headerSize = 512) { archive.SffBuffer.resize(headerSize); }

  // Adds a subfile holding data; returns its index.
  int Add(const Bytes& data, std::uint8_t palType, std::string name) {
    SpriteRecord record;
    archive.SffBuffer.resize(archive.SffBuffer.size() + 32);
    record.DataStart = static_cast<std::int32_t>(archive.SffBuffer.size());
    archive.SffBuffer.insert(archive.SffBuffer.end(), data.begin(), data.end());
    record.DataEnd = static_cast<std::int32_t>(archive.SffBuffer.size()) - 1;
    record.PalType = palType;
    record.PcxName = std::move(name);
    archive.SpriteTable.push_back(record);
    stored.push_back(data);
    return static_cast<int>(archive.SpriteTable.size()) - 1;
  }

  // Takes the shared palette from the end of owner's data, as loading does.
  void TakePalette(int owner) {
    SpriteRecord& record = archive.SpriteTable[static_cast<std::size_t>(owner)];
    std::copy_n(archive.SffBuffer.begin() + record.DataEnd + 1 - kPaletteSize, kPaletteSize,
                archive.SharedPalette.begin());
    record.DataEnd -= static_cast<std::int32_t>(kPaletteSize);
    record.PalType = 1;
  }

  // One row per record in table order; a row's PalType column shows the record's.
  void ListAll() {
    std::vector<SpriteRow> list;
    for (std::size_t i = 0; i < archive.SpriteTable.size(); ++i) {
      SpriteRow row;
      row[Column::PalType] = std::to_string(archive.SpriteTable[i].PalType);
      row[Column::PPos] = std::to_string(i);
      row[Column::PcxName] = archive.SpriteTable[i].PcxName;
      list.push_back(row);
    }
    rows.Replace(std::move(list));
  }
};

Bytes OwnPaletteImage(unsigned seed) {
  testing::PcxImage image;
  image.width = 5;
  image.height = 3;
  image.pixels = testing::MixedPixels(5, 3, seed);
  image.palette = testing::RampPalette();
  image.palette[0] = static_cast<std::uint8_t>(seed);
  return testing::EncodePcx(image);
}

// Shared-palette data as an SFF file stores it: the image without its last 768 bytes.
Bytes SharedPaletteData(unsigned seed) {
  Bytes image = OwnPaletteImage(seed);
  image.resize(image.size() - kPaletteSize);
  return image;
}

// Subfile 0 has its own palette, subfile 1 owns the shared palette (its flag 0 followed by a
// flag 1), subfile 2 uses it, subfile 3 is linked to subfile 2, and subfile 4, a shared-palette
// sprite, is linked to the owner: loading gives it the owner's range after the palette is taken.
struct ThreeKinds : Opened {
  ThreeKinds() {
    Add(OwnPaletteImage(1), 0, "h_00000_00000.pcx");
    Add(OwnPaletteImage(2), 0, "h_00000_00001.pcx");
    Add(SharedPaletteData(3), 1, "h_00000_00002.pcx");
    SpriteRecord linked = archive.SpriteTable[2];
    linked.LinkIndex = 2;
    archive.SpriteTable.push_back(linked);
    TakePalette(1);
    SpriteRecord linkedToOwner = archive.SpriteTable[1];
    linkedToOwner.LinkIndex = 1;
    archive.SpriteTable.push_back(linkedToOwner);
    ListAll();
  }
};

TEST(PcxExport, EachKindOfSpriteExportsItsStoredImage) {
  ThreeKinds sff;
  const Palette& shared = sff.archive.SharedPalette;
  ASSERT_EQ(Tail(sff.stored[1], kPaletteSize), Bytes(shared.begin(), shared.end()));

  testing::TempFolder folder;
  ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {}).empty());
  // Own palette: the data unchanged.
  EXPECT_EQ(ReadBytes(folder / "h_00000_00000.pcx"), sff.stored[0]);
  // The palette's owner: the bytes stored in its subfile, though its record now says PalType 1;
  // the sprite linked to it, written later under the same name, gives the same bytes.
  EXPECT_EQ(ReadBytes(folder / "h_00000_00001.pcx"), sff.stored[1]);
  // Shared palette: the data followed by the palette, nothing between.
  const Bytes third = ReadBytes(folder / "h_00000_00002.pcx");
  ASSERT_EQ(third.size(), sff.stored[2].size() + kPaletteSize);
  EXPECT_EQ(Head(third, sff.stored[2].size()), sff.stored[2]);
  EXPECT_EQ(Tail(third, kPaletteSize), Bytes(shared.begin(), shared.end()));
}

// The image follows the record as loaded; the row's PalType column (the viewer's palette check
// box), group, item and axis play no part.
TEST(PcxExport, RowEditsOtherThanTheNameChangeNoByte) {
  ThreeKinds sff;
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    Bytes before;
    ASSERT_FALSE(BuildSpriteImage(sff.archive, sff.rows, row, before));
    sff.rows.SetText(row, Column::PalType, row == 0 ? "1" : "0");
    sff.rows.SetText(row, Column::GroupNo, "77");
    sff.rows.SetText(row, Column::AxisX, "-5");
    Bytes after;
    ASSERT_FALSE(BuildSpriteImage(sff.archive, sff.rows, row, after));
    EXPECT_EQ(after, before);
  }
}

TEST(PcxExport, ALongerOldFileIsCutToTheNewLength) {
  ThreeKinds sff;
  testing::TempFolder folder;
  const std::string path = folder / "h_00000_00000.pcx";
  ASSERT_FALSE(platform::WriteWholeFile(path, Bytes(sff.stored[0].size() * 3, 0xAA)));
  ASSERT_FALSE(SavePcxFile(sff.archive, sff.rows, folder.Path(), 0));
  EXPECT_EQ(ReadBytes(path), sff.stored[0]);
}

TEST(PcxExport, RowsWithAReplacementFileOrNoNameWriteNothing) {
  ThreeKinds sff;
  sff.rows.SetText(0, Column::PcxPath, "/art/");
  sff.rows.SetText(2, Column::PcxName, "");
  testing::TempFolder folder;
  ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {}).empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "h_00000_00000.pcx"));
  EXPECT_TRUE(std::filesystem::exists(folder / "h_00000_00001.pcx"));
  // Only the linked row 3 wrote the shared name.
  EXPECT_TRUE(std::filesystem::exists(folder / "h_00000_00002.pcx"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

// A sprite and one linked to it share a name; the row later in the list decides the contents.
TEST(PcxExport, TheLaterOfTwoRowsSharingANameWins) {
  ThreeKinds sff;
  sff.archive.SpriteTable[3].PalType = 0;  // the linked sprite keeps its own flag: no palette
  testing::TempFolder folder;
  ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {}).empty());
  EXPECT_EQ(ReadBytes(folder / "h_00000_00002.pcx"), sff.stored[2]);
}

TEST(PcxExport, RowsWithoutImageDataAreReportedAndTheOthersWritten) {
  struct Case {
    const char* label;
    std::function<void(Opened&)> damage;
  };
  const Case cases[] = {
      {"empty range",
       [](Opened& s) {
         s.archive.SpriteTable[1].DataEnd = s.archive.SpriteTable[1].DataStart - 1;
       }},
      {"past the end",
       [](Opened& s) {
         s.archive.SpriteTable[1].DataEnd = static_cast<std::int32_t>(s.archive.SffBuffer.size());
       }},
      {"never reached", [](Opened& s) { s.archive.SpriteTable[1] = SpriteRecord{}; }},
      {"P.Pos beyond the table", [](Opened& s) { s.rows.SetText(1, Column::PPos, "4"); }},
      {"P.Pos not a number", [](Opened& s) { s.rows.SetText(1, Column::PPos, "1x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Opened sff;
    sff.Add(OwnPaletteImage(1), 0, "a.pcx");
    sff.Add(OwnPaletteImage(2), 0, "b.pcx");
    sff.Add(OwnPaletteImage(3), 0, "c.pcx");
    sff.ListAll();
    c.damage(sff);
    testing::TempFolder folder;
    auto failures = SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, folder / "b.pcx");
    EXPECT_FALSE(failures[0].reason.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "b.pcx"));
    EXPECT_EQ(ReadBytes(folder / "a.pcx"), sff.stored[0]);
    EXPECT_EQ(ReadBytes(folder / "c.pcx"), sff.stored[2]);
  }
}

TEST(PcxExport, AMissingFolderListsEveryFile) {
  ThreeKinds sff;
  testing::TempFolder folder;
  const std::string missing = folder / "missing/";
  auto failures = SaveAllPcx(sff.archive, sff.rows, missing, [] {});
  ASSERT_EQ(failures.size(), 5u);
  EXPECT_EQ(failures[0].path, missing + "h_00000_00000.pcx");
  EXPECT_EQ(failures[3].path, missing + "h_00000_00002.pcx");
}

TEST(PcxExport, AFifoUnderAnExportsNameIsReportedAndTheOthersWritten) {
  ThreeKinds sff;
  testing::TempFolder folder;
  const std::string fifo = folder / "h_00000_00001.pcx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Two rows export under that name: the palette's owner and the sprite linked to it.
  auto failures = SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {});
  ASSERT_EQ(failures.size(), 2u);
  for (const platform::FileFailure& failure : failures) {
    EXPECT_EQ(failure.path, fifo);
    EXPECT_EQ(failure.reason, "not a regular file");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::exists(folder / "h_00000_00000.pcx"));
  EXPECT_TRUE(std::filesystem::exists(folder / "h_00000_00002.pcx"));
}

// Files that stop growing part way (a full disk, here a file size limit): each one is removed.
TEST(PcxExport, FilesThatCannotBeWrittenCompletelyAreRemoved) {
  ThreeKinds sff;
  testing::TempFolder folder;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 100;  // every image is longer
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto failures = SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  ASSERT_EQ(failures.size(), 5u);
  EXPECT_EQ(failures[1].path, folder / "h_00000_00001.pcx");
  EXPECT_FALSE(failures[1].reason.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

TEST(PcxExport, YieldsBetweenFilesAndStopsWhenTheRowsAreReplaced) {
  ThreeKinds sff;
  testing::TempFolder folder;
  int yields = 0;
  ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, folder.Path(), [&] { ++yields; }).empty());
  EXPECT_EQ(yields, 5);

  // The window empties the list while the export lets it run, after the second file.
  testing::TempFolder second;
  yields = 0;
  auto failures = SaveAllPcx(sff.archive, sff.rows, second.Path(), [&] {
    if (++yields == 2) sff.rows.Clear();
  });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, second.Path());
  EXPECT_EQ(yields, 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(second.Path()), {}), 2);
}

TEST(PcxExport, LoadSpriteImageFillsBothBuffersThenSetsThePalette) {
  ThreeKinds sff;
  Bytes PcxBuffer{1, 2, 3};
  Palette PcxPalette{};
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    Bytes expected;
    ASSERT_FALSE(BuildSpriteImage(sff.archive, sff.rows, row, expected));
    bool paletteSeen = false;
    EXPECT_TRUE(LoadSpriteImage(sff.archive, sff.rows, row, PcxBuffer, PcxPalette, [&] {
      paletteSeen = Tail(PcxBuffer, kPaletteSize) == Bytes(PcxPalette.begin(), PcxPalette.end());
    }));
    EXPECT_EQ(PcxBuffer, expected);
    EXPECT_TRUE(paletteSeen);
  }

  // No image: an empty buffer and a black palette, and the palette step still runs.
  sff.rows.SetText(0, Column::PPos, "9");
  int calls = 0;
  EXPECT_FALSE(LoadSpriteImage(sff.archive, sff.rows, 0, PcxBuffer, PcxPalette, [&] { ++calls; }));
  EXPECT_TRUE(PcxBuffer.empty());
  EXPECT_EQ(PcxPalette, Palette{});
  EXPECT_EQ(calls, 1);
}

// A loaded file: every exported file is the complete PCX image its sprite was made from, the
// palette's owner and the sprite linked to it included.
TEST(PcxExport, ALoadedFileExportsTheImagesItWasMadeOf) {
  testing::PcxImage own, owner, shared;
  for (testing::PcxImage* image : {&own, &owner, &shared}) {
    image->width = 4;
    image->height = 2;
    image->palette = testing::RampPalette();
  }
  own.pixels = testing::MixedPixels(4, 2, 1);
  own.palette[5] = 99;  // a palette of its own
  owner.pixels = testing::MixedPixels(4, 2, 2);
  shared.pixels = testing::MixedPixels(4, 2, 3);
  testing::SffDescription description;
  description.sprites = {testing::ImageSprite(1, 0, own, 0), testing::ImageSprite(0, 0, owner, 0),
                         testing::ImageSprite(0, 1, shared, 1), testing::LinkedSprite(0, 2, 1)};
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", description);
  Opened sff;
  ASSERT_EQ(
      LoadSff(folder / "hero.sff", "hero.sff", sff.archive, sff.rows, [] { return true; }).outcome,
      LoadOutcome::Loaded);

  testing::TempFolder out;
  ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, out.Path(), [] {}).empty());
  EXPECT_EQ(ReadBytes(out / "hero_00001_00000.pcx"), testing::EncodePcx(own));
  EXPECT_EQ(ReadBytes(out / "hero_00000_00000.pcx"), testing::EncodePcx(owner));
  EXPECT_EQ(ReadBytes(out / "hero_00000_00001.pcx"), testing::EncodePcx(shared));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 3);
}

}  // namespace
}  // namespace tessaly::mdlMain
