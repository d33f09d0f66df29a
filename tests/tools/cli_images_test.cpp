// tessaly-cli with image files in: the round trip from export --png through edited files to
// build --images, every sprite of the new archive compared with what it must show; the refusals
// that write nothing; --axes and export --sprite.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "archive/image_file.h"
#include "archive/pcx_encoder.h"
#include "archive/png_image.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "cli/cli.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
#include "support/cli_run.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::cli {
namespace {

using testing::ImageSprite;
using testing::MixedImage;

// Portraits, the sprite that carries the shared palette, two shared-palette sprites, one of its
// own and a link.
testing::SffDescription Hero() {
  testing::SffDescription sff;
  sff.sprites = {ImageSprite(9000, 0, MixedImage(4, 4, 3, 1), 0),
                 ImageSprite(0, 0, MixedImage(6, 5, 1), 0),
                 ImageSprite(0, 1, MixedImage(7, 3, 2), 1),
                 ImageSprite(200, 3, MixedImage(3, 3, 5, 3), 0),
                 testing::LinkedSprite(0, 2, 2),
                 ImageSprite(0, 3, MixedImage(5, 2, 4), 1)};
  sff.sprites[2].axis_x = -2;
  return sff;
}

// A picture as it is drawn: each pixel's colour, nothing for a transparent one (index 0).
using Drawn = std::vector<std::optional<std::array<std::uint8_t, 3>>>;

Drawn DrawnOf(const SpritePicture& picture) {
  Drawn drawn;
  for (std::size_t k = 0; k < static_cast<std::size_t>(picture.width * picture.height); ++k) {
    const std::uint8_t* c = picture.rgba ? &picture.cells[4 * k] : nullptr;
    if (c != nullptr) {
      if (c[3] == 0) {
        drawn.emplace_back();
      } else {
        drawn.push_back(std::array<std::uint8_t, 3>{c[0], c[1], c[2]});
      }
      continue;
    }
    const std::uint8_t index = picture.cells[k];
    if (index == 0) {
      drawn.emplace_back();
    } else {
      drawn.push_back(std::array<std::uint8_t, 3>{picture.palette[3 * index],
                                                  picture.palette[3 * index + 1],
                                                  picture.palette[3 * index + 2]});
    }
  }
  return drawn;
}

struct Sprite {
  std::int32_t width = 0, height = 0;
  Drawn drawn;
  std::string axisX, axisY;
  bool operator==(const Sprite&) const = default;
};

SpritePicture FilePicture(const std::string& path) {
  SpritePicture picture;
  EXPECT_FALSE(ReadImageFile(path, picture)) << path;
  return picture;
}

Sprite SpriteOf(const SpritePicture& picture, std::string x = "0", std::string y = "0") {
  return {picture.width, picture.height, DrawnOf(picture), std::move(x), std::move(y)};
}

// Every sprite of the archive at path by group and item, as its rows show them.
std::map<std::pair<std::string, std::string>, Sprite> SpritesOf(const std::string& path) {
  SffArchive archive;
  SpriteList rows;
  EXPECT_EQ(mdlMain::LoadSff(path, "hero.sff", archive, rows, [] { return true; }).outcome,
            mdlMain::LoadOutcome::Loaded);
  std::map<std::pair<std::string, std::string>, Sprite> sprites;
  for (int row = 0; row < rows.RowCount(); ++row) {
    SpritePicture picture;
    EXPECT_FALSE(PictureOfRow(archive, rows, row, picture));
    sprites[{rows.Text(row, Column::GroupNo), rows.Text(row, Column::ItemNo)}] =
        SpriteOf(picture, rows.Text(row, Column::AxisX), rows.Text(row, Column::AxisY));
  }
  return sprites;
}

class CliImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.programFolder = testing::BuiltProgramFolder();
    environment_.page = platform::CodePage::Utf8();
    testing::WriteSff(folder_ / "hero.sff", Hero());
  }
  int Run(const std::vector<std::string>& arguments) {
    testing::ScopedDisplay none(std::nullopt);
    const testing::CliResult result = testing::RunCli(arguments, environment_);
    err_ = result.err;
    return result.code;
  }
  testing::TempFolder folder_;
  Environment environment_;
  std::string err_;
};

