// tessaly-cli as scripts use it: the JSON of every command, one array with a record for each file
// operand in order, its exit code, the reading commands that never ask, the palette files that
// check names, the counts of what was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
#include "support/cli_run.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::cli {
namespace {

using nlohmann::json;
using testing::ImageSprite;
using testing::LinkedSprite;
using testing::MixedImage;
using testing::SffDescription;

// A portrait, two shared-palette sprites and a link: 4 PCX files for 4 sprites.
SffDescription Small(int paletteMode = 1) {
  SffDescription sff;
  sff.sprites = {ImageSprite(9000, 0, MixedImage(4, 4, 3, 1), 0),
                 ImageSprite(0, 0, MixedImage(6, 5, 1), 0),
                 ImageSprite(0, 1, MixedImage(7, 3, 2), 1), LinkedSprite(0, 2, 2)};
  sff.palette_mode = paletteMode;
  return sff;
}

using testing::CliResult;

class CliScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.programFolder = testing::BuiltProgramFolder();
    environment_.page = platform::CodePage::Utf8();
    testing::WriteSff(folder_ / "sound.sff", Small());
    testing::WriteSff(folder_ / "mode.sff", Small(0));
    std::vector<std::uint8_t> bytes = testing::BuildSff(Small());
    bytes.resize(600);  // the first subfile's data now runs past the end
    ASSERT_FALSE(platform::WriteWholeFile(folder_ / "damaged.sff", bytes));
  }

  CliResult Run(const std::vector<std::string>& arguments) {
    testing::ScopedDisplay none(std::nullopt);
    return testing::RunCli(arguments, environment_);
  }

  std::string Path(const std::string& name) { return folder_ / name; }

  testing::TempFolder folder_;
  Environment environment_;
};

// Every command x one file, several files, a missing file and a damaged file: one array with a
// record for each operand in order, its result or its error, and the worst code.
TEST_F(CliScriptsTest, EveryCommandGivesOneRecordForEachFileAndTheWorstCode) {
  struct Command {
    std::string name;
    std::string resultKey;  // a field of a record that has a result
  };
  const Command commands[] = {{"check", "version"},
                              {"list", "rows"},
                              {"sprites", "sprites"},
                              {"export", "written"},
                              {"build", "sff"}};
  struct Operands {
    std::vector<std::string> files;
    int code;
    std::vector<int> codes;  // of each record; 0 for a result
  };
  const Operands sets[] = {
      {{"sound.sff"}, kOk, {0}},
      {{"sound.sff", "mode.sff", "sound.sff"}, kOk, {0, 0, 0}},
      {{"sound.sff", "missing.sff"}, kUnreadable, {0, kUnreadable}},
      {{"damaged.sff", "missing.sff", "sound.sff"}, kDamaged, {kDamaged, kUnreadable, 0}},
  };
  for (const Command& command : commands) {
    const bool writes = command.name == "export" || command.name == "build";
    for (const Operands& set : sets) {
      SCOPED_TRACE(command.name + " " + std::to_string(set.files.size()) + " " + set.files.front());
      std::vector<std::string> arguments = {command.name, "--format", "json"};
      for (const std::string& file : set.files) arguments.push_back(Path(file));
      testing::TempFolder out;
      if (writes) arguments.push_back(out.Path());
      const CliResult result = Run(arguments);
      if (writes && set.files.size() > 1) {
        // FILE.sff DIR: more operands are a usage mistake, with no output.
        EXPECT_EQ(result.code, kUsage);
        EXPECT_EQ(result.out, "");
        continue;
      }
      EXPECT_EQ(result.code, set.code) << result.err;
      const json parsed = json::parse(result.out, nullptr, false);
      ASSERT_TRUE(parsed.is_array()) << result.out;
      ASSERT_EQ(parsed.size(), set.files.size()) << result.out;
      for (std::size_t i = 0; i < set.files.size(); ++i) {
        const json& record = parsed[i];
        EXPECT_EQ(record.value("file", ""), Path(set.files[i]));
        if (set.codes[i] == 0) {
          EXPECT_TRUE(record.contains(command.resultKey)) << record;
          EXPECT_FALSE(record.contains("error")) << record;
        } else {
          ASSERT_TRUE(record.contains("error")) << record;
          EXPECT_EQ(record["error"].value("code", 0), set.codes[i]);
          const std::string message = record["error"].value("message", "");
          EXPECT_NE(message.find(set.files[i]), std::string::npos) << message;
          // The same reason is said on the error output.
          EXPECT_NE(result.err.find("tessaly-cli: " + message + "\n"), std::string::npos)
              << result.err;
        }
      }
    }
  }
}

