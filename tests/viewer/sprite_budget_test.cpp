// The viewer decodes no sprite into more than a sprite may take: a version-2 node of 65535 x
// 65535 pixels, whose 4 MB of LZ5 data the run rule lets through, is refused from its size before
// anything is allocated, and the picture shown before stays.
#include <gtest/gtest.h>

#include "archive/sff_loader.h"
#include "support/hostile_archives.h"
#include "support/temp_folder.h"
#include "viewer/viewer_state.h"

namespace tessaly::viewer {
namespace {

TEST(ViewerState, ASpriteLargerThanASpriteMayTakeIsRefusedFromItsSize) {
  testing::Sff2Description sff = testing::GiantLz5Archive();
  sff.sprites.push_back(
      testing::Sff2Image(0, 1, testing::format::kLz5, 4, 4, std::vector<std::uint8_t>(16, 3), 0));
  testing::TempFolder folder;
  testing::WriteSff2(folder / "giant.sff", sff);
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(mdlMain::LoadSff(folder / "giant.sff", "giant.sff", archive, rows, [] { return true; })
                .outcome,
            mdlMain::LoadOutcome::Loaded);
  ASSERT_EQ(rows.RowCount(), 2);
  ASSERT_EQ(rows.Text(0, Column::ItemNo), "0");  // the giant

  ViewerState state;
  ASSERT_FALSE(state.TakeSprite(archive, rows, 1));
  EXPECT_EQ(state.Grid.GridWidth(), 4);
  const std::optional<PcxRefusal> refused = state.TakeSprite(archive, rows, 0);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason,
            "a picture of 65535 x 65535 pixels would take 4294836225 bytes decoded, more than the "
            "64 MiB a sprite may take");
  EXPECT_EQ(state.Grid.GridWidth(), 4);
  EXPECT_EQ(state.Grid.Cells(), std::vector<std::uint8_t>(16, 3));
}

}  // namespace
}  // namespace tessaly::viewer
