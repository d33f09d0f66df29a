// A whole build on this platform: an SFF file loaded, its sprites exported, the parameter file
// and the batch written, the batch run by the stand-in interpreter and archive maker, and the new
// SFF file loaded again. The new file must list the same sprites and give back every image.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "build/build_batch.h"
#include "build/parameter_file.h"
#include "build/run_and_wait.h"
#include "platform/file_io.h"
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
    EXPECT_FALSE(platform::ReadWholeFile(entry.path().string(), files[entry.path().filename()],
                                         platform::kMiB * 64));
  }
  return files;
}

void Load(const std::string& path, SffArchive& archive, SpriteList& rows) {
  mdlMain::LoadResult loaded = mdlMain::LoadSff(path, "hero.sff", archive, rows, [] {
    ADD_FAILURE() << "asked about the palette mode";
    return true;
  });
  ASSERT_EQ(loaded.outcome, mdlMain::LoadOutcome::Loaded) << loaded.reason;
}

TEST(BuildRoundTrip, TheRebuiltArchiveListsTheSameSpritesAndImages) {
  testing::TempFolder source;
  testing::TempFolder work;
  testing::TempFolder again;
  testing::TempFolder no_programs;
  const platform::CodePage page = platform::CodePage::Utf8();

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
  ASSERT_TRUE(mdlMain::SaveAllPcx(archive, rows, work.Path(), [] {}).empty());
  std::map<std::string, std::vector<std::uint8_t>> first = FilesIn(work.Path());
  ASSERT_EQ(first.size(), 6u);  // the linked sprite shares its target's file

  mdlMain::BuildFileNames names =
      mdlMain::BuildSffFileNames(work.Path(), archive.SffBaseName, page);
  ASSERT_FALSE(mdlMain::WriteParameterFile(names.parameterPath, rows, "hero.sff", page));
  ASSERT_FALSE(mdlMain::WriteBuildBatch(names.BatchPath(), names.parameterName, true,
                                        testing::BuiltProgramFolder(), page));
  {
    testing::ScopedPath path(no_programs.Path());  // no terminal: the pause returns at once
    ASSERT_TRUE(mdlGlobal::RunAndWait(names.batchName, names.folder, 1,
                                      testing::BuiltProgram("tessaly-cmd"), [] {}));
  }
  std::string log = testing::ReadText(work / "CreateLog.txt");
  ASSERT_NE(log.find("hero.sff written: 7 sprites"), std::string::npos) << log;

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

}  // namespace
}  // namespace tessaly
