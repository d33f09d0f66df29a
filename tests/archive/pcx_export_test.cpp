#include "archive/pcx_export.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "archive/sff_loader.h"
#include "archive/sprite_rows.h"
#include "platform/paths.h"
#include "support/character_folder.h"
#include "support/hostile_archives.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace tessaly::mdlMain {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;

Bytes Tail(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.end() - count, bytes.end());
}
Bytes Head(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + count);
}

// An opened archive as the loader leaves it: each sprite's data after a 32-byte subfile header,
// the records pointing into the buffer, one row per record.
struct Opened {
  SffArchive archive;
  SpriteList rows;
  std::vector<Bytes> stored;  // each subfile's PCX data as it lies in the file
  std::vector<std::string> names;

  explicit Opened(std::size_t headerSize = 512) { archive.SffBuffer.resize(headerSize); }

  // Adds a subfile holding data; returns its index.
  int Add(const Bytes& data, std::uint8_t palType, std::string name) {
    SpriteRecord record;
    archive.SffBuffer.resize(archive.SffBuffer.size() + 32);
    record.DataStart = static_cast<std::int32_t>(archive.SffBuffer.size());
    archive.SffBuffer.insert(archive.SffBuffer.end(), data.begin(), data.end());
    record.DataEnd = static_cast<std::int32_t>(archive.SffBuffer.size()) - 1;
    record.PalType = palType;
    record.ImageOf = static_cast<std::int32_t>(archive.SpriteTable.size());
    archive.SpriteTable.push_back(record);
    stored.push_back(data);
    names.push_back(std::move(name));
    return static_cast<int>(archive.SpriteTable.size()) - 1;
  }

  // Adds a sprite linked to subfile target, as loading leaves it.
  void AddLink(int target) {
    SpriteRecord linked = archive.SpriteTable[static_cast<std::size_t>(target)];
    linked.LinkIndex = target;
    archive.SpriteTable.push_back(linked);
    names.push_back(names[static_cast<std::size_t>(target)]);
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
      list.push_back(SpriteRow({"", "", "", std::to_string(archive.SpriteTable[i].PalType), "",
                                std::to_string(i), names[i], "", "", ""}));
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
    AddLink(2);
    TakePalette(1);
    AddLink(1);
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
    ASSERT_FALSE(PcxBytesOfRow(sff.archive, sff.rows, row, before));
    sff.rows.SetText(row, Column::PalType, row == 0 ? "1" : "0");
    sff.rows.SetText(row, Column::GroupNo, "77");
    sff.rows.SetText(row, Column::AxisX, "-5");
    Bytes after;
    ASSERT_FALSE(PcxBytesOfRow(sff.archive, sff.rows, row, after));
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

// Files of the user's own in the work folder, each a row's image: under row 2's exported name,
// which its link, row 3, names too (its folder spelt otherwise); under the name of row 4's, a link
// to another sprite than row 5's, whose image it is; under the name of the PCX file that row 0's
// PNG file becomes. No writer, one or eight, and no single export writes over any: the link of the
// same image takes the file as its target does, the other two fail with the reason.
TEST(PcxExport, NoFileIsWrittenOverAnImageFileThatARowTakesItsPictureFrom) {
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    ThreeKinds sff;
    sff.Add(OwnPaletteImage(4), 0, "h_00000_00004.pcx");
    sff.ListAll();
    testing::TempFolder folder;
    const Bytes mine = OwnPaletteImage(9);
    for (const char* name : {"h_00000_00002.pcx", "h_00000_00001.pcx", "art.png.pcx"}) {
      ASSERT_FALSE(platform::WriteWholeFile(folder / name, mine));
    }
    ASSERT_FALSE(platform::WriteWholeFile(
        folder / "art.png", testing::PngFileOf({testing::PngColor::Rgba}, 1, 1,
                                               std::vector<std::uint16_t>{1, 2, 3, 255})));
    const std::string sep(1, platform::kPathSeparator);
    auto take = [&](int row, const std::string& folderText, const std::string& name) {
      sff.rows.SetText(row, Column::PcxPath, folderText);
      sff.rows.SetText(row, Column::PcxName, name);
    };
    take(2, folder.Path() + "." + sep, "h_00000_00002.pcx");
    take(5, folder.Path(), "h_00000_00001.pcx");
    take(0, folder.Path(), "art.png");
    take(1, folder.Path(), "art.png.pcx");
    ExportControl control{threads};
    const auto failures = SaveAllPcx(
        sff.archive, sff.rows, folder.Path(), [] {}, control);
    ASSERT_EQ(failures.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string path = folder / (k == 0 ? "art.png.pcx" : "h_00000_00001.pcx");
      EXPECT_EQ(failures[k].path, path);
      EXPECT_EQ(failures[k].reason,
                "its PCX file would replace " + path +
                    ", an image file of your own that a sprite takes its picture from");
    }
    EXPECT_FALSE(SavePcxFile(sff.archive, sff.rows, folder.Path(), 3));
    EXPECT_TRUE(SavePcxFile(sff.archive, sff.rows, folder.Path(), 4));
    for (const char* name : {"h_00000_00002.pcx", "h_00000_00001.pcx", "art.png.pcx"}) {
      EXPECT_EQ(ReadBytes(folder / name), mine) << name;
    }
    EXPECT_EQ(testing::FileNamesIn(folder.Path()),
              (std::set<std::string>{"art.png", "art.png.pcx", "h_00000_00001.pcx",
                                     "h_00000_00002.pcx"}));
  }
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
  ASSERT_EQ(failures.size(), 3u);  // one for each name
  EXPECT_EQ(failures[0].path, missing + "h_00000_00000.pcx");
  EXPECT_EQ(failures[2].path, missing + "h_00000_00002.pcx");
}

#ifndef _WIN32  // FIFOs, resource limits and permissions
TEST(PcxExport, AFifoUnderAnExportsNameIsReportedAndTheOthersWritten) {
  ThreeKinds sff;
  testing::TempFolder folder;
  const std::string fifo = folder / "h_00000_00001.pcx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Two rows export under that name, the palette's owner and the sprite linked to it: it is
  // named once.
  auto failures = SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {});
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, fifo);
  EXPECT_EQ(failures[0].reason, "not a regular file");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::exists(folder / "h_00000_00000.pcx"));
  EXPECT_TRUE(std::filesystem::exists(folder / "h_00000_00002.pcx"));
}
#endif

