/*
 * Checks EncodePcxImage from three sides: the viewer's decoder must read back the same indices and
 * palette, the fixtures' own writer must produce the same bytes, and the archive maker must accept
 * the file unchanged. The first two checks run over one shared list of images. The encoder and
 * decoder calls return something that tests true on failure, so success is asserted with
 * ASSERT_FALSE. A last test covers sizes and index counts at and just past the limits.
 */
#include "archive/pcx_encoder.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "archive/pcx_decoder.h"
#include "platform/file_io.h"
#include "sprmaker/sprite_pcx.h"
#include "support/pcx_writer.h"
#include "support/sprite_writer.h"
#include "support/temp_folder.h"

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Image {
  int width, height;
  Bytes pixels;
};

std::vector<Image> Images() {
  // In PCX run coding a byte of 0xC0 or more starts a run, so the lone pixel 0xC5 must itself be
  // stored as a run of one: 0xC1 0xC5. A run holds at most 63 pixels, so a line of 130 equal ones
  // needs three: 63 + 63 + 4.
  return {
      {1, 1, {0xC5}},
      {5, 3, testing::MixedPixels(5, 3, 2)},  // odd: each line padded
      {37, 29, testing::FigurePixels(37, 29)},
      {130, 4, Bytes(520, 0xFF)},  // runs longer than 63, of an index above 0xC0
      {64, 64, testing::MixedPixels(64, 64, 9)},
  };
}

// The first width indices of each row of grid.
Bytes Visible(const tessaly::PixelGrid& grid, int width) {
  // Leaves out the padding column, so the result compares directly with an image's pixels.
  Bytes pixels;
  for (int y = 0; y < grid.GridHeight(); ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(grid.At(x, y));
  }
  return pixels;
}

TEST(EncodePcxImage, TheViewerReadsBackEveryIndexAndColour) {
  const Palette palette = testing::RampPalette();
  for (const Image& image : Images()) {
    Bytes file;
    ASSERT_FALSE(EncodePcxImage(image.width, image.height, image.pixels, palette, file));
    Bytes buffer(file);
    tessaly::PcxHeader header;
    tessaly::PcxHeaderCopy copy{};
    // SetPcx must come first: PcxRle unpacks the pixels with the header it received.
    ASSERT_FALSE(tessaly::SetPcx(buffer, header, copy)) << image.width;
    tessaly::PixelGrid grid;
    ASSERT_FALSE(tessaly::PcxRle(buffer, header, grid));
    // An odd width shows its padding as one more column, of index 0.
    EXPECT_EQ(grid.GridWidth(), (image.width + 1) / 2 * 2);
    EXPECT_EQ(grid.GridHeight(), image.height);
    EXPECT_EQ(Visible(grid, image.width), image.pixels) << image.width;
    for (int y = 0; y < grid.GridHeight(); ++y) {
      for (int x = image.width; x < grid.GridWidth(); ++x) EXPECT_EQ(grid.At(x, y), 0);
    }
    // The palette is the file's last 768 bytes, 256 colours of three bytes, with the marker 0x0C
    // just before it.
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), file.end() - 768));
    EXPECT_EQ(file[file.size() - 769], 0x0C);
  }
}

TEST(EncodePcxImage, CodesAsPaintProgramsDoLineByLine) {
  // The fixtures' writer codes each line on its own with the same header: the two agree byte for
  // byte, and no run crosses a line.
  for (const Image& image : Images()) {
    testing::PcxImage expected;
    expected.width = image.width;
    expected.height = image.height;
    expected.pixels = image.pixels;
    expected.palette = testing::RampPalette();
    Bytes file;
    ASSERT_FALSE(EncodePcxImage(image.width, image.height, image.pixels, expected.palette, file));
    EXPECT_EQ(file, testing::EncodePcx(expected)) << image.width;
  }
}

TEST(EncodePcxImage, TheArchiveMakerTakesTheFile) {
  const testing::TempFolder folder;
  // Index 2 is the 37 by 29 figure, so reordering the list changes what is tested here.
  const Image image = Images()[2];
  Bytes file;
  ASSERT_FALSE(
      EncodePcxImage(image.width, image.height, image.pixels, testing::RampPalette(), file));
  ASSERT_FALSE(platform::WriteWholeFile(folder / "s.pcx", file));
  const auto read = sprmaker::ReadSpritePcx(folder / "s.pcx");
  ASSERT_TRUE(std::holds_alternative<Bytes>(read));
  EXPECT_EQ(std::get<Bytes>(read), file);
}

TEST(EncodePcxImage, RefusesWhatAPcxFileCannotHold) {
  struct Case {
    int width, height;
    std::size_t indices;
  } cases[] = {
      {0, 3, 0},
      {3, 0, 0},
      {-1, 3, 3},
      {kLargestPcxWidth + 1, 1, kLargestPcxWidth + 1},
      {1, kLargestPcxHeight + 1, kLargestPcxHeight + 1},
      {3, 3, 8},
  };
  for (const Case& c : cases) {
    // The 42 shows that a refused call leaves the caller's buffer as it was.
    Bytes file = {42};
    EXPECT_TRUE(EncodePcxImage(c.width, c.height, Bytes(c.indices, 1), {}, file)) << c.width;
    EXPECT_EQ(file, Bytes{42});
  }
  // The largest sizes themselves are taken and read back as such.
  for (auto [width, height] : {std::pair{kLargestPcxWidth, 1}, std::pair{1, kLargestPcxHeight}}) {
    Bytes file;
    ASSERT_FALSE(EncodePcxImage(width, height, Bytes(static_cast<std::size_t>(width) * height, 7),
                                {}, file));
    tessaly::PcxHeader header;
    tessaly::PcxHeaderCopy copy{};
    ASSERT_FALSE(tessaly::SetPcx(file, header, copy));
    tessaly::PixelGrid grid;
    ASSERT_FALSE(tessaly::PcxRle(file, header, grid));
    // Rounds up to an even width: 1 gives 2, while an even width stays the same.
    EXPECT_EQ(grid.GridWidth(), (width + 1) / 2 * 2);
    EXPECT_EQ(grid.GridHeight(), height);
  }
}

}  // namespace
}  // namespace tessaly
