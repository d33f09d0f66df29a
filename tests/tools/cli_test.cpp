// tessaly-cli: every command on sound, damaged and palette-mode files and into folders that take
// no files, with the exit codes scripts rely on; the list's texts, the header facts, the PNG
// files and the progress line.
#include "cli/cli.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "archive/sff_loader.h"
#include "mainwin/program_version.h"
#include "platform/file_io.h"
#include "support/pcx_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::cli {
namespace {

using testing::ImageSprite;
using testing::LinkedSprite;
using testing::MixedImage;
using testing::SffDescription;

// Portraits, the palette carried by the second subfile, a shared-palette sprite of odd width and
// a linked one.
SffDescription Hero() {
  SffDescription sff;
  sff.sprites = {ImageSprite(9000, 0, MixedImage(4, 4, 3, 1), 0),
                 ImageSprite(0, 0, MixedImage(6, 5, 1), 0),  // carries the shared palette
                 ImageSprite(0, 1, MixedImage(7, 3, 2), 1),
                 ImageSprite(200, 3, MixedImage(3, 3, 5, 3), 0), LinkedSprite(0, 2, 2)};
  sff.sprites[2].axis_x = -2;
  return sff;
}

struct Result {
  int code;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.programFolder = testing::BuiltProgramFolder();
    environment_.page = platform::CodePage::Utf8();
    sound_ = folder_ / "hero.sff";
    testing::WriteSff(sound_, Hero());
    std::vector<std::uint8_t> bytes = testing::BuildSff(Hero());
    bytes.resize(700);  // the first subfile's data now runs past the end
    damaged_ = folder_ / "damaged.sff";
    ASSERT_FALSE(platform::WriteWholeFile(damaged_, bytes));
    SffDescription mode = Hero();
    mode.palette_mode = 0;
    mode_ = folder_ / "mode.sff";
    testing::WriteSff(mode_, mode);
    // Not archives at all, neither in shared-palette mode.
    ASSERT_FALSE(platform::WriteWholeFile(folder_ / "zeros.sff", std::vector<std::uint8_t>(4096)));
    std::vector<std::uint8_t> noise(4096);
    std::minstd_rand random(22);
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
    noise[32] = 7;
    ASSERT_FALSE(platform::WriteWholeFile(folder_ / "random.sff", noise));
  }

  Result Run(const std::vector<std::string>& arguments) {
    testing::ScopedDisplay none(std::nullopt);
    std::ostringstream out;
    std::ostringstream err;
    int code = cli::Run(arguments, environment_, out, err);
    return {code, out.str(), err.str()};
  }

  testing::TempFolder folder_;
  Environment environment_;
  std::string sound_;
  std::string damaged_;
  std::string mode_;
};