// Files that stop growing part way (a full disk, here a file size limit): each one is removed.
#ifndef _WIN32  // FIFOs, resource limits and permissions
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

  ASSERT_EQ(failures.size(), 3u);  // one for each name
  EXPECT_EQ(failures[1].path, folder / "h_00000_00001.pcx");
  EXPECT_FALSE(failures[1].reason.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}
#endif

TEST(PcxExport, OneWriterYieldsBetweenFilesAndStopsWhenTheRowsAreReplaced) {
  ThreeKinds sff;
  testing::TempFolder folder;
  int yields = 0;
  ExportControl one{1};
  ASSERT_TRUE(SaveAllPcx(
                  sff.archive, sff.rows, folder.Path(), [&] { ++yields; }, one)
                  .empty());
  EXPECT_EQ(yields, 3);  // one for each name
  EXPECT_EQ(one.written, 3);

  // The window empties the list while the export lets it run, after the second file.
  testing::TempFolder second;
  yields = 0;
  ExportControl again{1};
  auto failures = SaveAllPcx(
      sff.archive, sff.rows, second.Path(),
      [&] {
        if (++yields == 2) sff.rows.Clear();
      },
      again);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, second.Path());
  EXPECT_EQ(yields, 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(second.Path()), {}), 2);
}

// A folder's regular files and their bytes, by name.
std::map<std::string, Bytes> FilesIn(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = ReadBytes(entry.path().string());
  }
  return files;
}

