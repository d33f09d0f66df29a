// A whole build on this platform: an SFF file loaded, its sprites exported, the parameter file
// and the batch written, the batch run by the stand-in interpreter and archive maker, and the new
// SFF file loaded again. The new file must list the same sprites and give back every image.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <variant>

#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "build/build_batch.h"
#include "build/parameter_file.h"
#include "build/run_and_wait.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "support/file_size_limit.h"
#include "support/pcx_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly {
namespace {

std::map<std::string, std::vector<std::uint8_t>> FilesIn(const std::string& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".pcx") continue;
    EXPECT_FALSE(platform::ReadWholeFile(entry.path().string(), files[entry.path().filename()]));
  }
  return files;
}

void Load(const std::string& path, SffArchive& archive, SpriteList& rows,
          const std::string& name = "hero.sff") {
  mdlMain::LoadResult loaded = mdlMain::LoadSff(path, name, archive, rows, [] {
    ADD_FAILURE() << "asked about the palette mode";
    return true;
  });
  ASSERT_EQ(loaded.outcome, mdlMain::LoadOutcome::Loaded) << loaded.reason;
}

// Build SFF without its window: the sprites exported into work (ending with the separator),
// the parameter file and the batch checked and written, the batch run by the interpreter and
// the archive maker, with no terminal. Returns the log.
std::string BuildInto(const std::string& work, const SffArchive& archive, const SpriteList& rows,
                      const std::string& sffName, const platform::CodePage& page) {
  mdlMain::BuildFileNames names = mdlMain::BuildSffFileNames(work, archive.SffBaseName, page);
  auto files =
      mdlMain::PrepareBuildFiles(names, rows, sffName, testing::BuiltProgramFolder(), page);
  if (auto* refused = std::get_if<platform::FileFailure>(&files)) {
    ADD_FAILURE() << refused->reason;
    return {};
  }
  EXPECT_TRUE(mdlMain::SaveAllPcx(archive, rows, work, [] {}).empty());
  EXPECT_FALSE(mdlMain::WriteBuildFiles(names, std::get<mdlMain::BuildFiles>(files)));
  testing::TempFolder no_programs;
  testing::ScopedPath path(no_programs.Path());  // no terminal: the pause returns at once
  EXPECT_TRUE(mdlGlobal::RunAndWait(names.batchName, names.folder, 1,
                                    testing::BuiltProgram("tessaly-cmd"), [] {}));
  return platform::FromCodePage(testing::ReadText(work + "CreateLog.txt"), page);
}

// Three sprites: two sharing the palette, one with its own.
testing::SffDescription SmallArchive() {
  testing::SffDescription sff;
  sff.sprites = {
      testing::ImageSprite(0, 0, testing::MixedImage(6, 3, 2, 0), 0),
      testing::ImageSprite(0, 1, testing::MixedImage(7, 2, 3, 0), 1),
      testing::ImageSprite(9000, 0, testing::MixedImage(5, 4, 1, 10), 0),
  };
  return sff;
}

TEST(BuildRoundTrip, TheRebuiltArchiveListsTheSameSpritesAndImages) {
  testing::TempFolder source;
  testing::TempFolder work;
  testing::TempFolder again;

  // Portraits with their own palettes, shared-palette sprites (the first of them carrying the
  // palette), a sprite with its own palette, and one linked to a shared-palette sprite.
  testing::SffDescription sff;
  sff.sprites = {
      testing::ImageSprite(9000, 0, testing::MixedImage(5, 4, 1, 10), 0),
      testing::ImageSprite(0, 0, testing::MixedImage(6, 3, 2, 0), 0),
      testing::ImageSprite(0, 1, testing::MixedImage(7, 2, 3, 0), 1),
      testing::ImageSprite(5, 0, testing::MixedImage(4, 4, 4, 0), 1),
      testing::ImageSprite(10, 0, testing::MixedImage(3, 5, 5, 20), 0),
      testing::LinkedSprite(20, 0, 3),
      testing::ImageSprite(9000, 1, testing::MixedImage(8, 2, 6, 30), 0),
  };
  sff.sprites[3].axis_x = -7;
  sff.sprites[3].axis_y = 12;
  sff.sprites[5].axis_x = 40;
  testing::WriteSff(source / "hero.sff", sff);

  SffArchive archive;
  SpriteList rows;
  Load(source / "hero.sff", archive, rows);
  std::string log = BuildInto(work.Path(), archive, rows, "hero.sff", platform::CodePage::Utf8());
  ASSERT_NE(log.find("hero.sff written: 7 sprites"), std::string::npos) << log;
  std::map<std::string, std::vector<std::uint8_t>> first = FilesIn(work.Path());
  ASSERT_EQ(first.size(), 6u);  // the linked sprite shares its target's file

  SffArchive rebuilt;
  SpriteList rebuilt_rows;
  Load(work / "hero.sff", rebuilt, rebuilt_rows);
  ASSERT_EQ(rebuilt_rows.RowCount(), rows.RowCount());
  for (int i = 0; i < rows.RowCount(); ++i) {
    for (Column column : {Column::GroupNo, Column::ItemNo, Column::AxisX, Column::AxisY,
                          Column::PalType, Column::PcxName}) {
      EXPECT_EQ(rebuilt_rows.Text(i, column), rows.Text(i, column))
          << "row " << i << ", column " << static_cast<int>(column);
    }
  }
  ASSERT_TRUE(mdlMain::SaveAllPcx(rebuilt, rebuilt_rows, again.Path(), [] {}).empty());
  std::map<std::string, std::vector<std::uint8_t>> second = FilesIn(again.Path());
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [name, bytes] : first) {
    EXPECT_TRUE(second[name] == bytes) << name;
  }
}