TEST_F(CliTest, EveryCommandEndsWithItsExitCode) {
  const std::string question = "このSFFファイルは共有パレットモードではありません。";
  struct Case {
    std::vector<std::string> arguments;  // "OUT" is a fresh folder, "NOWHERE" a missing one
    int code;
    std::string said;  // found in the standard output, or the error output when code is not 0
  };
  const Case cases[] = {
      {{"check", "SOUND"}, kOk, "images: 5"},
      {{"list", "SOUND"}, kOk, "hero_00000_00001.pcx"},
      {{"list", "SOUND", "--format", "json"}, kOk, "\"PCX Name\": \"hero_00000_00001.pcx\""},
      {{"export", "SOUND", "OUT"}, kOk, "5 sprites exported"},
      {{"export", "SOUND", "OUT", "--png", "--quiet"}, kOk, ""},
      {{"make-text", "SOUND", "OUT"}, kOk, "hero_SFFBuild.bat"},
      {{"build", "SOUND", "OUT"}, kOk, "hero.sff: 5 images"},
      {{"check", "DAMAGED"}, kDamaged, "past the end of the file"},
      {{"list", "DAMAGED"}, kDamaged, "damaged.sff"},
      {{"export", "DAMAGED", "OUT"}, kDamaged, "damaged.sff"},
      {{"make-text", "DAMAGED", "OUT"}, kDamaged, "damaged.sff"},
      {{"build", "DAMAGED", "OUT"}, kDamaged, "damaged.sff"},
      {{"check", "ZEROS"}, kDamaged, "zeros.sff: version 0.00 is not supported"},
      {{"export", "RANDOM", "OUT"}, kDamaged, "random.sff: "},
      {{"check", "NOWHERE/x.sff"}, kUnreadable, "cannot be read"},
      {{"list", "OUT"}, kUnreadable, "not a regular file"},
      {{"check", "MODE"}, kOk, "palette mode: 0 (not shared)"},
      {{"sprites", "MODE"}, kOk, "\"palette\": \"own\""},
      {{"list", "MODE"}, kDeclined, "--yes"},
      {{"export", "MODE", "OUT"}, kDeclined, question},
      {{"make-text", "MODE", "OUT"}, kDeclined, question},
      {{"build", "MODE", "OUT"}, kDeclined, question},
      {{"list", "MODE", "--yes"}, kOk, "mode_00000_00001.pcx"},
      {{"export", "-y", "MODE", "OUT"}, kOk, "5 sprites exported"},
      {{"export", "SOUND", "NOWHERE"}, kWriteFailed, "hero_09000_00000.pcx"},
      {{"export", "SOUND", "NOWHERE", "--png"}, kWriteFailed, "hero_09000_00000.png"},
      {{"make-text", "SOUND", "NOWHERE"}, kWriteFailed, "hero_SFF.txt"},
      {{"build", "SOUND", "NOWHERE"}, kWriteFailed, "hero_09000_00000.pcx"},
      {{}, kUsage, "no command"},
      {{"check"}, kUsage, "check takes FILE.sff..."},
      {{"sprites", "SOUND", "SOUND"}, kUsage, "sprites takes FILE.sff"},
      {{"export", "SOUND"}, kUsage, "export takes FILE.sff DIR"},
      {{"list", "SOUND", "--format", "xml"},
       kUsage,
       "list --format takes tsv or json, not \"xml\""},
      {{"check", "SOUND", "--format=tsv"}, kUsage, "check --format takes text or json"},
      {{"list", "SOUND", "--format"}, kUsage, "--format needs a value"},
      {{"list", "SOUND", "--quiet=1"}, kUsage, "--quiet takes no value"},
      {{"check", "SOUND", "--png"}, kUsage, "--png is not an option of check"},
      {{"export", "SOUND", "OUT", "--format=tsv"}, kUsage, "--format is not an option of export"},
      {{"frobnicate", "SOUND"}, kUsage, "unknown command frobnicate"},
      {{"check", "SOUND", "--bogus"}, kUsage, "unknown option --bogus"},
      {{"--help"}, kOk, "Exit codes"},
      {{"check", "--help"}, kOk, "usage: tessaly-cli check FILE.sff... [OPTIONS]"},
      {{"--help", "export", "SOUND"}, kOk, "  --png "},
      {{"--version"}, kOk, "tessaly-cli " + mdlGlobal::VersionText() + "\n"},
  };
  for (const Case& c : cases) {
    testing::TempFolder out;
    std::vector<std::string> arguments;
    std::string shown;
    for (const std::string& a : c.arguments) {
      std::string given = a == "SOUND"               ? sound_
                          : a == "DAMAGED"           ? damaged_
                          : a == "MODE"              ? mode_
                          : a == "ZEROS"             ? folder_ / "zeros.sff"
                          : a == "RANDOM"            ? folder_ / "random.sff"
                          : a == "OUT"               ? out.Path()
                          : a.starts_with("NOWHERE") ? folder_ / "nowhere/" + a.substr(7)
                                                     : a;
      arguments.push_back(given);
      shown += " " + a;
    }
    Result result = Run(arguments);
    EXPECT_EQ(result.code, c.code) << shown << "\n" << result.err;
    const std::string& said = c.code == kOk ? result.out : result.err;
    EXPECT_NE(said.find(c.said), std::string::npos) << shown << ":\n" << said;
    if (c.code == kOk) {
      EXPECT_EQ(result.err, "") << shown;
    }
    // A usage error is one line that points to the help, not the help itself.
    if (c.code == kUsage) {
      EXPECT_TRUE(result.err.starts_with("tessaly-cli: ") &&
                  result.err.ends_with("; see tessaly-cli --help\n") &&
                  std::count(result.err.begin(), result.err.end(), '\n') == 1)
          << shown << ":\n"
          << result.err;
    }
  }
}