TEST_F(CliImagesTest, ExportEditBuildGivesExactlyTheEditedPicturesAndEveryOtherSpriteAsItWas) {
  const std::string files = folder_ / "F/";
  ASSERT_EQ(Run({"export", folder_ / "hero.sff", files, "--png", "--pcx"}), kOk) << err_;
  const auto before = SpritesOf(folder_ / "hero.sff");

  // A mirrored indexed image (of the sprite the link shows too).
  SpritePicture mirrored = FilePicture(files + "hero_00000_00001.png");
  for (int y = 0; y < mirrored.height; ++y) {
    auto line = mirrored.cells.begin() + y * mirrored.width;
    std::reverse(line, line + mirrored.width);
  }
  ASSERT_FALSE(
      WriteIndexedPng(files + "hero_00000_00001.png",
                      {mirrored.width, mirrored.height, static_cast<std::size_t>(mirrored.width),
                       mirrored.cells, mirrored.palette, true}));
  // An RGBA image recoloured within its own palette: two of its colours swapped.
  SpritePicture own = FilePicture(files + "hero_00200_00003.png");
  const Drawn ownDrawn = DrawnOf(own);
  const auto first = *ownDrawn[0], second = *ownDrawn[1];
  ASSERT_NE(first, second);
  std::vector<std::uint8_t> recoloured;
  for (const auto& colour : ownDrawn) {
    const auto c = !colour             ? std::array<std::uint8_t, 3>{}
                   : *colour == first  ? second
                   : *colour == second ? first
                                       : *colour;
    recoloured.insert(recoloured.end(), {c[0], c[1], c[2], std::uint8_t(colour ? 255 : 0)});
  }
  ASSERT_FALSE(WriteRgbaPng(files + "hero_00200_00003.png", own.width, own.height, recoloured));
  // A PCX file of another picture in the shared palette's indices.
  SpritePicture shared = FilePicture(files + "hero_00000_00003.pcx");
  std::fill(shared.cells.begin(), shared.cells.begin() + shared.width, 9);
  std::vector<std::uint8_t> pcx;
  ASSERT_FALSE(EncodePcxImage(shared.width, shared.height, shared.cells, shared.palette, pcx));
  ASSERT_FALSE(platform::WriteWholeFile(files + "hero_00000_00003.pcx", pcx));
  // A new RGBA sprite in colours of the shared palette.
  std::vector<std::uint16_t> added;
  for (int k = 0; k < 8; ++k) {
    const std::uint8_t* c = &shared.palette[3 * (10 + k % 3)];
    added.insert(added.end(), {c[0], c[1], c[2], std::uint16_t(k == 0 ? 0 : 255)});
  }
  ASSERT_FALSE(
      platform::WriteWholeFile(files + "edited_00007_00003.png",
                               testing::PngFileOf({testing::PngColor::Rgba}, 4, 2, added)));
  ASSERT_FALSE(platform::WriteWholeFile(files + "notes.txt", std::string("to do")));

  const std::string out = folder_ / "OUT";
  ASSERT_EQ(Run({"build", folder_ / "hero.sff", out, "--images", files}), kOk) << err_;
  EXPECT_NE(err_.find("3 replaced, 1 added"), std::string::npos) << err_;
  EXPECT_NE(err_.find("notes.txt"), std::string::npos) << err_;

  auto expected = before;
  expected[{"0", "1"}] = SpriteOf(FilePicture(files + "hero_00000_00001.png"), "-2", "0");
  expected[{"200", "3"}] = SpriteOf(FilePicture(files + "hero_00200_00003.png"));
  expected[{"0", "3"}] = SpriteOf(FilePicture(files + "hero_00000_00003.pcx"));
  expected[{"7", "3"}] = SpriteOf(FilePicture(files + "edited_00007_00003.png"));
  const std::pair<std::string, std::string> link{"0", "2"}, target{"0", "1"};
  EXPECT_FALSE(expected[target] == before.at(link));  // the link keeps what it showed
  const auto after = SpritesOf(out + "/hero.sff");
  ASSERT_EQ(after.size(), expected.size());
  for (const auto& [numbers, sprite] : expected) {
    EXPECT_TRUE(after.at(numbers) == sprite) << numbers.first << ", " << numbers.second;
  }
}

