#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "archive/image_file.h"
#include "archive/pcx_export.h"
#include "archive/png_image.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "support/character_folder.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace tessaly::mdlMain {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;

struct Loaded {
  SffArchive archive;
  SpriteList rows;
};

void Load(const Bytes& file, Loaded& loaded) {
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "hero.sff", file));
  ASSERT_EQ(
      LoadSff(folder / "hero.sff", "hero.sff", loaded.archive, loaded.rows, [] { return true; })
          .outcome,
      LoadOutcome::Loaded);
}

std::map<std::string, Bytes> FilesIn(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadBytes(entry.path().string());
  }
  return files;
}

// The PNG file a picture makes: indices with the palette given and colour 0 transparent, or RGBA.
Bytes PngOf(const SpritePicture& picture, const Palette& palette) {
  Bytes file;
  EXPECT_FALSE(picture.rgba ? EncodeRgbaPng(picture.width, picture.height, picture.cells, file)
                            : EncodeIndexedPng({picture.width, picture.height,
                                                static_cast<std::size_t>(picture.width),
                                                picture.cells, palette, true},
                                               file));
  return file;
}

testing::PcxImage Image(int width, int height, unsigned seed, std::uint8_t mark) {
  testing::PcxImage image;
  image.width = width;
  image.height = height;
  image.pixels = testing::MixedPixels(width, height, seed);
  image.palette = testing::RampPalette();
  image.palette[7] = mark;
  return image;
}

