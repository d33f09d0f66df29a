// A whole build on this platform, on archives laid out as users' files are: the SFF file loaded,
// its sprites exported, the parameter file and the batch written, the batch run by the stand-in
// interpreter and archive maker with the environment that Build SFF gives it, and the new SFF
// file loaded and exported again. The new file must begin as the old one, list the same sprites,
// give back every PCX file byte for byte, and show every sprite with the same palette whether
// flag 1 is read as our loader reads it or as "the palette of the subfile before".
#include <gtest/gtest.h>
#include <png.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <variant>

#include "archive/little_endian.h"
#include "archive/palette_file.h"
#include "archive/pcx_export.h"
#include "archive/sff2_reader.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "archive/sprite_rows.h"
#include "build/build_batch.h"
#include "build/build_environment.h"
#include "build/build_sff.h"
#include "build/parameter_file.h"
#include "build/run_and_wait.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "support/character_folder.h"
#ifndef _WIN32
#include "support/file_size_limit.h"
#endif
#include "support/pcx_reference.h"
#include "support/pcx_writer.h"
#include "support/sample_archives.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/user_archive.h"
#include "viewer/viewer_state.h"

namespace tessaly {
namespace {

using Files = std::map<std::string, std::vector<std::uint8_t>>;

Files FilesIn(const std::string& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".pcx") continue;
    EXPECT_FALSE(platform::ReadWholeFile(
        entry.path().string(), files[entry.path().filename().string()], platform::kMiB * 64));
  }
  return files;
}

void Load(const std::string& path, bool expectQuestion, SffArchive& archive, SpriteList& rows,
          const std::string& name = "hero.sff") {
  bool asked = false;
  mdlMain::LoadResult loaded = mdlMain::LoadSff(path, name, archive, rows, [&] {
    asked = true;
    return true;
  });
  ASSERT_EQ(loaded.outcome, mdlMain::LoadOutcome::Loaded) << loaded.reason;
  EXPECT_EQ(asked, expectQuestion);
}

// Build SFF without its window: every name of the build files checked, the sprites exported
// into work (ending with the separator), both files written, the batch run by the interpreter
// and the archive maker with the environment Build SFF gives it, with no terminal. Returns the
// log.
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
  EXPECT_TRUE(mdlGlobal::RunAndWait(
      names.batchName, names.folder, 1, testing::BuiltProgram("tessaly-cmd"), [] {},
      mdlGlobal::kStatusQueryPause, nullptr, mdlMain::BuildEnvironment(archive)));
  return platform::FromCodePage(testing::ReadText(work + "CreateLog.txt"), page);
}

// The palette of each subfile when flag 1 means "the palette of the subfile before": a flag-0
// subfile has the last 768 bytes of its own data, a linked one those of its target.
std::vector<std::optional<Palette>> PalettesOfPreviousSubfile(std::span<const std::uint8_t> sff) {
  struct Subfile {
    std::size_t data;
    std::size_t end;
    std::size_t link;
    std::uint8_t flag;
  };
  std::vector<Subfile> chain;
  std::size_t at = 512;
  for (std::int32_t i = 0; i < ReadI32(sff, 20); ++i) {
    const auto next = static_cast<std::size_t>(ReadI32(sff, at));
    chain.push_back({at + 32, next, ReadU16(sff, at + 16), sff[at + 18]});
    at = next;
  }
  std::vector<std::optional<Palette>> palettes(chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].flag == 1) {
      if (i > 0) palettes[i] = palettes[i - 1];
      continue;
    }
    // A subfile storing no data is a link, also with linked index 0.
    const Subfile& owner = chain[chain[i].end == chain[i].data ? chain[i].link : i];
    if (owner.end - owner.data <= kPaletteSize) continue;
    Palette palette;
    std::copy(sff.begin() + static_cast<std::ptrdiff_t>(owner.end - kPaletteSize),
              sff.begin() + static_cast<std::ptrdiff_t>(owner.end), palette.begin());
    palettes[i] = palette;
  }
  return palettes;
}

std::vector<std::uint8_t> ImageOfRow(const SffArchive& archive, const SpriteList& rows, int r) {
  std::vector<std::uint8_t> image;
  EXPECT_FALSE(mdlMain::PcxBytesOfRow(archive, rows, r, image)) << "row " << r;
  return image;
}