// Many writers give the files and the failures that one writer gives, in the same order: a name
// of several rows is written once, with the later row's image, and counted once; targets that
// cannot be written are listed.
#ifndef _WIN32  // FIFOs, resource limits and permissions
TEST(PcxExport, WritersOnSeveralThreadsWriteWhatOneWrites) {
  Opened sff;
  for (int i = 0; i < 300; ++i) {
    if (i % 7 == 3) {
      sff.AddLink(i - 1);
    } else {
      sff.Add(OwnPaletteImage(static_cast<std::uint8_t>(i)), static_cast<std::uint8_t>(i % 2),
              "f" + std::to_string(i / 3) + ".pcx");  // every three sprites share a name
    }
  }
  sff.ListAll();
  sff.archive.SpriteTable[41].DataEnd = 0;  // no image data, in the last row named f13
  std::map<std::string, Bytes> files[2];
  std::vector<platform::FileFailure> failures[2];
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    testing::TempFolder folder;
    // Names that cannot take a file: a folder and a FIFO.
    std::filesystem::create_directory(folder / "f20.pcx");
    ASSERT_EQ(::mkfifo((folder / "f50.pcx").c_str(), 0600), 0);
    ExportControl control{threads};
    failures[threads == 8] = SaveAllPcx(
        sff.archive, sff.rows, folder.Path(), [] {}, control);
    files[threads == 8] = FilesIn(folder.Path());
    EXPECT_EQ(control.total, 100);
    EXPECT_EQ(control.written, 97);
  }
  EXPECT_EQ(files[0].size(), 97u);
  EXPECT_TRUE(files[0] == files[1]);
  ASSERT_EQ(failures[0].size(), failures[1].size());
  ASSERT_EQ(failures[0].size(), 3u);
  for (std::size_t k = 0; k < failures[0].size(); ++k) {
    EXPECT_EQ(std::filesystem::path(failures[0][k].path).filename(),
              std::filesystem::path(failures[1][k].path).filename());
    EXPECT_EQ(failures[0][k].reason, failures[1][k].reason);
  }
}
#endif

// A stop during a yield, the first after a file was written: the files being written are
// finished whole, the others never begun. There are so many files that the writers are far from
// done by then, even on a machine busy with other work.
TEST(PcxExport, AStopLeavesWholeFilesAndTheCountOfThem) {
  Opened sff;
  std::vector<Bytes> images;
  for (unsigned seed = 0; seed < 256; ++seed) images.push_back(OwnPaletteImage(seed));
  sff.archive.SffBuffer.reserve(20000 * (images[0].size() + 32) + 512);
  for (int i = 0; i < 20000; ++i) sff.Add(images[i % 256], 0, "s" + std::to_string(i) + ".pcx");
  sff.ListAll();
  testing::TempFolder folder;
  ExportControl control{4};
  auto failures = SaveAllPcx(
      sff.archive, sff.rows, folder.Path(), [&] { control.stop = control.written > 0; }, control);
  EXPECT_TRUE(failures.empty());
  const std::map<std::string, Bytes> files = FilesIn(folder.Path());
  EXPECT_EQ(static_cast<int>(files.size()), control.written);
  EXPECT_GT(control.written, 0);
  EXPECT_LT(control.written, 20000);
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(bytes, sff.stored[static_cast<std::size_t>(std::stoi(name.substr(1)))]) << name;
  }
}

// Exporting again into the same folder keeps a file that already is what would be written, and
// replaces any other: other bytes, a link, a name with other links, other permissions.
#ifndef _WIN32  // FIFOs, resource limits and permissions
TEST(PcxExport, AnExportAgainKeepsOnlyTheFilesItWouldWrite) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path, const Bytes& image)> prepare;
    bool kept;
  };
  const Case cases[] = {
      {"the same bytes", [](const std::string&, const Bytes&) {}, true},
      {"other bytes of the same length",
       [](const std::string& path, const Bytes& image) {
         Bytes other = image;
         other.back() ^= 1;
         ASSERT_FALSE(platform::WriteWholeFile(path, other));
       },
       false},
      {"longer",
       [](const std::string& path, const Bytes& image) {
         Bytes longer = image;
         longer.push_back(0);
         ASSERT_FALSE(platform::WriteWholeFile(path, longer));
       },
       false},
      {"a symbolic link to the same bytes",
       [](const std::string& path, const Bytes&) {
         const std::string target = path + ".target";
         std::filesystem::rename(path, target);
         std::filesystem::create_symlink(target, path);
       },
       false},
      {"a second name",
       [](const std::string& path, const Bytes&) {
         std::filesystem::create_hard_link(path, path + ".second");
       },
       false},
      {"read-only", [](const std::string& path, const Bytes&) { ::chmod(path.c_str(), 0444); },
       false},
  };
  ThreeKinds sff;
  Bytes image;
  ASSERT_FALSE(PcxBytesOfRow(sff.archive, sff.rows, 0, image));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {}).empty());
    const std::string path = folder / "h_00000_00000.pcx";
    c.prepare(path, image);
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, folder.Path(), [] {}).empty());
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_nlink, 1u);
    EXPECT_EQ(ReadBytes(path), image);
  }
}
#endif