// One PNG file for each PCX name, of the picture its row shows (a link has its target's); a
// palette given recolours the shared-palette sprites alone; an export again keeps the files it
// would write.
TEST(SaveAllPng, EachNameGetsThePictureOfItsRow) {
  testing::SffDescription description;
  description.sprites = {testing::ImageSprite(0, 0, Image(5, 3, 1, 1), 0),  // the owner
                         testing::ImageSprite(0, 1, Image(4, 4, 2, 2), 1),
                         testing::LinkedSprite(0, 2, 1),
                         testing::ImageSprite(9000, 0, Image(3, 2, 3, 3), 0),
                         testing::ImageSprite(1, 0, Image(2, 2, 4, 4), 0)};
  description.sprites[0].pal_type = 1;
  Loaded sff;
  ASSERT_NO_FATAL_FAILURE(Load(testing::BuildSff(description), sff));
  Palette blue{};
  blue.fill(200);

  testing::TempFolder plain, recoloured;
  ExportControl control;
  ASSERT_TRUE(SaveAllPng(
                  sff.archive, sff.rows, plain.Path(), [] {}, control)
                  .empty());
  EXPECT_EQ(control.written, 4);  // the link has its target's name
  ExportControl again;
  ASSERT_TRUE(SaveAllPng(sff.archive, sff.rows, recoloured.Path(), [] {}, again, {&blue}).empty());
  const std::map<std::string, Bytes> written = FilesIn(plain.Path());
  const std::map<std::string, Bytes> blues = FilesIn(recoloured.Path());
  ASSERT_EQ(written.size(), 4u);
  for (int r = 0; r < sff.rows.RowCount(); ++r) {
    std::string name = sff.rows.Text(r, Column::PcxName);
    name.replace(name.size() - 4, 4, ".png");
    SCOPED_TRACE(name);
    SpritePicture picture;
    ASSERT_FALSE(PictureOfRow(sff.archive, sff.rows, r, picture));
    ASSERT_EQ(written.count(name), 1u);
    EXPECT_EQ(written.at(name), PngOf(picture, picture.palette));
    const bool shared = TakesSharedPalette(sff.archive, sff.rows, r);
    EXPECT_EQ(blues.at(name), PngOf(picture, shared ? blue : picture.palette));
  }

  struct stat before {};
  ASSERT_EQ(::stat((plain / "hero_00000_00001.png").c_str(), &before), 0);
  ASSERT_TRUE(SaveAllPng(
                  sff.archive, sff.rows, plain.Path(), [] {}, control)
                  .empty());
  struct stat after {};
  ASSERT_EQ(::stat((plain / "hero_00000_00001.png").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// The row of group and item, which the test's archive has.
int RowOf(const SpriteList& rows, const std::string& group, const std::string& item) {
  for (int r = 0; r < rows.RowCount(); ++r) {
    if (rows.Text(r, Column::GroupNo) == group && rows.Text(r, Column::ItemNo) == item) return r;
  }
  ADD_FAILURE() << "no row " << group << "," << item;
  return 0;
}

// The PNG file made of the image file at path, as the export makes it.
Bytes PngOfFile(const std::string& path) {
  SpritePicture picture;
  EXPECT_FALSE(ReadImageFile(path, picture)) << path;
  return PngOf(picture, picture.palette);
}

// A row whose image is a file of the user's own (a PCX or a PNG file, from anywhere) gets the PNG
// file of that file's picture, named after it, in both versions. No PNG file is written over such
// a file in the work folder, however its path is spelt: every row whose PNG file it would be is
// left out and named once, with the reason, and the file keeps its bytes.
TEST(SaveAllPng, ARowOfAFileOfTheUsersOwnGetsItsPictureButNoneIsWrittenOverSuchAFile) {
  testing::SffDescription version1;
  version1.sprites = {testing::ImageSprite(0, 0, Image(5, 3, 1, 1), 0),
                      testing::ImageSprite(0, 1, Image(4, 4, 2, 2), 0),
                      testing::LinkedSprite(0, 2, 1),
                      testing::ImageSprite(1, 0, Image(3, 2, 3, 3), 0),
                      testing::ImageSprite(2, 0, Image(2, 2, 4, 4), 0)};
  testing::TempFolder elsewhere;
  const Bytes mine = testing::EncodePcx(Image(3, 3, 7, 9));
  ASSERT_FALSE(platform::WriteWholeFile(elsewhere / "mine.pcx", mine));
  ASSERT_FALSE(platform::WriteWholeFile(elsewhere / "Art.PNG", testing::ColourfulPngFile(300)));
  // For each version: the row that takes the user's edit of its exported file, in the work folder
  // under the name of its PNG file (a link to its sprite names that file too), the row that takes
  // a PCX file and the one a picture of colours that no palette holds.
  struct Case {
    Bytes archive;
    std::pair<std::string, std::string> edited, pcx, colours;
    std::multiset<std::string> alsoLeft;
  } cases[] = {
      {testing::BuildSff(version1), {"0", "1"}, {"1", "0"}, {"2", "0"}, {}},
      {testing::BuildSff2(testing::Sff2Character()),
       {"0", "0"},
       {"5", "0"},
       {"6", "0"},
       {"RLE5 is not supported"}},
  };
  for (const Case& c : cases) {
    Loaded sff;
    ASSERT_NO_FATAL_FAILURE(Load(c.archive, sff));
    SCOPED_TRACE(sff.archive.Version);
    testing::TempFolder out;
    const std::string name = "hero_0000" + c.edited.first + "_0000" + c.edited.second + ".png";
    const Bytes edited = testing::ColourfulPngFile(5);
    ASSERT_FALSE(platform::WriteWholeFile(out / name, edited));
    auto takeFile = [&](const std::pair<std::string, std::string>& numbers,
                        const std::string& folder, const std::string& file) {
      const int row = RowOf(sff.rows, numbers.first, numbers.second);
      sff.rows.SetText(row, Column::PcxPath, folder);
      sff.rows.SetText(row, Column::PcxName, file);
    };
    takeFile(c.edited, out.Path() + "./", name);
    takeFile(c.pcx, elsewhere.Path(), "mine.pcx");
    takeFile(c.colours, elsewhere.Path(), "Art.PNG");
    // That row as Add images makes a new sprite's: it names no sprite of the archive.
    sff.rows.SetText(RowOf(sff.rows, c.colours.first, c.colours.second), Column::PPos, "");

    ExportControl control;
    EXPECT_TRUE(SaveAllPng(
                    sff.archive, sff.rows, out.Path(), [] {}, control)
                    .empty());
    EXPECT_EQ(ReadBytes(out / name), edited);
    EXPECT_EQ(ReadBytes(out / "mine.png"), PngOfFile(elsewhere / "mine.pcx"));
    EXPECT_EQ(ReadBytes(out / "Art.png"), PngOfFile(elsewhere / "Art.PNG"));
    std::multiset<std::string> reasons = c.alsoLeft;
    reasons.insert("its PNG file would replace " + out.Path() + name +
                   ", an image file of your own that a sprite takes its picture from");
    std::multiset<std::string> left;
    for (const RowNotPcx& row : RowsNotPng(sff.archive, sff.rows, out.Path())) {
      left.insert(row.reason);
    }
    EXPECT_EQ(left, reasons);
    // Every other name got its file.
    std::set<std::string> names;
    for (int r = 0; r < sff.rows.RowCount(); ++r) names.insert(*PngExportPath(sff.rows, "", r));
    EXPECT_EQ(FilesIn(out.Path()).size(), names.size() - c.alsoLeft.size());
  }
}

// Files of the user's own whose PNG files would be those of other pictures: one named as another
// row's export, and two of one name from two folders. None of them takes another's place; the
// archive's row keeps its PNG file, and each PNG file not written is named once.
TEST(SaveAllPng, AFileOfYourOwnNamedAsAnotherPicturesPngFileTakesNoneOfItsPlace) {
  testing::SffDescription version1;
  version1.sprites = {testing::ImageSprite(0, 0, Image(5, 3, 1, 1), 0),
                      testing::ImageSprite(1, 0, Image(4, 4, 2, 2), 0),
                      testing::ImageSprite(2, 0, Image(3, 2, 3, 3), 0),
                      testing::ImageSprite(3, 0, Image(2, 2, 4, 4), 0)};
  Loaded sff;
  ASSERT_NO_FATAL_FAILURE(Load(testing::BuildSff(version1), sff));
  testing::TempFolder plain;
  ExportControl control;
  ASSERT_TRUE(SaveAllPng(
                  sff.archive, sff.rows, plain.Path(), [] {}, control)
                  .empty());
  testing::TempFolder a;
  testing::TempFolder b;
  ASSERT_FALSE(platform::WriteWholeFile(a / "hero_00001_00000.png", testing::ColourfulPngFile(5)));
  ASSERT_FALSE(platform::WriteWholeFile(a / "x.pcx", testing::EncodePcx(Image(3, 3, 7, 9))));
  ASSERT_FALSE(platform::WriteWholeFile(b / "x.png", testing::ColourfulPngFile(6)));
  const std::pair<std::string, std::string> taken[] = {{"0", a.Path() + "hero_00001_00000.png"},
                                                       {"2", a.Path() + "x.pcx"},
                                                       {"3", b.Path() + "x.png"}};
  for (const auto& [group, file] : taken) {
    const int row = RowOf(sff.rows, group, "0");
    const std::filesystem::path path(file);
    sff.rows.SetText(row, Column::PcxPath, path.parent_path().string() + "/");
    sff.rows.SetText(row, Column::PcxName, path.filename().string());
  }
  testing::TempFolder out;
  EXPECT_TRUE(SaveAllPng(
                  sff.archive, sff.rows, out.Path(), [] {}, control)
                  .empty());
  const std::map<std::string, Bytes> written = FilesIn(out.Path());
  ASSERT_EQ(written.size(), 1U);
  EXPECT_EQ(written.at("hero_00001_00000.png"), ReadBytes(plain / "hero_00001_00000.png"));
  std::multiset<std::string> left;
  for (const RowNotPcx& row : RowsNotPng(sff.archive, sff.rows, out.Path())) {
    left.insert(sff.rows.Text(row.row, Column::GroupNo) + ": " + row.reason);
  }
  const std::string shared = ", the PNG file of another sprite's picture too";
  EXPECT_EQ(left, (std::multiset<std::string>{
                      "0: its PNG file would be " + out.Path() + "hero_00001_00000.png" + shared,
                      "2: its PNG file would be " + out.Path() + "x.png" + shared}));
}

// A version-2 archive: a picture of colours of its own is an RGBA file, an RLE5 sprite gets none
// and is named; the other rows are those of the PCX export.
TEST(SaveAllPng, Version2PicturesOfColoursTooButNoRle5) {
  Loaded sff;
  ASSERT_NO_FATAL_FAILURE(Load(testing::BuildSff2(testing::Sff2Character()), sff));
  testing::TempFolder out;
  ExportControl control;
  ASSERT_TRUE(SaveAllPng(
                  sff.archive, sff.rows, out.Path(), [] {}, control)
                  .empty());
  const std::vector<RowNotPcx> left = RowsNotPng(sff.archive, sff.rows, out.Path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].reason, "RLE5 is not supported");
  std::set<std::string> expected;
  for (int r = 0; r < sff.rows.RowCount(); ++r) {
    if (r == left[0].row) continue;
    SpritePicture picture;
    ASSERT_FALSE(PictureOfRow(sff.archive, sff.rows, r, picture));
    const std::string path = *PngExportPath(sff.rows, out.Path(), r);
    expected.insert(path);
    EXPECT_EQ(ReadBytes(path), PngOf(picture, picture.palette)) << path;
  }
  EXPECT_EQ(FilesIn(out.Path()).size(), expected.size());
}

// Cancel and a list changed during a yield stop the PNG export as they stop Save All PCX.
TEST(SaveAllPng, StopsWhenCancelledOrWhenTheRowsAreReplaced) {
  Loaded sff;
  ASSERT_NO_FATAL_FAILURE(Load(testing::BuildSff2(testing::Sff2Character(false)), sff));
  testing::TempFolder cancelled;
  ExportControl one{1};
  int yields = 0;
  auto failures = SaveAllPng(
      sff.archive, sff.rows, cancelled.Path(), [&] { one.stop = ++yields == 2; }, one);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(one.written, 2);
  EXPECT_EQ(FilesIn(cancelled.Path()).size(), 2u);

  testing::TempFolder changed;
  ExportControl single{1};
  yields = 0;
  failures = SaveAllPng(
      sff.archive, sff.rows, changed.Path(),
      [&] {
        if (++yields == 1) sff.rows.Clear();
      },
      single);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, changed.Path());
  EXPECT_EQ(FilesIn(changed.Path()).size(), 1u);
}

}  // namespace
}  // namespace tessaly::mdlMain