void RoundTrip(const testing::UserArchive& recipe) {
  testing::TempFolder source;
  testing::TempFolder work;
  testing::WriteSff(source / "hero.sff", testing::LayOutUserArchive(recipe));
  SffArchive archive;
  SpriteList rows;
  Load(source / "hero.sff", recipe.palette_mode != 1, archive, rows);
  std::string log = BuildInto(work.Path(), archive, rows, "hero.sff", platform::CodePage::Utf8());
  ASSERT_TRUE(std::filesystem::exists(work / "hero.sff")) << log;
  // No export replaced another: each file holds the image of every row that names it.
  Files exported = FilesIn(work.Path());
  for (int r = 0; r < rows.RowCount(); ++r) {
    EXPECT_TRUE(exported[rows.Text(r, Column::PcxName)] == ImageOfRow(archive, rows, r))
        << "row " << r << ", " << rows.Text(r, Column::PcxName);
  }

  SffArchive rebuilt;
  SpriteList rebuilt_rows;
  Load(work / "hero.sff", false, rebuilt, rebuilt_rows);
  EXPECT_TRUE(std::equal(archive.SffBuffer.begin(), archive.SffBuffer.begin() + 16,
                         rebuilt.SffBuffer.begin()));

  // The archive maker stores the rows in list order, so row r comes back as subfile r, with the
  // same values and the same image, pixels and palette, byte for byte. A row stored with its
  // palette comes back with palette type 0 (the first three always are).
  ASSERT_EQ(rebuilt_rows.RowCount(), rows.RowCount());
  std::vector<int> rebuilt_row_of(static_cast<std::size_t>(rows.RowCount()), -1);
  for (int r = 0; r < rebuilt_rows.RowCount(); ++r) {
    rebuilt_row_of.at(std::stoul(rebuilt_rows.Text(r, Column::PPos))) = r;
  }
  for (int r = 0; r < rows.RowCount(); ++r) {
    const int again = rebuilt_row_of[static_cast<std::size_t>(r)];
    for (Column column : {Column::GroupNo, Column::ItemNo, Column::AxisX, Column::AxisY}) {
      EXPECT_EQ(rebuilt_rows.Text(again, column), rows.Text(r, column))
          << "row " << r << ", column " << static_cast<int>(column);
    }
    const std::string& was = rows.Text(r, Column::PalType);
    const std::string& now = rebuilt_rows.Text(again, Column::PalType);
    EXPECT_TRUE(now == was || (was == "1" && now == "0"))
        << "row " << r << ": palette type " << was << " became " << now;
    EXPECT_TRUE(ImageOfRow(rebuilt, rebuilt_rows, again) == ImageOfRow(archive, rows, r))
        << "row " << r;
  }

  // Read as "the palette of the subfile before", every subfile shows the palette it exports.
  std::vector<std::optional<Palette>> previous = PalettesOfPreviousSubfile(rebuilt.SffBuffer);
  for (int r = 0; r < rebuilt_rows.RowCount(); ++r) {
    const auto subfile = static_cast<std::size_t>(std::stoi(rebuilt_rows.Text(r, Column::PPos)));
    const std::vector<std::uint8_t> image = ImageOfRow(rebuilt, rebuilt_rows, r);
    ASSERT_GE(image.size(), kPaletteSize);
    ASSERT_TRUE(previous.at(subfile)) << "subfile " << subfile;
    EXPECT_TRUE(std::equal(image.end() - kPaletteSize, image.end(), previous[subfile]->begin()))
        << "subfile " << subfile << " of row " << r;
  }
}