TEST_F(CliTest, ABuildThatCannotBeMadeSaysWhy) {
  testing::TempFolder out;
  testing::TempFolder tools;
  environment_.programFolder = tools.Path() + "x";  // nothing there
  Result missing = Run({"build", sound_, out.Path()});
  EXPECT_EQ(missing.code, kNoSffMade);
  EXPECT_NE(missing.err.find(tools.Path() + "x/tessaly-cmd"), std::string::npos) << missing.err;
  EXPECT_TRUE(std::filesystem::is_empty(out.Path()));

  std::filesystem::create_symlink(testing::BuiltProgram("tessaly-cmd"), tools / "tessaly-cmd");
  testing::WriteScript(tools / "sprmaker.exe",
                       "echo 'error: no luck'\necho 'no SFF file written'\n");
  environment_.programFolder = tools.Path().substr(0, tools.Path().size() - 1);
  Result failed = Run({"build", sound_, out.Path(), "--quiet"});
  EXPECT_EQ(failed.code, kNoSffMade);
  EXPECT_NE(failed.err.find("CreateLog.txt:\n  error: no luck\n  no SFF file written\n"),
            std::string::npos)
      << failed.err;
}

TEST_F(CliTest, CheckPrintsTheHeaderFacts) {
  SffDescription early = Hero();
  early.chain_end = 2;
  testing::WriteSff(folder_ / "early.sff", early);
  struct Case {
    std::string path;
    std::string facts;
  };
  const Case cases[] = {
      {sound_,
       "images: 5\npalette mode: 1 (shared)\npalette owner: subfile 1\nlinked: 1\n"
       "chain end: subfile 4 at offset 0x" +
           [&] {
             char hex[16];
             std::snprintf(hex, sizeof hex, "%X", testing::SubfileOffset(Hero(), 4));
             return std::string(hex);
           }() +
           ", 5 of 5 subfiles reached\n"},
      // The linked subfile lies beyond the chain's end.
      {folder_ / "early.sff", "linked: 0\nchain end: subfile 2 at offset 0x" +
                                  [&] {
                                    char hex[16];
                                    std::snprintf(hex, sizeof hex, "%X",
                                                  testing::SubfileOffset(early, 2));
                                    return std::string(hex);
                                  }() +
                                  ", 3 of 5 subfiles reached\n"},
  };
  for (const Case& c : cases) {
    Result result = Run({"check", c.path});
    EXPECT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(result.out.rfind("file: " + c.path + "\n", 0), 0u) << result.out;
    EXPECT_TRUE(result.out.ends_with(c.facts)) << result.out;
  }
}

TEST_F(CliTest, ListPrintsTheTextsOfTheRowsInListOrder) {
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(mdlMain::LoadSff(sound_, "hero.sff", archive, rows, [] { return true; }).outcome,
            mdlMain::LoadOutcome::Loaded);
  std::string tsv =
      "SortNo\tGroupNo\tItemNo\tPalType\tSortKey\tP.Pos\tPCX Name\taxisX\taxisY\tPcxPath\n";
  for (int r = 0; r < rows.RowCount(); ++r) {
    for (int c = 0; c < kColumnCount; ++c) {
      tsv += (c == 0 ? "" : "\t") + rows.Text(r, static_cast<Column>(c));
    }
    tsv += "\n";
  }
  EXPECT_EQ(Run({"list", sound_}).out, tsv);

  // A name with a quote, a backslash and a tab stays one value in either form.
  SffDescription one;
  one.sprites = {ImageSprite(3, 4, MixedImage(2, 2, 1), 0)};
  one.sprites[0].axis_x = -1;
  const std::string odd = folder_ / "a\"b\\c\td.sff";
  testing::WriteSff(odd, one);
  EXPECT_EQ(Run({"list", odd, "--format=json"}).out,
            "[\n  {\"SortNo\": \"01\", \"GroupNo\": \"3\", \"ItemNo\": \"4\", \"PalType\": \"1\", "
            "\"SortKey\": \"00000300004\", \"P.Pos\": \"0\", "
            "\"PCX Name\": \"a\\\"b\\\\c\\u0009d_00003_00004.pcx\", \"axisX\": \"-1\", "
            "\"axisY\": \"0\", \"PcxPath\": \"\"}\n]\n");
  EXPECT_NE(Run({"list", odd}).out.find("\ta\"b\\\\c\\td_00003_00004.pcx\t"), std::string::npos);
}

