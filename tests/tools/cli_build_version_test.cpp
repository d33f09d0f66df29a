// tessaly-cli build of either version: the file's own by default, or the one --sff-version asks
// for; version 2 writes DIR/NAME.sff itself, with the guard, exit codes and output of version 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>

#include "archive/image_file.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "cli/cli.h"
#include "platform/file_io.h"
#include "support/cli_run.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::cli {
namespace {

using testing::CliResult;

class CliBuildVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.programFolder = testing::BuiltProgramFolder();
    environment_.page = platform::CodePage::Utf8();
    version2_ = folder_ / "jen.sff";
    testing::WriteSff2(version2_, testing::Sff2Character());
    testing::SffDescription hero;
    hero.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(6, 5, 1), 0),
                    testing::ImageSprite(0, 1, testing::MixedImage(5, 4, 2), 1),
                    testing::LinkedSprite(0, 2, 1)};
    version1_ = folder_ / "hero.sff";
    testing::WriteSff(version1_, hero);
  }

  CliResult Run(const std::vector<std::string>& arguments) {
    testing::ScopedDisplay none(std::nullopt);
    return testing::RunCli(arguments, environment_);
  }

  testing::TempFolder folder_;
  Environment environment_;
  std::string version1_;
  std::string version2_;
};

TEST_F(CliBuildVersionTest, BuildsTheFilesOwnVersionOrTheOneAskedFor) {
  struct Case {
    std::string file;
    std::vector<std::string> options;
    std::string version;  // as check prints it
    bool buildFiles;      // the PCX files and both build files were written
  } cases[] = {
      {version2_, {}, "2.01", false},
      {version1_, {}, "1.01", true},
      {version1_, {"--sff-version", "2"}, "2.01", false},
      {version1_, {"--sff-version=1"}, "1.01", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = folder_ / ("out" + std::to_string(n++) + "/");
    std::vector<std::string> arguments = {"build", c.file, out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliResult built = Run(arguments);
    ASSERT_EQ(built.code, kOk) << built.err;
    const std::string name = std::filesystem::path(c.file).filename().string();
    EXPECT_TRUE(
        built.out.ends_with(out + name + ": " + (name == "jen.sff" ? "9" : "3") + " images\n"))
        << built.out;
    EXPECT_EQ(built.out.find("PCX file") != std::string::npos, c.buildFiles) << built.out;
    EXPECT_EQ(testing::FileNamesIn(out).size() > 1, c.buildFiles);
    const CliResult check = Run({"check", out + name});
    EXPECT_NE(check.out.find("version: " + c.version + "\n"), std::string::npos) << check.out;
  }
  // check names the new file's formats: every sprite's as stored.
  const CliResult check = Run({"check", folder_ / "out0/jen.sff"});
  EXPECT_NE(check.out.find("formats: raw 1, RLE8 1, RLE5 1, LZ5 3, PNG indexed 1, PNG RGB 1, "
                           "PNG RGBA 1\n"),
            std::string::npos)
      << check.out;
  const CliResult json = Run({"build", version2_, folder_ / "json", "--format", "json"});
  // The folder given without its separator is named with the system's.
  EXPECT_EQ(json.out, "[\n  {\"file\": \"" + testing::InJson(version2_) + "\", \"folder\": \"" +
                          testing::InJson(folder_ / "json/") + "\", \"sff\": \"" +
                          testing::InJson(folder_ / "json/jen.sff") + "\", \"images\": 9}\n]\n");
}

#ifndef _WIN32  // POSIX only: resource measurements
// The count printed comes from the new file's header alone: a build holds what an export of the
// same archive holds (the archive and the files being written), not the new file as well.
TEST_F(CliBuildVersionTest, TheImageCountOfALargeBuildIsReadWithoutLoadingTheNewFile) {
  // Noise, which run-length encoding cannot shorten: 12 sprites of 4 MB, about 60 MB stored.
  testing::SffDescription large;
  unsigned state = 1;
  for (int k = 0; k < 12; ++k) {
    testing::PcxImage image = testing::MixedImage(2000, 2000, 1);
    for (std::uint8_t& pixel : image.pixels) {
      state = state * 1103515245u + 12345u;
      pixel = static_cast<std::uint8_t>(state >> 16);
    }
    large.sprites.push_back(testing::ImageSprite(0, k, image, 0));
  }
  const std::string source = folder_ / "large.sff";
  testing::WriteSff(source, large);
  large = {};
  testing::ScopedDisplay none(std::nullopt);
  auto run = [&](const std::string& command) {
    const std::string out = folder_ / (command + "/");
    return testing::RunMeasured({testing::BuiltProgram("tessaly-cli"), command, source, out},
                                folder_.Path(), folder_ / "errors.txt", {},
                                folder_ / (command + ".txt"));
  };
  const testing::MeasuredRun exported = run("export");
  ASSERT_EQ(exported.code, kOk) << exported.errors;
  const testing::MeasuredRun built = run("build");
  ASSERT_EQ(built.code, kOk) << built.errors;
  const std::string made = folder_ / "build/large.sff";
  EXPECT_TRUE(testing::ReadText(folder_ / "build.txt").ends_with(made + ": 12 images\n"))
      << testing::ReadText(folder_ / "build.txt");
  const auto size = static_cast<double>(std::filesystem::file_size(made));
  constexpr double kMiB = 1 << 20;
  std::cout << "new file " << size / kMiB << " MiB; peak of the export "
            << exported.peakBytes / kMiB << " MiB, of the build " << built.peakBytes / kMiB
            << " MiB" << std::endl;
  // Loading the new file as well took a whole file more.
  EXPECT_LE(static_cast<double>(built.peakBytes),
            static_cast<double>(exported.peakBytes) + 0.4 * size);
}
#endif

// Images of colours that no palette holds (--images): a version-1 archive takes them as a
// version-2 archive does, and version 2 stores each as it is; version 1 names them with the
// reason and makes nothing.
TEST_F(CliBuildVersionTest, ColourImagesAreStoredAsTheyAreWhicheverTheOpenedVersion) {
  const std::vector<std::uint8_t> art = testing::ColourfulPngFile(300);
  SpritePicture expected;
  ASSERT_FALSE(DecodeImageFile(art, expected));
  int n = 0;
  for (const std::string& file : {version1_, version2_}) {
    SCOPED_TRACE(file);
    const std::string base = std::filesystem::path(file).stem().string();
    const std::string images = folder_ / ("images" + std::to_string(n) + "/");
    std::filesystem::create_directory(images);
    ASSERT_FALSE(platform::WriteWholeFile(images + base + "_00000_00001.png", art));
    ASSERT_FALSE(platform::WriteWholeFile(images + base + "_00007_00003.png", art));
    const std::string out = folder_ / ("out" + std::to_string(n++) + "/");
    const CliResult built = Run({"build", file, out, "--sff-version", "2", "--images", images});
    ASSERT_EQ(built.code, kOk) << built.err;
    SffArchive archive;
    SpriteList rows;
    ASSERT_EQ(
        mdlMain::LoadSff(out + base + ".sff", base + ".sff", archive, rows, [] { return true; })
            .outcome,
        mdlMain::LoadOutcome::Loaded);
    for (const char* item : {"1", "3"}) {
      int row = 0;
      while (row < rows.RowCount() &&
             !(rows.Text(row, Column::ItemNo) == item &&
               rows.Text(row, Column::GroupNo) == (*item == '1' ? "0" : "7"))) {
        ++row;
      }
      ASSERT_LT(row, rows.RowCount()) << item;
      SpritePicture picture;
      ASSERT_FALSE(PictureOfRow(archive, rows, row, picture));
      EXPECT_TRUE(picture.rgba);
      EXPECT_EQ(picture.cells, expected.cells);
    }
    const CliResult version1 =
        Run({"build", file, out + "v1/", "--sff-version", "1", "--images", images});
    EXPECT_EQ(version1.code, kNoSffMade);
    EXPECT_NE(version1.err.find("cannot be built as version 1 (build --sff-version 2 keeps them"),
              std::string::npos)
        << version1.err;
    EXPECT_NE(version1.err.find(base + "_00000_00001.png: "), std::string::npos) << version1.err;
    EXPECT_FALSE(std::filesystem::exists(out + "v1/" + base + ".sff"));
  }
}

TEST_F(CliBuildVersionTest, RefusesWhatVersion2CannotWrite) {
  const CliResult usage = Run({"build", version2_, folder_ / "out", "--sff-version", "3"});
  EXPECT_EQ(usage.code, kUsage);
  EXPECT_NE(usage.err.find("--sff-version takes 1 or 2, not 3"), std::string::npos) << usage.err;
  EXPECT_EQ(Run({"make-text", version2_, folder_ / "out", "--sff-version", "2"}).code, kUsage);
  // Into the archive's own folder: refused unless --replace is given.
  std::vector<std::uint8_t> before, after;
  ASSERT_FALSE(platform::ReadWholeFile(version2_, before, 1 << 20));
  const CliResult refused = Run({"build", version2_, folder_.Path()});
  EXPECT_EQ(refused.code, kWriteFailed);
  EXPECT_NE(refused.err.find("--replace lets it"), std::string::npos) << refused.err;
  ASSERT_FALSE(platform::ReadWholeFile(version2_, after, 1 << 20));
  EXPECT_EQ(after, before);
  const CliResult replaced = Run({"build", version2_, folder_.Path(), "--replace"});
  EXPECT_EQ(replaced.code, kOk) << replaced.err;
}

}  // namespace
}  // namespace tessaly::cli