TEST(BuildRoundTrip, ArchivesLaidOutAsUsersHaveThem) {
  struct Kind {
    const char* name;
    testing::UserArchive recipe;
  };
  std::vector<Kind> kinds;
  auto add = [&kinds](const char* name, auto change) {
    testing::UserArchive recipe;
    change(recipe);
    kinds.push_back({name, recipe});
  };
  add("portraits, a run of 320 sharing one palette, effects after it",
      [](testing::UserArchive& a) { a.shared = 320; });
  add("effects inside the run, the palette stored again after each", [](testing::UserArchive& a) {
    a.effects = 5;
    a.effect_every = 7;
  });
  add("effects inside the run, the run going on with flag 1", [](testing::UserArchive& a) {
    a.effects = 5;
    a.effect_every = 7;
    a.reanchor_after_effect = false;
  });
  add("linked sprites in the run and among the effects", [](testing::UserArchive& a) {
    a.effects = 7;
    a.effect_every = 9;
    a.link_every = 5;
  });
  add("odd widths", [](testing::UserArchive& a) { a.odd_widths = true; });
  add("not in shared-palette mode, offset 28 holding 512", [](testing::UserArchive& a) {
    a.palette_mode = 0;
    a.subfile_header_field = 512;
    a.identification = "OtherMaker";
    a.version = {0, 1, 0, 1};
  });
  add("one portrait", [](testing::UserArchive& a) { a.portraits = 1; });
  add("no portraits: the first rows of the run get their own palette",
      [](testing::UserArchive& a) { a.portraits = 0; });
  add("a second image of a group and item, and a link to it",
      [](testing::UserArchive& a) { a.repeated_numbers = 3; });
  for (bool reanchor : {true, false}) {
    add(reanchor ? "sprites of flag 1 linked to effects, among the run's rows"
                 : "the same, the run going on with flag 1 after each effect",
        [reanchor](testing::UserArchive& a) {
          a.effects = 5;
          a.effect_every = 7;
          a.links_to_effects = true;
          a.reanchor_after_effect = reanchor;
        });
  }
  add("the second portrait owns the palette and the third row links to it",
      [](testing::UserArchive& a) { a.portrait_owns_palette = true; });
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    RoundTrip(kind.recipe);
  }
}

// A character whose archive keeps its shared palette outside the file, built with its pal1
// standing in: the new archive holds pal1 and shows the sprites that used the shared palette in
// its colours, whether flag 1 is read as our loader reads it or as "the palette of the subfile
// before"; the portrait keeps its own, and every sprite's image comes back byte for byte.
TEST(BuildRoundTrip, AnArchiveWithoutItsSharedPaletteIsBuiltWithThePaletteFileStandingIn) {
  testing::TempFolder source;
  testing::TempFolder work;
  const std::string hero = testing::WriteCharacterFolder(source.Path());
  SffArchive archive;
  SpriteList rows;
  Load(hero, false, archive, rows);
  ASSERT_EQ(archive.SharedPaletteFrom, SharedPaletteSource::Missing);
  auto pal1 = mdlMain::ReadPaletteFile(source / "hero1.act");
  ASSERT_TRUE(std::holds_alternative<Palette>(pal1));
  mdlMain::UseStandInPalette(archive, std::get<Palette>(pal1));
  std::string log = BuildInto(work.Path(), archive, rows, "hero.sff", platform::CodePage::Utf8());
  ASSERT_TRUE(std::filesystem::exists(work / "hero.sff")) << log;

  SffArchive rebuilt;
  SpriteList rebuilt_rows;
  Load(work / "hero.sff", false, rebuilt, rebuilt_rows);
  EXPECT_EQ(rebuilt.SharedPaletteFrom, SharedPaletteSource::File);
  ASSERT_EQ(rebuilt_rows.RowCount(), rows.RowCount());
  // Row r comes back as subfile r (the rows are stored in list order); the last subfiles keep
  // flag 1 (the byte 18 of the last subfile's header, which lies 32 bytes before its data), so
  // that the two readings of it are both put to the test.
  EXPECT_EQ(rebuilt.SffBuffer[static_cast<std::size_t>(rebuilt.SpriteTable.back().DataStart) - 14],
            1);
  std::vector<std::optional<Palette>> previous = PalettesOfPreviousSubfile(rebuilt.SffBuffer);
  for (int r = 0; r < rebuilt_rows.RowCount(); ++r) {
    SCOPED_TRACE(rebuilt_rows.Text(r, Column::PcxName));
    const Palette expected = rebuilt_rows.Text(r, Column::GroupNo) == "9000"
                                 ? testing::HeroImage(5).palette
                                 : testing::CharacterPalette(1);
    const auto subfile = std::stoul(rebuilt_rows.Text(r, Column::PPos));
    const std::vector<std::uint8_t> image = ImageOfRow(rebuilt, rebuilt_rows, r);
    EXPECT_TRUE(testing::EndsWithPalette(image, expected));
    ASSERT_TRUE(previous.at(subfile));
    EXPECT_EQ(*previous[subfile], expected);
    EXPECT_TRUE(image == ImageOfRow(archive, rows, static_cast<int>(subfile)));
  }
}