// Folders named relative to the current one, as they are typed in a shell: the archive maker runs
// in the work folder, and still finds the replacing file of the images folder.
TEST_F(CliImagesTest, RelativeFoldersBuildTheReplacedPictureAsFullOnesDo) {
  const std::string cli = testing::BuiltProgram("tessaly-cli");
  ASSERT_EQ(testing::RunTool({cli, "export", "hero.sff", "w5"}, folder_.Path()), 0);
  const std::string edited = folder_ / "w5/hero_00000_00003.pcx";
  SpritePicture picture = FilePicture(edited);
  std::fill(picture.cells.begin(), picture.cells.begin() + picture.width, 9);
  std::vector<std::uint8_t> pcx;
  ASSERT_FALSE(EncodePcxImage(picture.width, picture.height, picture.cells, picture.palette, pcx));
  ASSERT_FALSE(platform::WriteWholeFile(edited, pcx));
  ASSERT_EQ(testing::RunTool({cli, "build", "hero.sff", "out", "--images", "w5"}, folder_.Path()),
            0);
  EXPECT_TRUE(SpritesOf(folder_ / "out/hero.sff").at({"0", "3"}) == SpriteOf(FilePicture(edited)));
}

// The export's file of sprite 0,1, which its link names too, edited in the work folder and taken
// back from there: no road writes over it, and the link, the same image as its target, shows the
// edit as well (in a version-1 archive through the parameter file, which names the file alike for
// both, so that the archive maker links them; in a version-2 one linked by the writer).
TEST_F(CliImagesTest, AnEditedFileInTheWorkFolderIsKeptAndTheLinkShowsItAsItsTargetDoes) {
  const auto before = SpritesOf(folder_ / "hero.sff");
  const std::vector<std::vector<std::string>> roads = {
      {"build"}, {"build", "--sff-version", "2"}, {"make-text"}};
  for (const std::vector<std::string>& road : roads) {
    const std::string work = folder_ / ("work" + std::to_string(&road - roads.data()) + "/");
    ASSERT_EQ(Run({"export", folder_ / "hero.sff", work}), kOk) << err_;
    const std::string edited = work + "hero_00000_00001.pcx";
    SpritePicture picture = FilePicture(edited);
    std::reverse(picture.cells.begin(), picture.cells.end());
    std::vector<std::uint8_t> pcx;
    ASSERT_FALSE(
        EncodePcxImage(picture.width, picture.height, picture.cells, picture.palette, pcx));
    ASSERT_FALSE(platform::WriteWholeFile(edited, pcx));

    std::vector<std::string> arguments = {road[0], folder_ / "hero.sff", work, "--images", work};
    arguments.insert(arguments.end(), road.begin() + 1, road.end());
    ASSERT_EQ(Run(arguments), kOk) << road[0] << "\n" << err_;
    EXPECT_EQ(testing::ReadBytes(edited), pcx) << road.size();
    if (road[0] == "make-text") {
      const std::string text = testing::ReadText(work + "hero_SFF.txt");
      for (const char* item : {"1", "2"}) {
        EXPECT_NE(text.find("\r\nhero_00000_00001.pcx\r\n0\r\n" + std::string(item) + "\r\n"),
                  std::string::npos)
            << text;
      }
      continue;
    }
    auto expected = before;
    expected[{"0", "1"}] = SpriteOf(picture, "-2", "0");
    expected[{"0", "2"}] = SpriteOf(picture);
    const auto after = SpritesOf(work + "hero.sff");
    ASSERT_EQ(after.size(), expected.size());
    for (const auto& [numbers, sprite] : expected) {
      EXPECT_TRUE(after.at(numbers) == sprite)
          << road.size() << ": " << numbers.first << ", " << numbers.second;
    }
    SffArchive archive;
    SpriteList rows;
    ASSERT_EQ(
        mdlMain::LoadSff(work + "hero.sff", "hero.sff", archive, rows, [] { return true; }).outcome,
        mdlMain::LoadOutcome::Loaded);
    int link = 0;
    while (rows.Text(link, Column::ItemNo) != "2") ++link;
    const std::size_t index = *SpriteOfRow(archive, rows, link);
    EXPECT_NE(archive.SpriteTable[index].ImageOf, static_cast<std::int32_t>(index)) << "a link";
  }
}