// Tessaly's writers killed in the middle of a write (files may grow to 10 bytes): the old file
// stays as it was, and no temporary file is left. The archive maker and the log have tests of
// their own, as they are written by the companions.
TEST(BuildRoundTrip, EveryWriterKilledHalfWayLeavesTheOldFile) {
  testing::TempFolder source;
  testing::WriteSff(source / "hero.sff", SmallArchive());
  SffArchive archive;
  SpriteList rows;
  Load(source / "hero.sff", archive, rows);
  const platform::CodePage page = platform::CodePage::Utf8();
  struct Case {
    const char* name;
    std::function<bool(const std::string& folder)> write;  // true: written
  };
  const Case cases[] = {
      {"hero_09000_00000.pcx",
       [&](const std::string& folder) {
         return mdlMain::SaveAllPcx(archive, rows, folder, [] {}).empty();
       }},
      {"hero_SFF.txt",
       [&](const std::string& folder) {
         return !mdlMain::WriteParameterFile(folder + "hero_SFF.txt", rows, "hero.sff", page);
       }},
      {"hero_SFFBuild.bat",
       [&](const std::string& folder) {
         return !mdlMain::WriteBuildBatch(folder + "hero_SFFBuild.bat", "hero_SFF.txt", true, "/t",
                                          page);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    ASSERT_FALSE(platform::WriteWholeFile(folder / c.name, std::string_view("old")));
    int status = testing::RunWithFileSizeLimit(10, true, [&] { return c.write(folder.Path()); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(testing::ReadText(folder / c.name), "old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(entry.path().filename());
    }
    EXPECT_EQ(names, std::vector<std::string>{c.name});
  }
}

// A variable of the environment, set for the lifetime of the value (nullptr: unset).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The Japanese locales of the build test, made with localedef from the sources of Debian's
// locales package into a folder of their own (LOCPATH), so that the machine is left as it was.
const std::string& GeneratedLocales() {
  static testing::TempFolder folder;
  static const bool made = [] {
    const std::string localedef = platform::FindOnPath("localedef").value_or("/usr/bin/localedef");
    bool ok = true;
    for (const auto& [charmap, name] :
         {std::pair{"EUC-JP", "ja_JP.EUC-JP"}, std::pair{"SHIFT_JIS", "ja_JP.SJIS"}}) {
      ok = testing::RunTool(
               {localedef, "--no-warnings=ascii", "-i", "ja_JP", "-f", charmap, folder / name},
               folder.Path()) == 0 &&
           ok;
    }
    return ok;
  }();
  EXPECT_TRUE(made) << "localedef could not make the Japanese locales (package locales)";
  return folder.Path();
}

// The whole build with a Japanese SFF name in a Japanese work folder, under the user's locale:
// Tessaly creates the files under their UTF-8 names and writes the names into the parameter
// file and the batch in the locale's code page; the companions read them back and must open the
// same files.
TEST(BuildRoundTrip, AJapaneseNameBuildsInEveryLocale) {
  struct Case {
    const char* locale;
    bool generated;
    const char* page;  // the code page Tessaly takes from that locale
  };
  const Case cases[] = {
      {"C.UTF-8", false, "UTF-8"},
      {"ja_JP.EUC-JP", true, "EUC-JP"},
      {"ja_JP.SJIS", true, "CP932"},
  };
  const std::string kName = "\xE5\x8B\x87\xE8\x80\x85";  // 勇者
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedVariable locale("LC_ALL", c.locale);
    ScopedVariable locales("LOCPATH", c.generated ? GeneratedLocales().c_str() : nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    const platform::CodePage page = platform::CodePage::System();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(page.Name(), c.page);

    testing::TempFolder source;
    testing::TempFolder top;
    const std::string work = top / ("\xE4\xBD\x9C\xE6\xA5\xAD/");  // 作業
    std::filesystem::create_directory(work);
    testing::WriteSff(source / (kName + ".sff"), SmallArchive());
    SffArchive archive;
    SpriteList rows;
    Load(source / (kName + ".sff"), archive, rows, kName + ".sff");
    std::string log = BuildInto(work, archive, rows, kName + ".sff", page);
    EXPECT_NE(log.find(kName + ".sff written: 3 sprites"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(work + kName + "_09000_00000.pcx"));

    SffArchive rebuilt;
    SpriteList rebuilt_rows;
    Load(work + kName + ".sff", rebuilt, rebuilt_rows, kName + ".sff");
    EXPECT_EQ(rebuilt_rows.RowCount(), 3);
  }
}

TEST(BuildRoundTrip, LinksInTheWorkFolderAreReplacedNeverWrittenThrough) {
  testing::TempFolder source;
  testing::TempFolder work;
  testing::TempFolder outside;
  testing::WriteSff(source / "hero.sff", SmallArchive());
  SffArchive archive;
  SpriteList rows;
  Load(source / "hero.sff", archive, rows);
  // Every file that the build writes: a PCX export, both build files, the log and the archive.
  const char* written[] = {"hero_09000_00000.pcx", "hero_SFF.txt", "hero_SFFBuild.bat",
                           "CreateLog.txt", "hero.sff"};
  for (const char* name : written) {
    ASSERT_FALSE(platform::WriteWholeFile(outside / name, std::string_view("outside")));
    std::filesystem::create_symlink(outside / name, work / name);
  }
  std::string log = BuildInto(work.Path(), archive, rows, "hero.sff", platform::CodePage::Utf8());
  EXPECT_NE(log.find("hero.sff written: 3 sprites"), std::string::npos) << log;
  for (const char* name : written) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testing::ReadText(outside / name), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(work / name));
    EXPECT_NE(testing::ReadText(work / name), "outside");
  }
}

}  // namespace
}  // namespace tessaly