// The demo archive, built by the archive maker from a parameter file as Tessaly writes one,
// comes back byte for byte: its fifth pose, a flag-1 link to the palette's owner, shows the
// owner's image, whose palette is the shared one; it stays a link that takes the palette in force
// rather than becoming a copy with a palette of its own.
TEST(BuildRoundTrip, TheDemoArchiveIsBuiltAgainByteForByte) {
  const std::string demo = std::string(TESSALY_SOURCE_DIR) + "/examples/demo.sff";
  SffArchive archive;
  SpriteList rows;
  Load(demo, false, archive, rows, "demo.sff");
  testing::TempFolder work;
  std::string log = BuildInto(work.Path(), archive, rows, "demo.sff", platform::CodePage::Utf8());
  ASSERT_TRUE(std::filesystem::exists(work / "demo.sff")) << log;
  EXPECT_EQ(testing::ReadBytes(work / "demo.sff"), testing::ReadBytes(demo));
}

#ifndef _WIN32  // for the tests of POSIX below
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
#endif

// Tessaly's writers killed in the middle of a write (files may grow to 10 bytes): the old file
// stays as it was, and no temporary file is left. The archive maker and the log have tests of
// their own, as they are written by the companions.
#ifndef _WIN32  // resource limits and signals
TEST(BuildRoundTrip, EveryWriterKilledHalfWayLeavesTheOldFile) {
  testing::TempFolder source;
  testing::WriteSff(source / "hero.sff", SmallArchive());
  SffArchive archive;
  SpriteList rows;
  Load(source / "hero.sff", false, archive, rows);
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
#endif

// The code page comes from the process's locale on POSIX alone; on Windows it is the system's
// for every program.
#ifndef _WIN32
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
    testing::ScopedVariable locale("LC_ALL", c.locale);
    testing::ScopedVariable locales("LOCPATH",
                                    c.generated ? std::optional(GeneratedLocales()) : std::nullopt);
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
    Load(source / (kName + ".sff"), false, archive, rows, kName + ".sff");
    std::string log = BuildInto(work, archive, rows, kName + ".sff", page);
    EXPECT_NE(log.find(kName + ".sff written: 3 sprites"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(work + kName + "_09000_00000.pcx"));

    SffArchive rebuilt;
    SpriteList rebuilt_rows;
    Load(work + kName + ".sff", false, rebuilt, rebuilt_rows, kName + ".sff");
    EXPECT_EQ(rebuilt_rows.RowCount(), 3);
  }
}
#endif

