// PCX files written by two independent encoders, checked against what a third-party decoder
// reads from them (make.py in the fixture folder made both).
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "archive/pcx_decoder.h"
#include "viewer/palette.h"

namespace tessaly::viewer {
namespace {

// Each case pairs an image with a text file of expected values. The image goes through OpenPcx and
// PcxRle into a grid, whose rows RowText renders in the text file's notation so that they compare
// as strings. The palette is then cut from the same buffer and checked through PalletSet.
const std::string kFixtures = TESSALY_VIEWER_FIXTURES "/";

struct Expected {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> palette;
  std::vector<std::string> rows;  // hex indices, or '#' and a 64-bit FNV-1a hash
};

// Two digits make one byte, so "0aff" gives 10 and 255; an odd last digit is dropped, and a pair
// that does not start with a hex digit makes std::stoi throw.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The first line holds width and height, the second the palette in hex, and each further line one
// row from the top.
Expected ReadExpected(const std::string& path) {
  std::ifstream in(path);
  Expected e;
  std::string line;
  std::getline(in, line);
  std::istringstream(line) >> e.width >> e.height;
  std::getline(in, line);
  e.palette = FromHex(line);
  while (std::getline(in, line)) e.rows.push_back(line);
  return e;
}

// Takes the image's own width, so a padding column stays out: a 5-pixel row in a 6-wide grid reads
// x = 0 to 4.
std::string RowText(const PixelGrid& grid, int y, int width) {
  std::vector<std::uint8_t> row;
  for (int x = 0; x < width; ++x) row.push_back(grid.At(x, y));
  std::ostringstream out;
  out << std::hex << std::setfill('0');
  if (width > 32) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::uint8_t b : row) h = (h ^ b) * 0x100000001B3ull;
    out << '#' << std::setw(16) << h;
  } else {
    // The int conversion prints a number instead of a character, and setw is repeated because it
    // lasts for one output only.
    for (std::uint8_t b : row) out << std::setw(2) << int{b};
  }
  return out.str();
}

TEST(PcxFixtures, DecodeToTheIndicesAndPaletteOfAnIndependentDecoder) {
  struct Case {
    const char* name;
    std::int32_t gridWidth;  // the grid keeps an even-padded line's padding column
  };
  const Case cases[] = {
      {"odd5x3_pil", 6},        {"odd5x3_im", 5},       {"even8x4_pil", 8},
      {"even8x4_im", 8},        {"single1x1_pil", 2},   {"single1x1_im", 1},
      {"runs201x12_pil", 202},  {"runs201x12_im", 201}, {"photo640x480_pil", 640},
      {"photo640x480_im", 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected e = ReadExpected(kFixtures + c.name + ".expect");
    // Must hold before the row loop, which indexes e.rows up to the height.
    ASSERT_EQ(static_cast<int>(e.rows.size()), e.height);

    std::vector<std::uint8_t> buffer;
    PcxHeader header;
    PcxHeaderCopy copy{};
    ASSERT_FALSE(OpenPcx(kFixtures + c.name + ".pcx", buffer, header, copy));
    PixelGrid grid;
    PcxRle(buffer, header, grid);
    EXPECT_EQ(grid.GridWidth(), c.gridWidth);
    ASSERT_EQ(grid.GridHeight(), e.height);
    for (int y = 0; y < e.height; ++y) EXPECT_EQ(RowText(grid, y, e.width), e.rows[y]) << y;

    // The palette is the last 768 bytes of the data, as the sprite image helper takes it.
    Palette palette{};
    std::copy(buffer.end() - kPaletteSize, buffer.end(), palette.begin());
    ColorTable colors{};
    PalletSet(palette, colors);
    for (std::size_t n = 0; 3 * n + 2 < e.palette.size(); ++n) {
      // Red goes into the lowest byte: 0x12, 0x34, 0x56 gives 0x563412.
      const ScreenColor want = e.palette[3 * n] | e.palette[3 * n + 1] << 8 |
                               static_cast<ScreenColor>(e.palette[3 * n + 2]) << 16;
      ASSERT_EQ(colors[n], want) << "entry " << n;
    }
  }
}

}  // namespace
}  // namespace tessaly::viewer
