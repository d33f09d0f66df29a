#include "viewer/palette.h"

#include <gtest/gtest.h>

#include "support/pcx_writer.h"
#include "support/temp_folder.h"
#include "viewer/viewer_state.h"

namespace tessaly::viewer {
namespace {

TEST(PalletSet, UsesThePaletteBytesUnscaled) {
  Palette palette{};
  palette[3 * 255] = 255;  // an own palette ending with 255, 0, 0
  palette[3 * 7 + 0] = 0x3F;
  palette[3 * 7 + 1] = 0x3F;
  palette[3 * 7 + 2] = 0x3F;
  palette[3 * 9 + 0] = 0x12;
  palette[3 * 9 + 1] = 0x34;
  palette[3 * 9 + 2] = 0x56;
  ColorTable table{};
  table.fill(0xABCDEF);
  PalletSet(palette, table);
  EXPECT_EQ(table[255], 0x0000FFu);
  EXPECT_EQ(table[7], 0x3F3F3Fu);
  EXPECT_EQ(table[9], 0x563412u);
  EXPECT_EQ(table[0], 0u);
}

TEST(PalletSet, ReadsPcxPaletteNotTheImageData) {
  // A sprite on the shared palette: PcxPalette holds it, whatever the PCX data ends with.
  ViewerState viewer([] { return ViewerInputs{}; });
  testing::PcxImage image;
  image.pixels = {0};
  image.palette.fill(0x77);
  viewer.PcxBuffer = testing::EncodePcx(image);
  viewer.PcxPalette = testing::RampPalette();
  viewer.PalletSet();
  EXPECT_EQ(viewer.Colors[10], 10u + 245u * 256u + 5u * 65536u);

  // An image read from a file leaves the colour table in force.
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "f.pcx", viewer.PcxBuffer));
  const ColorTable before = viewer.Colors;
  ASSERT_FALSE(viewer.OpenPcx(folder / "f.pcx"));
  EXPECT_EQ(viewer.Colors, before);
}

TEST(ActRGB, HideBackColorReplacesOnlyIndexZero) {
  ColorTable table{};
  table[0] = 0x112233;
  table[1] = kWhite;  // equal to a white background, still drawn as it is
  struct Case {
    bool hide;
    ScreenColor background;
    std::uint8_t index;
    ScreenColor expected;
  };
  const Case cases[] = {
      {true, kBlack, 0, kBlack},    {true, kWhite, 0, kWhite}, {false, kWhite, 0, 0x112233},
      {false, kBlack, 0, 0x112233}, {true, kBlack, 1, kWhite}, {true, kWhite, 1, kWhite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActRGB(table, c.index, c.hide, c.background), c.expected)
        << c.hide << " " << c.background << " " << int{c.index};
  }
}

}  // namespace
}  // namespace tessaly::viewer