#ifndef _WIN32  // resource limits and signals
TEST(BuildRoundTrip, LinksInTheWorkFolderAreReplacedNeverWrittenThrough) {
  testing::TempFolder source;
  testing::TempFolder work;
  testing::TempFolder outside;
  testing::WriteSff(source / "hero.sff", SmallArchive());
  SffArchive archive;
  SpriteList rows;
  Load(source / "hero.sff", false, archive, rows);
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
#endif

// A version-2 sprite as its description says it looks: width x height indices and the 768 bytes
// of its palette (black past its colours), or 4 bytes a pixel for a picture of its own colours.
struct Picture {
  int width = 0;
  int height = 0;
  bool rgba = false;
  std::vector<std::uint8_t> pixels;
  Palette palette{};
};

Picture Expected(const testing::Sff2Description& sff, std::size_t index) {
  std::size_t target = index;
  while (sff.sprites[target].data.empty())
    target = static_cast<std::size_t>(sff.sprites[target].link);
  const testing::Sff2SpriteNode& node = sff.sprites[target];
  Picture picture{
      node.width, node.height, node.format >= testing::format::kPngRgb, node.pixels, {}};
  auto palette = static_cast<std::size_t>(sff.sprites[index].palette);
  while (sff.palettes[palette].data.empty())
    palette = static_cast<std::size_t>(sff.palettes[palette].link);
  const std::vector<std::uint8_t>& colors = sff.palettes[palette].data;
  for (std::size_t k = 0; k < colors.size() / 4 && k < 256; ++k) {
    std::copy_n(colors.begin() + static_cast<std::ptrdiff_t>(4 * k), 3,
                picture.palette.begin() + 3 * k);
  }
  return picture;
}

// The indices and palette of a PCX file image, its lines' padding left out.
Picture FromPcx(const std::vector<std::uint8_t>& pcx) {
  Picture picture;
  if (pcx.size() < 128 + 769) {
    ADD_FAILURE() << "not a 256-colour PCX file image: " << pcx.size() << " bytes";
    return picture;
  }
  picture.width = ReadU16(pcx, 8) - ReadU16(pcx, 4) + 1;
  picture.height = ReadU16(pcx, 10) - ReadU16(pcx, 6) + 1;
  const int line = ReadU16(pcx, 66);
  const std::vector<std::uint8_t> cells = testing::DecodeOneCodeAtATime(
      pcx, static_cast<std::size_t>(line) * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    const auto from = cells.begin() + static_cast<std::ptrdiff_t>(y) * line;
    picture.pixels.insert(picture.pixels.end(), from, from + picture.width);
  }
  std::copy(pcx.end() - kPaletteSize, pcx.end(), picture.palette.begin());
  return picture;
}

void ExpectSame(const Picture& shown, const Picture& expected, const std::string& where) {
  EXPECT_EQ(std::tie(shown.width, shown.height, shown.rgba),
            std::tie(expected.width, expected.height, expected.rgba))
      << where;
  EXPECT_TRUE(shown.pixels == expected.pixels) << where;
  if (!expected.rgba) {
    EXPECT_TRUE(shown.palette == expected.palette) << where;
  }
}

// What the viewer core shows for row r: the grid it decoded (without a padding column) and the
// palette of its colour table, or its picture of colours of its own.
Picture Viewed(const SffArchive& archive, const SpriteList& rows, int r) {
  viewer::ViewerState state;
  EXPECT_FALSE(state.TakeSprite(archive, rows, r)) << "row " << r;
  EXPECT_FALSE(state.PcxRle()) << "row " << r;
  const PixelGrid& grid = state.Grid;
  Picture picture;
  picture.rgba = !state.ColorCells.empty();
  picture.height = grid.GridHeight();
  if (picture.rgba) {
    picture.width = grid.GridWidth();
    picture.pixels = state.ColorCells;
    return picture;
  }
  // A version-2 sprite is shown from its picture, with no PCX data and no padding column.
  picture.width =
      state.PcxBuffer.empty() ? grid.GridWidth() : PcxHeader::Value(state.Header.XMax) + 1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(grid.At(x, y));
  }
  picture.palette = state.PcxPalette;
  return picture;
}