TEST(PcxExport, LoadSpriteImageFillsBothBuffersThenSetsThePalette) {
  ThreeKinds sff;
  Bytes PcxBuffer{1, 2, 3};
  Palette PcxPalette{};
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    Bytes expected;
    ASSERT_FALSE(PcxBytesOfRow(sff.archive, sff.rows, row, expected));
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

// description written as hero.sff and loaded by the loader, as the window opens a file.
void WriteAndLoad(const testing::SffDescription& description, Opened& sff) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", description);
  ASSERT_EQ(
      LoadSff(folder / "hero.sff", "hero.sff", sff.archive, sff.rows, [] { return true; }).outcome,
      LoadOutcome::Loaded);
}

// A version-2 image shown by 10,000 links is one file: decoded, encoded and written once, and
// counted once, by one writer or by many.
TEST(PcxExport, AnImageOfManyLinksIsWrittenOnce) {
  testing::TempFolder source;
  testing::WriteSff2(source / "hero.sff", testing::LargeImageWithLinks(10'000));
  Opened sff;
  ASSERT_EQ(
      LoadSff(source / "hero.sff", "hero.sff", sff.archive, sff.rows, [] { return true; }).outcome,
      LoadOutcome::Loaded);
  ASSERT_EQ(sff.rows.RowCount(), 10'001);
  for (int threads : {1, 8}) {
    testing::TempFolder out;
    ExportControl control{threads};
    EXPECT_TRUE(SaveAllPcx(
                    sff.archive, sff.rows, out.Path(), [] {}, control)
                    .empty());
    EXPECT_EQ(control.total, 1) << threads;
    EXPECT_EQ(control.written, 1) << threads;
    EXPECT_EQ(FilesIn(out.Path()).size(), 1u) << threads;
  }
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
  Opened sff;
  ASSERT_NO_FATAL_FAILURE(WriteAndLoad(description, sff));

  testing::TempFolder out;
  ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, out.Path(), [] {}).empty());
  EXPECT_EQ(ReadBytes(out / "hero_00001_00000.pcx"), testing::EncodePcx(own));
  EXPECT_EQ(ReadBytes(out / "hero_00000_00000.pcx"), testing::EncodePcx(owner));
  EXPECT_EQ(ReadBytes(out / "hero_00000_00001.pcx"), testing::EncodePcx(shared));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 3);
}