TEST_F(CliTest, CheckAndListTakeSeveralFilesAndEndWithTheWorstCode) {
  const std::string sound = Run({"check", sound_}).out;
  const std::string mode = Run({"check", mode_}).out;
  Result three = Run({"check", sound_, damaged_, mode_});
  EXPECT_EQ(three.code, kDamaged);
  EXPECT_EQ(three.out, sound + "\n" + mode);
  EXPECT_NE(three.err.find("damaged.sff"), std::string::npos) << three.err;

  // The declined file is the worst, though the missing one comes first.
  Result list = Run({"list", folder_ / "missing.sff", sound_, mode_});
  EXPECT_EQ(list.code, kDeclined);
  EXPECT_EQ(list.out, "file: " + sound_ + "\n" + Run({"list", sound_}).out);
  EXPECT_NE(list.err.find("cannot be read"), std::string::npos) << list.err;

  Result json = Run({"check", sound_, mode_, "--format", "json"});
  EXPECT_EQ(json.code, kOk);
  auto alone = [&](const std::string& path) {
    std::string object = Run({"check", path, "--format=json"}).out;
    object.pop_back();  // its line end
    return object;
  };
  EXPECT_EQ(json.out, "[\n  " + alone(sound_) + ",\n  " + alone(mode_) + "\n]\n");
  Result rows = Run({"list", sound_, mode_, "--yes", "--format", "json"});
  EXPECT_EQ(rows.code, kOk);
  EXPECT_EQ(rows.out.rfind("[\n  {\"file\": \"" + sound_ + "\", \"rows\": [\n    {\"SortNo\": ", 0),
            0u)
      << rows.out;
  EXPECT_TRUE(rows.out.ends_with("\"PcxPath\": \"\"}\n  ]}\n]\n")) << rows.out;
  EXPECT_EQ(Run({"check", sound_, mode_, "--quiet"}).out, "");
}

TEST_F(CliTest, CheckGivesTheHeaderFactsTypedInJson) {
  SffDescription early = Hero();
  early.chain_end = 2;
  testing::WriteSff(folder_ / "early.sff", early);
  EXPECT_EQ(Run({"check", folder_ / "early.sff", "--format", "json"}).out,
            "{\"file\": \"" + folder_ / "early.sff" +
                "\", \"version\": \"1.01\", \"images\": 5, \"palette_mode\": 1, "
                "\"shared_palette\": true, "
                "\"palette_owner\": 1, \"linked\": 0, \"chain_end_subfile\": 2, "
                "\"chain_end_offset\": " +
                std::to_string(testing::SubfileOffset(early, 2)) + ", \"subfiles_reached\": 3}\n");
  EXPECT_NE(Run({"check", mode_, "--format", "json"})
                .out.find("\"palette_mode\": 0, \"shared_palette\": false"),
            std::string::npos);
}