// What export and build wrote, per kind, as text and as JSON; a link's file is its target's.
TEST_F(CliScriptsTest, ExportAndBuildCountWhatTheyWrote) {
  testing::TempFolder out;
  const CliResult text = Run({"export", Path("sound.sff"), out.Path(), "--png", "--pcx"});
  EXPECT_EQ(text.code, kOk) << text.err;
  EXPECT_EQ(text.out, "3 PCX files, 3 PNG files written into " + out.Path() + "\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()),
                          std::filesystem::directory_iterator()),
            6);
  testing::TempFolder pngs;
  const CliResult png = Run({"export", Path("sound.sff"), pngs.Path(), "--png"});
  EXPECT_EQ(png.out, "3 PNG files written into " + pngs.Path() + "\n");

  const json exported =
      json::parse(Run({"export", Path("sound.sff"), out.Path(), "--format=json"}).out)[0];
  EXPECT_EQ(exported["pcx_files"], 3);
  EXPECT_EQ(exported["png_files"], 0);
  EXPECT_EQ(exported["written"], json({out / "sound_09000_00000.pcx", out / "sound_00000_00000.pcx",
                                       out / "sound_00000_00001.pcx"}));
  EXPECT_EQ(exported["not_exported"], json::array());
  EXPECT_EQ(exported["failed"], json::array());

  testing::TempFolder work;
  const json built =
      json::parse(Run({"build", Path("sound.sff"), work.Path(), "--format", "json"}).out)[0];
  EXPECT_EQ(built["pcx_files"], 3);
  EXPECT_EQ(built["parameter_file"], work / "sound_SFF.txt");
  EXPECT_EQ(built["batch_file"], work / "sound_SFFBuild.bat");
  EXPECT_EQ(built["sff"], work / "sound.sff");
  EXPECT_EQ(built["images"], 4);
  EXPECT_EQ(Run({"build", Path("sound.sff"), work.Path()}).out,
            "3 PCX files, sound_SFF.txt and sound_SFFBuild.bat written into " + work.Path() + "\n" +
                work / "sound.sff" + ": 4 images\n");
}

// check, list and sprites only read: a file that is not in shared-palette mode needs no --yes and
// gets no question, only a warning that states it, which --quiet leaves out.
TEST_F(CliScriptsTest, ReadingNeverAsks) {
  for (const char* command : {"check", "list", "sprites"}) {
    SCOPED_TRACE(command);
    const CliResult result = Run({command, Path("mode.sff")});
    EXPECT_EQ(result.code, kOk);
    EXPECT_NE(result.out, "");
    EXPECT_EQ(result.err, "tessaly-cli: " + Path("mode.sff") + ": not in shared-palette mode\n");
    const CliResult quiet = Run({command, "-q", Path("mode.sff")});
    EXPECT_EQ(quiet.code, kOk);
    EXPECT_EQ(quiet.out + quiet.err, "");
  }
}

// Each palette file once, with every role it plays, in the text and in the JSON; the JSON holds
// the palette source and the notes the text shows.
TEST_F(CliScriptsTest, CheckNamesEachPaletteFileOnceWithItsRoles) {
  testing::TempFolder character;
  testing::WriteSff(character / "hero.sff", testing::HeroArchive());
  ASSERT_FALSE(platform::WriteWholeFile(character / "hero.act",
                                        testing::PaletteFileBytes(testing::CharacterPalette(1))));
  ASSERT_FALSE(platform::WriteWholeFile(
      character / "hero.def",
      std::string_view("[Files]\nsprite = hero.sff\npal1 = hero.act\npal2 = gone.act\n")));
  ASSERT_FALSE(platform::WriteWholeFile(character / "broken.def", std::vector<std::uint8_t>(4)));
  const CliResult text = Run({"check", character / "hero.sff"});
  EXPECT_EQ(text.code, kOk) << text.err;
  EXPECT_NE(text.out.find("shared palette: pal1 of hero.def: hero.act\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("palette file: pal1, NAME.act: hero.act\n"
                          "palette file: pal2: gone.act (cannot be read: "),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("note: broken.def"), std::string::npos) << text.out;

  const json record = json::parse(Run({"check", character / "hero.sff", "--format=json"}).out)[0];
  EXPECT_EQ(record["shared_palette"], true);
  EXPECT_EQ(record["shared_palette_from"], "pal1 of hero.def: hero.act");
  ASSERT_EQ(record["palette_files"].size(), 2u) << record;
  EXPECT_EQ(record["palette_files"][0]["name"], "hero.act");
  EXPECT_EQ(record["palette_files"][0]["roles"], json({"pal1", "NAME.act"}));
  EXPECT_EQ(record["palette_files"][0]["unreadable"], nullptr);
  EXPECT_EQ(record["palette_files"][1]["roles"], json({"pal2"}));
  EXPECT_TRUE(record["palette_files"][1]["unreadable"].is_string());
  ASSERT_EQ(record["notes"].size(), 1u);
  EXPECT_EQ(record["notes"][0].get<std::string>().rfind("broken.def", 0), 0u) << record;
}

}  // namespace
}  // namespace tessaly::cli