// Make Text names a PNG file's PCX file in the parameter file, and writes it beside: no export
// of the archive writes it, so without it the archive maker would find nothing.
TEST_F(CliImagesTest, MakeTextWritesThePcxFileThatItNamesForAPngFile) {
  const std::string files = folder_ / "F/";
  ASSERT_TRUE(std::filesystem::create_directory(files));
  std::vector<std::uint16_t> added;
  for (int k = 0; k < 8; ++k) {
    added.insert(added.end(), {std::uint16_t(40 * (k % 3)), 7, 9, std::uint16_t(k == 0 ? 0 : 255)});
  }
  const std::string png = files + "hero_00007_00003.png";
  ASSERT_FALSE(
      platform::WriteWholeFile(png, testing::PngFileOf({testing::PngColor::Rgba}, 4, 2, added)));
  const std::string out = folder_ / "OUT/";
  ASSERT_EQ(Run({"make-text", folder_ / "hero.sff", out, "--images", files}), kOk) << err_;
  std::vector<std::uint8_t> text;
  ASSERT_FALSE(platform::ReadWholeFile(out + "hero_SFF.txt", text, platform::kMiB));
  EXPECT_NE(std::string(text.begin(), text.end()).find("hero_00007_00003.png.pcx\r\n7\r\n3"),
            std::string::npos);
  EXPECT_TRUE(SpriteOf(FilePicture(out + "hero_00007_00003.png.pcx")) ==
              SpriteOf(FilePicture(png)));
}

#ifndef _WIN32  // POSIX only: resource measurements and permissions
TEST_F(CliImagesTest, ARefusedFileWritesNothingAndEveryRefusalIsNamed) {
  const std::string files = folder_ / "F/";
  ASSERT_TRUE(std::filesystem::create_directory(files));
  std::vector<std::uint8_t> cut =
      testing::PngFileOf({testing::PngColor::Grey}, 2, 2, std::vector<std::uint16_t>{1, 2, 3, 4});
  cut.resize(cut.size() - 20);
  ASSERT_FALSE(platform::WriteWholeFile(files + "a_00000_00001.png", cut));
  for (const char* name : {"b_00000_00003.png", "c_00000_00003.png"}) {
    ASSERT_FALSE(platform::WriteWholeFile(
        files + name, testing::PngFileOf({testing::PngColor::Rgba}, 1, 1,
                                         std::vector<std::uint16_t>{1, 2, 3, 4})));
  }
  const std::string out = folder_ / "OUT";
  EXPECT_EQ(Run({"make-text", folder_ / "hero.sff", out, "--images", files}), kDamaged);
  EXPECT_NE(err_.find("a_00000_00001.png: the PNG file is damaged"), std::string::npos) << err_;
  EXPECT_NE(err_.find("c_00000_00003.png: it is for the same sprite as b_00000_00003.png"),
            std::string::npos)
      << err_;
  EXPECT_TRUE(std::filesystem::is_empty(out));
}
#endif

TEST_F(CliImagesTest, AxesFromATableAndOneSpriteExported) {
  const std::string table = folder_ / "axes.tsv";
  ASSERT_FALSE(
      platform::WriteWholeFile(table, std::string("group\titem\tx\ty\r\n0\t3\t-7\t40\r\n")));
  const std::string out = folder_ / "OUT/";
  ASSERT_EQ(Run({"make-text", folder_ / "hero.sff", out, "--axes", table}), kOk) << err_;
  std::vector<std::uint8_t> text;
  ASSERT_FALSE(platform::ReadWholeFile(out + "hero_SFF.txt", text, platform::kMiB));
  EXPECT_NE(
      std::string(text.begin(), text.end()).find("hero_00000_00003.pcx\r\n0\r\n3\r\n-7\r\n40"),
      std::string::npos);

  for (const char* wrong : {"g\ti\tx\ty\n5\t5\t0\t0\n", "g\ti\tx\ty\n0\t3\t0\n"}) {
    ASSERT_FALSE(platform::WriteWholeFile(table, wrong));
    EXPECT_EQ(Run({"make-text", folder_ / "hero.sff", folder_ / "NONE", "--axes", table}),
              kDamaged);
    EXPECT_NE(err_.find("line 2"), std::string::npos) << err_;
  }

  const std::string one = folder_ / "ONE/";
  ASSERT_EQ(Run({"export", folder_ / "hero.sff", one, "--sprite", "200,3", "--png", "--pcx"}), kOk)
      << err_;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(one)) {
    written.push_back(entry.path().filename().string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"hero_00200_00003.pcx", "hero_00200_00003.png"}));
  EXPECT_EQ(Run({"export", folder_ / "hero.sff", one, "--sprite", "200,4"}), kUsage);
}

}  // namespace
}  // namespace tessaly::cli