// The version-2 archive at path through the viewer core, the export and the build to version 1
// in work: every sprite's pixels and colours as expected_of (by sprite index) gives them, in the
// new archive under our palette reading and under "the palette of the subfile before".
void RoundTripVersion2(const std::string& path, const std::string& work,
                       const std::function<Picture(std::size_t)>& expected_of) {
  SffArchive archive;
  SpriteList rows;
  Load(path, false, archive, rows, "jen.sff");
  std::map<std::string, Picture> by_name;
  for (int r = 0; r < rows.RowCount(); ++r) {
    const auto index = static_cast<std::size_t>(std::stoi(rows.Text(r, Column::PPos)));
    const Picture expected = expected_of(index);
    ExpectSame(Viewed(archive, rows, r), expected, "viewed row " + std::to_string(r));
    by_name[rows.Text(r, Column::PcxName)] = expected;
  }

  std::string log = BuildInto(work, archive, rows, "jen.sff", platform::CodePage::Utf8());
  const Files exported = FilesIn(work);
  ASSERT_EQ(exported.size(), by_name.size());
  for (const auto& [name, picture] : by_name) {
    ExpectSame(FromPcx(exported.at(name)), picture, "exported " + name);
  }

  SffArchive rebuilt;
  SpriteList rebuilt_rows;
  ASSERT_TRUE(std::filesystem::exists(work + "jen.sff")) << log;
  Load(work + "jen.sff", false, rebuilt, rebuilt_rows, "jen.sff");
  EXPECT_TRUE(std::equal(rebuilt.SffBuffer.begin(), rebuilt.SffBuffer.begin() + 12,
                         archive.SffBuffer.begin()));
  EXPECT_EQ(ReadU32(rebuilt.SffBuffer, 12), 0x01000100u);  // version 1.01
  ASSERT_EQ(rebuilt_rows.RowCount(), rows.RowCount());
  const std::vector<std::optional<Palette>> previous = PalettesOfPreviousSubfile(rebuilt.SffBuffer);
  std::vector<std::uint8_t> image;
  for (int r = 0; r < rebuilt_rows.RowCount(); ++r) {
    const std::string where = "rebuilt row " + std::to_string(r);
    // The archive maker stores the rows in list order: subfile k is row k of the source.
    const auto subfile = static_cast<std::size_t>(std::stoi(rebuilt_rows.Text(r, Column::PPos)));
    const int was = static_cast<int>(subfile);
    const Picture expected =
        expected_of(static_cast<std::size_t>(std::stoi(rows.Text(was, Column::PPos))));
    ASSERT_FALSE(mdlMain::PcxBytesOfRow(rebuilt, rebuilt_rows, r, image)) << where;
    ExpectSame(FromPcx(image), expected, where);
    ASSERT_TRUE(previous.at(subfile)) << where;
    EXPECT_TRUE(*previous[subfile] == expected.palette) << where << ", the previous subfile's";
    for (Column column : {Column::GroupNo, Column::ItemNo, Column::AxisX, Column::AxisY}) {
      EXPECT_EQ(rebuilt_rows.Text(r, column), rows.Text(was, column)) << where;
    }
  }
}

// Generated version-2 archives: every pixel and colour as the description has it.
TEST(BuildRoundTrip, Version2ArchivesKeepEveryPixelAndColour) {
  struct Kind {
    const char* name;
    std::function<void(testing::Sff2Description&)> change;
  };
  const Kind kinds[] = {
      {"every indexed format, links of sprites and palettes", [](testing::Sff2Description&) {}},
      {"tables first, every sprite in tdata",
       [](testing::Sff2Description& s) {
         s.order = {testing::Sff2Piece::SpriteTable, testing::Sff2Piece::PaletteTable,
                    testing::Sff2Piece::Tdata, testing::Sff2Piece::Ldata};
         for (testing::Sff2SpriteNode& node : s.sprites) node.in_tdata = true;
       }},
      {"every sprite with the default palette of 32 colours",
       [](testing::Sff2Description& s) {
         for (testing::Sff2SpriteNode& node : s.sprites) {
           node.palette = 1;
           if (node.format != testing::format::kLz5 && !node.pixels.empty()) {
             for (std::uint8_t& index : node.pixels) index %= 32;
             node.data = testing::Sff2SpriteData(node.format, node.width, node.height, node.pixels);
           }
         }
       }},
      {"version 2.00, no group 1 item 1: the first palette is the default",
       [](testing::Sff2Description& s) {
         s.version = {0, 0, 0, 2};
         s.palettes[1].item = 4;
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    testing::Sff2Description sff = testing::Sff2Character(false);
    kind.change(sff);
    testing::TempFolder source;
    testing::TempFolder work;
    testing::WriteSff2(source / "jen.sff", sff);
    RoundTripVersion2(source / "jen.sff", work.Path(),
                      [&sff](std::size_t index) { return Expected(sff, index); });
  }
}

// Pictures of colours of their own and RLE5 sprites: the viewer shows the pictures, the export
// writes every other sprite and names them, and no build starts.
TEST(BuildRoundTrip, Version2ColourPicturesAndRle5AreShownOrNamedAndNeverBuilt) {
  const testing::Sff2Description sff = testing::Sff2Character(true);
  testing::TempFolder source;
  testing::TempFolder work;
  testing::WriteSff2(source / "jen.sff", sff);
  SffArchive archive;
  SpriteList rows;
  Load(source / "jen.sff", false, archive, rows, "jen.sff");
  std::set<std::string> pcx_names;
  std::map<std::string, std::string> left;  // PCX name, why
  for (int r = 0; r < rows.RowCount(); ++r) {
    const auto index = static_cast<std::size_t>(std::stoi(rows.Text(r, Column::PPos)));
    const std::string name = rows.Text(r, Column::PcxName);
    const std::uint8_t format = sff.sprites[index].format;
    if (format == testing::format::kRle5) {
      viewer::ViewerState state;
      state.Grid = PixelGrid(3, 3);
      state.PcxPalette.fill(7);
      const std::optional<PcxRefusal> refusal = state.TakeSprite(archive, rows, r);
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->reason, "RLE5 is not supported");
      EXPECT_FALSE(state.PcxRle());
      EXPECT_EQ(state.Grid.GridWidth(), 3);  // the picture shown before stays, its colours too
      EXPECT_EQ(state.PcxPalette[0], 7);
      left[name] = "RLE5 is not supported";
    } else if (format >= testing::format::kPngRgb) {
      ExpectSame(Viewed(archive, rows, r), Expected(sff, index), name);
      left[name] = "colours of its own";
    } else {
      pcx_names.insert(name);
    }
  }
  ASSERT_EQ(left.size(), 3u);

  EXPECT_TRUE(mdlMain::SaveAllPcx(archive, rows, work.Path(), [] {}).empty());
  std::set<std::string> written;
  for (const auto& [name, bytes] : FilesIn(work.Path())) written.insert(name);
  EXPECT_EQ(written, pcx_names);
  const std::vector<mdlMain::RowNotPcx> named = mdlMain::RowsNotPcx(archive, rows);
  ASSERT_EQ(named.size(), left.size());
  for (const mdlMain::RowNotPcx& row : named) {
    const std::string name = rows.Text(row.row, Column::PcxName);
    EXPECT_NE(row.reason.find(left.at(name)), std::string::npos) << name << ": " << row.reason;
  }

  testing::TempFolder build;
  const mdlMain::BuildRequest request{build.Path(), "jen.sff", testing::BuiltProgramFolder(),
                                      platform::CodePage::Utf8(), 0};
  mdlMain::ExportControl control;
  const mdlMain::BuildReport report = mdlMain::BuildSff(
      archive, rows, request, control, [] {}, [] {});
  EXPECT_EQ(report.stop, mdlMain::BuildStop::NotPcxSprites);
  EXPECT_EQ(report.notPcx.size(), left.size());
  EXPECT_TRUE(std::filesystem::is_empty(build.Path()));
}

std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 0xcbf29ce484222325) {
  for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
  return hash;
}