TEST_F(CliTest, SpritesGivesTypedRecordsInTheFilesOrder) {
  // The chain ends at subfile 6: the last subfile is never reached.
  SffDescription sff = Hero();
  sff.sprites.push_back(LinkedSprite(7, 8, 0));
  sff.sprites.push_back(ImageSprite(1, 1, MixedImage(2, 2, 1), 1));
  sff.sprites.push_back(ImageSprite(1, 2, MixedImage(2, 2, 1), 1));
  sff.chain_end = 6;
  const std::string path = folder_ / "typed.sff";
  testing::WriteSff(path, sff);
  auto offset = [&](int i) { return std::to_string(testing::SubfileOffset(sff, i) + 32); };
  auto length = [&](int i) {
    return std::to_string(sff.sprites[static_cast<std::size_t>(i)].data.size());
  };
  const std::string json = Run({"sprites", path}).out;
  const std::string expected =
      "[\n"
      "  {\"index\": 0, \"group\": 9000, \"item\": 0, \"axis_x\": 0, \"axis_y\": 0, \"width\": 4, "
      "\"height\": 4, \"linked_to\": null, \"palette\": \"own\", \"palette_index\": null, "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(0) + ", \"data_length\": " + length(0) +
      "},\n"
      // The palette's owner is drawn with the shared palette it carries.
      "  {\"index\": 1, \"group\": 0, \"item\": 0, \"axis_x\": 0, \"axis_y\": 0, \"width\": 6, "
      "\"height\": 5, \"linked_to\": null, \"palette\": \"shared\", \"palette_index\": null, "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(1) + ", \"data_length\": " + length(1) +
      "},\n"
      "  {\"index\": 2, \"group\": 0, \"item\": 1, \"axis_x\": -2, \"axis_y\": 0, \"width\": 7, "
      "\"height\": 3, \"linked_to\": null, \"palette\": \"shared\", \"palette_index\": null, "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(2) + ", \"data_length\": " + length(2) +
      "},\n"
      "  {\"index\": 3, \"group\": 200, \"item\": 3, \"axis_x\": 0, \"axis_y\": 0, \"width\": 3, "
      "\"height\": 3, \"linked_to\": null, \"palette\": \"own\", \"palette_index\": null, "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(3) + ", \"data_length\": " + length(3) +
      "},\n"
      // A link shows its target's size and stores nothing.
      "  {\"index\": 4, \"group\": 0, \"item\": 2, \"axis_x\": 0, \"axis_y\": 0, \"width\": 7, "
      "\"height\": 3, \"linked_to\": 2, \"palette\": \"shared\", \"palette_index\": null, "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(4) +
      ", \"data_length\": 0},\n"
      // Linked index 0 with no data of its own is a link to subfile 0.
      "  {\"index\": 5, \"group\": 7, \"item\": 8, \"axis_x\": 0, \"axis_y\": 0, \"width\": 4, "
      "\"height\": 4, \"linked_to\": 0, \"palette\": \"shared\", \"palette_index\": null, "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(5) +
      ", \"data_length\": 0},\n"
      "  {\"index\": 6, \"group\": 1, \"item\": 1, \"axis_x\": 0, \"axis_y\": 0, \"width\": 2, "
      "\"height\": 2, \"linked_to\": null, \"palette\": \"shared\", \"palette_index\": null, "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(6) + ", \"data_length\": " + length(6) +
      "},\n"
      "  {\"index\": 7, \"group\": null, \"item\": null, \"axis_x\": null, \"axis_y\": null, "
      "\"width\": null, \"height\": null, \"linked_to\": null, \"palette\": null, "
      "\"palette_index\": null, \"format\": null, \"data_offset\": null, \"data_length\": null}\n"
      "]\n";
  EXPECT_EQ(json, expected);

  const std::string tsv = Run({"sprites", path, "--format", "tsv"}).out;
  EXPECT_EQ(tsv.substr(0, tsv.find('\n', tsv.find('\n') + 1) + 1),
            "index\tgroup\titem\taxis_x\taxis_y\twidth\theight\tlinked_to\tpalette\tpalette_index\t"
            "format\t"
            "data_offset\tdata_length\n"
            "0\t9000\t0\t0\t0\t4\t4\t\town\t\tpcx\t" +
                offset(0) + "\t" + length(0) + "\n");
  EXPECT_TRUE(tsv.ends_with("\n7\t\t\t\t\t\t\t\t\t\t\t\t\n")) << tsv;
}

TEST_F(CliTest, ANameThatIsNotUtf8StaysValidUtf8InJsonAndTsv) {
  SffDescription one;
  one.sprites = {ImageSprite(3, 4, MixedImage(2, 2, 1), 0)};
  const std::string path = folder_ / "bad\xff\xc3name.sff";  // a stray byte and a cut sequence
  testing::WriteSff(path, one);
  const std::string shown = "bad\xEF\xBF\xBD\xEF\xBF\xBDname";
  EXPECT_NE(Run({"list", path, "--format", "json"}).out.find("\"" + shown + "_00003_00004.pcx\""),
            std::string::npos);
  EXPECT_NE(Run({"list", path}).out.find("\t" + shown + "_00003_00004.pcx\t"), std::string::npos);
  EXPECT_NE(Run({"check", path, "--format", "json"}).out.find(folder_ / shown + ".sff\""),
            std::string::npos);
}

// The PNG file as libpng reads it: size, palette and indices.
struct ReadPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> indices;
};