// Every linked sprite shows and exports exactly its target's image, whatever its own flag: the
// data its link resolves to, with the palette handling of the subfile whose data that is. Its
// row still shows its own flag.
TEST(PcxExport, ALinkedSpriteExportsItsTargetsImage) {
  using testing::LinkedSprite;
  auto image = [](unsigned seed, std::uint8_t palette) {
    testing::PcxImage made;
    made.width = 4;
    made.height = 3;
    made.pixels = testing::MixedPixels(4, 3, seed);
    made.palette = testing::RampPalette();
    made.palette[7] = palette;
    return made;
  };
  // Shared-palette sprites are drawn with the owner's palette (3), so each image is also what its
  // sprite exports.
  const std::vector<testing::PcxImage> images = {image(1, 3), image(2, 2), image(3, 3), image(4, 3),
                                                 image(5, 3)};
  testing::SffDescription description;
  description.sprites = {
      testing::ImageSprite(2, 0, images[0], 1),  // 0: shared palette
      testing::ImageSprite(1, 0, images[1], 0),  // 1: its own palette
      testing::ImageSprite(0, 0, images[2], 0),  // 2: owner of the shared palette (0 then 1)
      testing::ImageSprite(0, 1, images[3], 1),  // 3: shared palette
  };
  struct Case {
    const char* what;
    testing::SffSprite sprite;
    std::size_t image;  // of the sprite whose image the link must show
  };
  const Case cases[] = {
      {"flag 0 to the owner", LinkedSprite(4, 0, 2, 0), 2},
      {"flag 1 to the owner", LinkedSprite(4, 1, 2, 1), 2},
      {"flag 0 to an own palette", LinkedSprite(4, 2, 1, 0), 1},
      {"flag 1 to an own palette", LinkedSprite(4, 3, 1, 1), 1},
      {"flag 0 to a shared palette", LinkedSprite(4, 4, 3, 0), 3},
      {"flag 1 to a shared palette", LinkedSprite(4, 5, 3, 1), 3},
      {"flag 0 forward", LinkedSprite(4, 6, 14, 0), 4},
      {"flag 1 chained to the owner", LinkedSprite(4, 7, 4, 1), 2},
      {"flag 0 chained to an own palette", LinkedSprite(4, 8, 7, 0), 1},
      {"flag 1 by index 0 without data", LinkedSprite(4, 9, 0, 1), 0},
  };
  for (const Case& c : cases) description.sprites.push_back(c.sprite);
  description.sprites.push_back(testing::ImageSprite(3, 0, images[4], 1));  // 14
  Opened sff;
  ASSERT_NO_FATAL_FAILURE(WriteAndLoad(description, sff));

  for (int row = 0; row < sff.rows.RowCount(); ++row) {
    const std::size_t pos = std::stoul(sff.rows.Text(row, Column::PPos));
    const bool linked = pos >= 4 && pos < 4 + std::size(cases);
    const std::size_t shown = linked ? cases[pos - 4].image : pos == 14 ? 4 : pos;
    SCOPED_TRACE(linked ? cases[pos - 4].what : "not linked");
    Bytes bytes;
    ASSERT_FALSE(PcxBytesOfRow(sff.archive, sff.rows, row, bytes));
    EXPECT_EQ(bytes, testing::EncodePcx(images[shown]));
    if (linked) {
      EXPECT_EQ(sff.rows.Text(row, Column::PalType),
                std::to_string(description.sprites[pos].pal_type));
    }
  }
}

// The demo archive: its fifth pose (flag 0) is linked to the first, the palette's owner, and comes
// later in the list; the file both write must be the owner's stored image, which the archive
// maker takes back.
TEST(PcxExport, TheDemoArchiveExportsItsPaletteOwnersStoredImage) {
  Opened sff;
  const std::string path = std::string(TESSALY_SOURCE_DIR) + "/examples/demo.sff";
  ASSERT_EQ(LoadSff(path, "demo.sff", sff.archive, sff.rows, [] { return true; }).outcome,
            LoadOutcome::Loaded);
  testing::TempFolder out;
  ASSERT_TRUE(SaveAllPcx(sff.archive, sff.rows, out.Path(), [] {}).empty());

  const auto& table = sff.archive.SpriteTable;
  const auto owner = std::find_if(table.begin(), table.end(), [&](const SpriteRecord& record) {
    const std::size_t index = static_cast<std::size_t>(&record - table.data());
    return record.ImageOf == static_cast<std::int32_t>(index) &&
           PcxNameOf(sff.archive, index) == "demo_00000_00000.pcx";
  });
  ASSERT_NE(owner, table.end());
  const Bytes stored(sff.archive.SffBuffer.begin() + owner->DataStart,
                     sff.archive.SffBuffer.begin() + owner->DataEnd + 1 + kPaletteSize);
  ASSERT_EQ(Tail(stored, kPaletteSize),
            Bytes(sff.archive.SharedPalette.begin(), sff.archive.SharedPalette.end()));
  const Bytes exported = ReadBytes(out / "demo_00000_00000.pcx");
  EXPECT_EQ(exported, stored);
  ASSERT_GT(exported.size(), kPaletteSize);
  EXPECT_EQ(exported[exported.size() - kPaletteSize - 1], 0x0C);  // the palette's marker
}

}  // namespace
}  // namespace tessaly::mdlMain