// An 8-bit indexed PNG file as libpng reads it, without transformations: its indices and its
// palette (black past its colours); nothing when it is not one.
std::optional<Picture> PngIndices(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::optional<Picture> picture;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8 && png_get_PLTE(png, info, &colors, &count) != 0) {
      Picture read;
      read.width = static_cast<int>(png_get_image_width(png, info));
      read.height = static_cast<int>(png_get_image_height(png, info));
      png_bytepp lines = png_get_rows(png, info);
      for (int y = 0; y < read.height; ++y) {
        read.pixels.insert(read.pixels.end(), lines[y], lines[y] + read.width);
      }
      for (int k = 0; k < count && k < 256; ++k) {
        read.palette[3 * static_cast<std::size_t>(k)] = colors[k].red;
        read.palette[3 * static_cast<std::size_t>(k) + 1] = colors[k].green;
        read.palette[3 * static_cast<std::size_t>(k) + 2] = colors[k].blue;
      }
      picture = std::move(read);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return picture;
}

// The real character beside the repository (never copied into it). What it holds was taken once
// by a decoder written apart from ours, from the format's description: the pixels of known
// sprites (an LZ5 portrait, a link, one of the second palette, an indexed PNG, the last) and of
// all of them together, and the colours of its three palettes of 32. Every sprite decodes to
// those pixels, its PNG file read back by libpng holds them, and it is shown, exported and
// rebuilt with every pixel and colour as decoded.
TEST(BuildRoundTrip, TheSampleCharacterKeepsEveryPixelAndColour) {
  const std::string path = (testing::SamplesFolder() / "jen.sff").string();
  if (!std::filesystem::exists(path)) {
    GTEST_SKIP() << "jen.sff not found in shared/samples beside " << TESSALY_SOURCE_DIR
                 << " or a folder above it, nor in TESSALY_SAMPLES: the sample is not checked";
  }
  SffArchive archive;
  SpriteList rows;
  Load(path, false, archive, rows, "jen.sff");
  ASSERT_EQ(archive.Version, 2);
  ASSERT_EQ(archive.SpriteTable.size(), 310u);

  struct Known {
    std::size_t index;
    std::int32_t width, height;
    std::uint64_t pixels;  // Fnv1a of the indices
    std::size_t notZero;   // pixels not of colour 0
  };
  static constexpr Known kKnown[] = {
      {0, 128, 128, 0x0c6c8e506e09d6a2, 8975},  {1, 128, 128, 0x7fd876ed95dd3708, 950},
      {48, 128, 128, 0x4d5fa909de9c4e7b, 868},  {172, 128, 128, 0x549972ad07768fab, 1862},
      {191, 256, 256, 0xbe708d5a15b6cf25, 256}, {309, 111, 45, 0x1673ccdb7f660d3a, 2343},
  };
  std::vector<Picture> decoded(archive.SpriteTable.size());
  std::uint64_t all = Fnv1a({});
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const Sff2Sprite& sprite = archive.Sff2Sprites[i];
    SpritePicture out;
    ASSERT_FALSE(PictureOfSprite(archive, i, out)) << "sprite " << i;
    ASSERT_FALSE(out.rgba) << "sprite " << i;
    EXPECT_EQ(out.palette, mdlMain::Sff2PaletteColors(archive, sprite.Palette)) << "sprite " << i;
    all = Fnv1a(out.cells, all);
    decoded[i] = {out.width, out.height, false, std::move(out.cells), out.palette};
  }
  EXPECT_EQ(all, 0xd69e4e14c66dccc9);
  for (const Known& known : kKnown) {
    const Picture& picture = decoded[known.index];
    SCOPED_TRACE("sprite " + std::to_string(known.index));
    EXPECT_EQ(std::tie(picture.width, picture.height), std::tie(known.width, known.height));
    EXPECT_EQ(picture.pixels.size(),
              static_cast<std::size_t>(known.width) * static_cast<std::size_t>(known.height));
    EXPECT_EQ(Fnv1a(picture.pixels), known.pixels);
    EXPECT_EQ(picture.pixels.size() - static_cast<std::size_t>(std::count(picture.pixels.begin(),
                                                                          picture.pixels.end(), 0)),
              known.notZero);
  }
  // Colour 1 of each palette, red, green and blue; the 224 colours after its 32 are black.
  static constexpr std::array<std::array<std::uint8_t, 3>, 3> kColourOne = {
      {{0x7f, 0x34, 0xb9}, {0x99, 0x33, 0x35}, {0x22, 0x20, 0x34}}};
  for (std::size_t p = 0; p < kColourOne.size(); ++p) {
    const Palette palette = mdlMain::Sff2PaletteColors(archive, p);
    EXPECT_TRUE(std::equal(kColourOne[p].begin(), kColourOne[p].end(), palette.begin() + 3))
        << "palette " << p;
    EXPECT_TRUE(
        std::all_of(palette.begin() + 3 * 32, palette.end(), [](std::uint8_t c) { return c == 0; }))
        << "palette " << p;
  }
  // The PNG export, read back by libpng: the known pixels and colours again.
  testing::TempFolder pngs;
  mdlMain::ExportControl control;
  ASSERT_TRUE(mdlMain::SaveAllPng(
                  archive, rows, pngs.Path(), [] {}, control)
                  .empty());
  for (const Known& known : kKnown) {
    SCOPED_TRACE("sprite " + std::to_string(known.index));
    const std::string name = mdlMain::PcxNameOf(archive, known.index);
    const std::optional<Picture> png =
        PngIndices(pngs / (name.substr(0, name.size() - 4) + ".png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(std::tie(png->width, png->height), std::tie(known.width, known.height));
    EXPECT_EQ(Fnv1a(png->pixels), known.pixels);
    const std::size_t palette = archive.Sff2Sprites[known.index].Palette;
    EXPECT_TRUE(std::equal(kColourOne[palette].begin(), kColourOne[palette].end(),
                           png->palette.begin() + 3));
  }
  testing::TempFolder work;
  RoundTripVersion2(path, work.Path(), [&decoded](std::size_t index) { return decoded[index]; });
}

}  // namespace
}  // namespace tessaly