ReadPng Decode(const std::string& path) {
  ReadPng png;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
  if (!file) return png;
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  if (setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    return ReadPng();
  }
  png_init_io(reader, file.get());
  png_read_info(reader, info);
  png.width = png_get_image_width(reader, info);
  png.height = png_get_image_height(reader, info);
  png.bitDepth = png_get_bit_depth(reader, info);
  png.colorType = png_get_color_type(reader, info);
  png_colorp colors = nullptr;
  int count = 0;
  png_get_PLTE(reader, info, &colors, &count);
  for (int i = 0; i < count; ++i) {
    png.palette.insert(png.palette.end(), {colors[i].red, colors[i].green, colors[i].blue});
  }
  png.indices.resize(static_cast<std::size_t>(png.width) * png.height);
  for (png_uint_32 y = 0; y < png.height; ++y) {
    png_read_row(reader, png.indices.data() + static_cast<std::size_t>(y) * png.width, nullptr);
  }
  png_destroy_read_struct(&reader, &info, nullptr);
  return png;
}

TEST_F(CliTest, PngFilesHoldTheSpritesIndicesAndPalettes) {
  testing::TempFolder out;
  ASSERT_EQ(Run({"export", sound_, out.Path(), "--png"}).code, kOk);
  struct Case {
    std::string name;
    testing::PcxImage image;  // its palette is the one the sprite is shown with
  };
  const Case cases[] = {
      {"hero_00000_00001.png", MixedImage(7, 3, 2)},     // odd width, the shared palette (the ramp)
      {"hero_09000_00000.png", MixedImage(4, 4, 3, 1)},  // its own palette
  };
  for (const Case& c : cases) {
    ReadPng png = Decode(out / c.name);
    EXPECT_EQ(png.width, static_cast<png_uint_32>(c.image.width)) << c.name;
    EXPECT_EQ(png.height, static_cast<png_uint_32>(c.image.height)) << c.name;
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.indices, c.image.pixels) << c.name;
    EXPECT_TRUE(std::equal(png.palette.begin(), png.palette.end(), c.image.palette.begin(),
                           c.image.palette.end()))
        << c.name;
  }
}

TEST_F(CliTest, AProgressLineOnATerminalForMoreThanAThousandSprites) {
  for (int rows : {1000, 1001}) {
    // The last sprite lies beyond the chain's end: its row has no file to write.
    SffDescription many;
    for (int i = 0; i < rows; ++i) {
      many.sprites.push_back(ImageSprite(1, i, MixedImage(2, 1, 1), i == 0 ? 0 : 1));
    }
    many.chain_end = rows - 2;
    const std::string path = folder_ / ("many" + std::to_string(rows) + ".sff");
    testing::WriteSff(path, many);
    const std::string first = "\rexport: 100 of " + std::to_string(rows) + " sprites\r";
    const std::string last =
        "\rexport: " + std::to_string(rows - 1) + " of " + std::to_string(rows) + " sprites\n";
    for (const char* command : {"export", "build"}) {
      for (bool terminal : {false, true}) {
        for (bool quiet : {false, true}) {
          testing::TempFolder out;
          environment_.errorIsTerminal = terminal;
          std::vector<std::string> arguments{command, path, out.Path()};
          if (quiet) arguments.push_back("--quiet");
          Result result = Run(arguments);
          const bool shown = rows > 1000 && terminal && !quiet;
          EXPECT_EQ(result.err.starts_with(first), shown) << command << ": " << result.err;
          EXPECT_EQ(result.err.find(last) != std::string::npos, shown) << command;
          if (std::string(command) == "export") {
            EXPECT_EQ(result.err.empty(), !shown) << result.err;
            EXPECT_EQ(result.out.empty(), quiet);
          }
        }
      }
    }
  }
}

TEST(CliProgram, RunsAsACommandOfItsOwn) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", Hero());
  EXPECT_EQ(testing::RunTool({testing::BuiltProgram("tessaly-cli"), "check", "hero.sff"},
                             folder.Path(), {}, folder / "out.txt"),
            kOk);
  EXPECT_NE(testing::ReadText(folder / "out.txt").find("images: 5\n"), std::string::npos);
  EXPECT_EQ(testing::RunTool({testing::BuiltProgram("tessaly-cli"), "check", "missing.sff"},
                             folder.Path(), {}, folder / "out.txt"),
            kUnreadable);
}

}  // namespace
}  // namespace tessaly::cli
