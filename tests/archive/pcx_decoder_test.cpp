/*
 * Checks the PCX reader stage by stage: OpenPcx reads a file and applies the header checks, SetPcx
 * makes those checks on bytes already in memory, and PcxRle expands the run codes into a
 * PixelGrid. A refusal travels down the chain as an emptied buffer, on which PcxRle must leave the
 * earlier image in the grid. DecodePcx is tested beside them because it works from the same bytes
 * but drops line padding, so its picture can differ from the grid. Results are compared with
 * listed cells or with a reference that decodes one code at a time.
 */
#include "archive/pcx_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "support/failing_allocation.h"
#include "support/field_writer.h"
#include "support/pcx_reference.h"
#include "support/pcx_writer.h"
#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/unreadable_paths.h"
#endif

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Put16;

// Everything the two steps leave behind, so that a test can check both the result and what a
// refusal must clear or keep.
struct Taken {
  Bytes buffer;
  PcxHeader header;
  PcxHeaderCopy copy{};
  PixelGrid grid;
  std::optional<PcxRefusal> refusal;
};

// SetPcx, then PcxRle, as the viewer runs them; the buffer is copied to an exactly sized
// allocation so that a read past its end shows under AddressSanitizer.
Taken Take(const Bytes& data, PixelGrid before = PixelGrid()) {
  Taken t;
  t.buffer = Bytes(data.begin(), data.end());
  t.grid = std::move(before);
  t.refusal = SetPcx(t.buffer, t.header, t.copy);
  // Runs after a refusal as well: the buffer is empty by then, and the grid must come out just as
  // it went in.
  PcxRle(t.buffer, t.header, t.grid);
  return t;
}

// The line length is left to the writer, which pads to an even number of bytes: a width of 5 is
// stored in lines of 6.
testing::PcxImage Image(int width, int height) {
  testing::PcxImage image;
  image.width = width;
  image.height = height;
  image.pixels = testing::MixedPixels(width, height);
  image.palette = testing::RampPalette();
  return image;
}

TEST(PcxHeader, SixteenBitFieldsAreTwosComplement) {
  EXPECT_EQ(PcxHeader::Value({0xFF, 0x7F}), 32767);
  EXPECT_EQ(PcxHeader::Value({0x00, 0x80}), -32768);
  // The low byte comes first, so these two bytes are 0xFFFE, or 65534, and 65534 - 65536 = -2.
  EXPECT_EQ(PcxHeader::Value({0xFE, 0xFF}), -2);
}

TEST(SetPcx, TakesTheHeaderOfAnyVersion) {
  for (std::uint8_t version : {0, 2, 3, 5, 99}) {
    testing::PcxImage image = Image(5, 3);
    image.version = version;
    Bytes data = testing::EncodePcx(image);
    Taken t = Take(data);
    EXPECT_FALSE(t.refusal) << int{version};
    EXPECT_EQ(t.buffer, data);
    EXPECT_TRUE(std::equal(t.copy.begin(), t.copy.end(), data.begin()));
    EXPECT_EQ(t.header.Version, version);
    EXPECT_EQ(PcxHeader::Value(t.header.XMax), 4);
    EXPECT_EQ(PcxHeader::Value(t.header.BytesPerLine), 6);
    // The grid is (XMax + BytesPerLine) / 2 + 1 wide, here (4 + 6) / 2 + 1 = 6, one column more
    // than the picture.
    EXPECT_EQ(t.grid.GridWidth(), 6);
    EXPECT_EQ(t.grid.GridHeight(), 3);
  }
}

TEST(SetPcx, RefusesOtherKindsAndKeepsTheImageShownBefore) {
  struct Case {
    const char* name;
    testing::PcxImage image;
    // SIZE_MAX keeps the whole file, as the smaller of the two sizes is taken below; 127 cuts it
    // one byte short of the 128-byte header.
    std::size_t keep;  // bytes of the encoded file kept
  };
  auto with = [](auto change) {
    testing::PcxImage image = Image(4, 2);
    change(image);
    return image;
  };
  const std::vector<Case> cases = {
      {"manufacturer 11", with([](auto& i) { i.manufacturer = 11; }), SIZE_MAX},
      {"encoding 0", with([](auto& i) { i.encoding = 0; }), SIZE_MAX},
      {"one plane of 1 bit", with([](auto& i) { i.bits_per_pixel = 1; }), SIZE_MAX},
      {"three planes of 8 bits", with([](auto& i) { i.planes = 3; }), SIZE_MAX},
      {"127 bytes", Image(4, 2), 127},
      {"empty", Image(4, 2), 0},
  };
  PixelGrid before(3, 1);
  before.Cells() = {7, 8, 9};
  for (const Case& c : cases) {
    Bytes data = testing::EncodePcx(c.image);
    data.resize(std::min(c.keep, data.size()));
    Taken t = Take(data, before);
    ASSERT_TRUE(t.refusal) << c.name;
    EXPECT_FALSE(t.refusal->unreadable) << c.name;
    EXPECT_TRUE(t.buffer.empty()) << c.name;
    EXPECT_EQ(t.copy, PcxHeaderCopy{}) << c.name;
    // The cells of the earlier image must survive each refusal, so that the viewer can go on
    // showing it.
    EXPECT_EQ(t.grid.Cells(), (Bytes{7, 8, 9})) << c.name;
  }
}

TEST(SetPcx, RefusedHeaderFieldsStayInThePcxHeader) {
  testing::PcxImage image = Image(4, 2);
  image.encoding = 0;
  Taken t = Take(testing::EncodePcx(image));
  // A refusal empties the buffer and zeroes the header copy, but the parsed fields keep the values
  // that were refused. XMax is 3 for a width of 4, since it names the last column.
  EXPECT_EQ(t.header.Manufacturer, 10);
  EXPECT_EQ(t.header.Encoding, 0);
  EXPECT_EQ(PcxHeader::Value(t.header.XMax), 3);
}

TEST(PcxRle, GridWidthFollowsXMaxAndBytesPerLine) {
  struct Case {
    int xMin, xMax, yMax, bytesPerLine;
    std::int32_t width, height;
    bool standIn;  // no column or no row: the 1 x 1 grid holding 0, nothing decoded
  };
  // The width is (xMax + bytesPerLine) / 2 + 1 in integer division, and the height yMax + 1. For
  // xMax 19 and a line of 10 that is 29 / 2 + 1 = 15, although the picture itself has only 10
  // columns.
  const Case cases[] = {
      {0, 4, 1, 6, 6, 2, false},      // odd width, even-padded line: the padding column stays
      {0, 3, 1, 4, 4, 2, false},      // even width
      {0, 4, 1, 5, 5, 2, false},      // odd width with an odd line length, as some encoders write
      {10, 19, 0, 10, 15, 1, false},  // XMin plays no part
      {0, 0, 0, -1, 1, 1, false},     // (0 - 1) / 2 truncates to 0: one column
      {0, 0, 0, -2, 1, 1, true},      // no column
      {0, 3, -1, 4, 1, 1, true},      // no row
  };
  for (const Case& c : cases) {
    testing::PcxImage image;
    // Read in pairs, 0xC1 0xC1 is a run of one pixel of value 0xC1. The 64 bytes thus give 32
    // cells, enough to fill the largest grid here, so a 0 in the first cell can only mean that
    // nothing was decoded.
    Bytes data = testing::EncodePcxWithCodes(image, Bytes(64, 0xC1));
    // Header fields are overwritten at their byte offsets, low byte first: XMin at 4, XMax at 8,
    // YMax at 10 and BytesPerLine at 66.
    Put16(data, 4, c.xMin);
    Put16(data, 8, c.xMax);
    Put16(data, 10, c.yMax);
    Put16(data, 66, c.bytesPerLine);
    Taken t = Take(data);
    // A header without columns or rows is no refusal; it is taken and gives a grid of one cell.
    ASSERT_FALSE(t.refusal);
    EXPECT_EQ(t.grid.GridWidth(), c.width) << c.xMax << " " << c.bytesPerLine;
    EXPECT_EQ(t.grid.GridHeight(), c.height) << c.xMax << " " << c.yMax;
    EXPECT_EQ(t.grid.At(0, 0), c.standIn ? 0 : 0xC1);
  }
}

// A byte above 0xC0 is a run code: its low six bits are the count and the next byte is the value.
// In the run cut at the end, 0xC5 asks for five 9s, but only three of the four cells are left, so
// the rest of the run and the codes after it are dropped. Cells that the data does not reach are
// 0.
TEST(PcxRle, DecodesOneStreamAcrossScanLines) {
  struct Case {
    const char* name;
    int width, height, bytesPerLine;
    Bytes codes;
    Bytes cells;
  };
  const std::vector<Case> cases = {
      // 5 wide, line of 6: the sixth column holds each line's padding byte.
      {"padding column",
       5,
       2,
       6,
       {1, 2, 3, 4, 5, 0x2A, 6, 7, 8, 9, 10, 0x2B},
       {1, 2, 3, 4, 5, 0x2A, 6, 7, 8, 9, 10, 0x2B}},
      {"run across a line end", 4, 2, 4, {1, 2, 0xC3, 5, 6, 7, 8}, {1, 2, 5, 5, 5, 6, 7, 8}},
      {"0xC0 is one pixel", 4, 1, 4, {0xC0, 0xC2, 7, 9}, {0xC0, 7, 7, 9}},
      {"run cut at the end", 2, 2, 2, {1, 0xC5, 9, 0xFF, 3}, {1, 9, 9, 9}},
      {"data ends early", 4, 2, 4, {1, 0xC2, 2}, {1, 2, 2, 0, 0, 0, 0, 0}},
      {"run code without its value", 4, 1, 4, {1, 0xC3}, {1, 0, 0, 0}},
      {"no data", 2, 1, 2, {}, {0, 0}},
  };
  for (const Case& c : cases) {
    testing::PcxImage image;
    image.width = c.width;
    image.height = c.height;
    image.bytes_per_line = c.bytesPerLine;
    // With no palette behind the codes, the buffer ends where they end, so a decoder that ran on
    // past a short stream would leave the allocation.
    image.with_palette = false;
    Taken t = Take(testing::EncodePcxWithCodes(image, c.codes));
    ASSERT_FALSE(t.refusal) << c.name;
    ASSERT_EQ(t.grid.GridWidth(), c.bytesPerLine) << c.name;
    EXPECT_EQ(t.grid.Cells(), c.cells) << c.name;
  }
}

// The picture other programs draw: the stored lines whatever XMin, YMin and the line length,
// each line's padding left out, where the viewer's grid keeps it or skews the rows of a line
// longer than the width rounded up to an even number.
TEST(DecodePcx, PictureIsTheStoredLinesWithoutTheirPadding) {
  struct Case {
    const char* name;
    int xMin, yMin, width, height, bytesPerLine;
  };
  // For lines of 8 holding 5 pixels the viewer's grid is (4 + 8) / 2 + 1 = 7 wide, so each row
  // starts one cell further off. DecodePcx must step by the stored 8 bytes and keep the first 5.
  const Case cases[] = {
      {"odd width, even line", 0, 0, 5, 3, 6},
      {"line of 8 for 5 pixels", 0, 0, 5, 4, 8},
      {"XMin 10 and YMin 2", 10, 2, 10, 3, 10},
      {"odd line length", 0, 0, 5, 2, 5},
  };
  for (const Case& c : cases) {
    testing::PcxImage image = Image(c.width, c.height);
    image.x_min = c.xMin;
    image.y_min = c.yMin;
    // Both maxima are inclusive, so the width is XMax - XMin + 1: XMin 10 and XMax 19 give 10
    // pixels.
    image.x_max = c.xMin + c.width - 1;
    image.y_max = c.yMin + c.height - 1;
    image.bytes_per_line = c.bytesPerLine;
    const Bytes data = testing::EncodePcx(image);
    DecodedSprite picture;
    ASSERT_FALSE(DecodePcx(data, picture)) << c.name;
    EXPECT_EQ(picture.width, c.width) << c.name;
    EXPECT_EQ(picture.height, c.height) << c.name;
    EXPECT_FALSE(picture.rgba) << c.name;
    EXPECT_EQ(picture.cells, image.pixels) << c.name;
  }

  // No line layout: the viewer's grid, narrowed to the width when that is less.
  struct Fallback {
    const char* name;
    int xMin, xMax, yMin, yMax, bytesPerLine;
    int width, height;
  };
  // When XMax lies below XMin the width falls back to the grid's, (4 + 6) / 2 + 1 = 6. In the last
  // case (-7 + 2) / 2 + 1 is -1 and the height is 0, so the one-cell grid is what remains.
  const Fallback fallbacks[] = {
      {"wider than its lines", 0, 6, 0, 1, 6, 7, 2},  // grid (6 + 6) / 2 + 1 = 7 wide
      {"no column", 5, 4, 0, 1, 6, 6, 2},
      {"no row", 0, 3, 2, 1, 4, 4, 2},
      {"no grid at all", 0, -7, 0, -1, 2, 1, 1},
  };
  for (const Fallback& c : fallbacks) {
    Bytes data = testing::EncodePcxWithCodes(testing::PcxImage(), Bytes(8, 1));
    Put16(data, 4, c.xMin);
    Put16(data, 6, c.yMin);
    Put16(data, 8, c.xMax);
    Put16(data, 10, c.yMax);
    Put16(data, 66, c.bytesPerLine);
    DecodedSprite picture;
    ASSERT_FALSE(DecodePcx(data, picture)) << c.name;
    EXPECT_EQ(picture.width, c.width) << c.name;
    EXPECT_EQ(picture.height, c.height) << c.name;
    EXPECT_EQ(picture.cells.size(), static_cast<std::size_t>(c.width * c.height)) << c.name;
  }
}

// What SetPcx refuses, DecodePcx refuses too, the picture kept; it reads no byte past the span.
TEST(DecodePcx, RefusesWhatTheViewerRefuses) {
  Bytes good = testing::EncodePcx(Image(4, 2));
  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"manufacturer", 0, 9}, {"encoding", 2, 0}, {"bits", 3, 1}, {"planes", 65, 3}};
  for (const Case& c : cases) {
    Bytes data = good;
    data[c.at] = c.value;
    DecodedSprite picture;
    picture.cells = {7};
    EXPECT_TRUE(DecodePcx(data, picture)) << c.name;
    EXPECT_EQ(picture.cells, Bytes{7}) << c.name;
  }
  DecodedSprite picture;
  // 100 bytes are less than the 128-byte header; the span ends inside a longer vector, so its own
  // length has to be checked.
  EXPECT_TRUE(DecodePcx(std::span(good).first(100), picture));
  Bytes beyond = testing::EncodePcxWithCodes(testing::PcxImage(), Bytes(8, 1));
  // These fields ask for a grid of 32001 x 32001 cells, over a thousand million, from eight bytes
  // of codes. The refusal has to come from the header's numbers.
  Put16(beyond, 8, 32000);
  Put16(beyond, 10, 32000);
  Put16(beyond, 66, 32000);
  EXPECT_TRUE(DecodePcx(beyond, picture));
}

TEST(PcxRle, ShortDataEndsInZerosAlsoInAReusedGrid) {
  testing::PcxImage image;
  image.width = 4;
  image.height = 2;
  image.with_palette = false;
  PixelGrid grid(4, 2);
  // The nines make leftovers visible: the stream covers only three cells, and the other five must
  // be set to 0 even though the grid already has the right size.
  grid.Cells().assign(8, 9);  // the image shown before, of the same size
  Bytes data = testing::EncodePcxWithCodes(image, {1, 0xC2, 2});
  PcxHeader header;
  PcxHeaderCopy copy{};
  ASSERT_FALSE(SetPcx(data, header, copy));
  PcxRle(data, header, grid);
  EXPECT_EQ(grid.Cells(), (Bytes{1, 2, 2, 0, 0, 0, 0, 0}));
}

// Cells the grid of a taken image holds, from its header.
std::size_t CellCount(const PcxHeader& header) {
  // The sum is halved, truncating toward zero, before the 1 is added; -1 / 2 + 1 is therefore one
  // column and not none.
  const std::int32_t width =
      (PcxHeader::Value(header.XMax) + PcxHeader::Value(header.BytesPerLine)) / 2 + 1;
  const std::int32_t height = PcxHeader::Value(header.YMax) + 1;
  return width < 1 || height < 1 ? 1 : static_cast<std::size_t>(width) * height;
}

// Compares PcxRle with a plain decoder that is given the same buffer and the number of cells to
// fill. The name goes into the failure message to tell which input differed.
void ExpectDecodedOneCodeAtATime(const Bytes& data, const std::string& name) {
  Taken t = Take(data);
  ASSERT_FALSE(t.refusal) << name;
  EXPECT_EQ(t.grid.Cells(), testing::DecodeOneCodeAtATime(t.buffer, CellCount(t.header))) << name;
}

TEST(PcxRle, DecodesLikeOneCodeAtATime) {
  // Code streams of every kind around the ends of the grid and of the data: runs of each length
  // mixed with single pixels, 0xC0, a run code as the last byte, streams cut anywhere.
  std::mt19937 random(17);
  // The fixed seed and a plain remainder give the same streams on every platform, which the
  // standard distributions do not promise, so a failing round can be run again.
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 3000; ++round) {
    testing::PcxImage image;
    image.width = 1 + below(round % 10 == 0 ? 700 : 90);
    image.height = 1 + below(round % 10 == 0 ? 12 : 4);
    image.with_palette = below(2) == 0;
    // The width rounded up to an even number is also the grid's width: for 5 pixels the line is 6
    // and (4 + 6) / 2 + 1 = 6.
    const int line = (image.width + 1) / 2 * 2;
    const int cells = line * image.height;
    Bytes codes;
    // The limit is drawn anew on each pass, from 50 cells short of the grid to 99 beyond it, so
    // streams may stop early, spill over or, for a small image, hold no code at all.
    for (int covered = 0; covered < cells + below(150) - 50;) {
      // In every third round three codes in four are runs, and in the others three in sixteen, so
      // both dense runs and long stretches of single pixels occur.
      const int kind = below(round % 3 == 0 ? 4 : 16);
      if (kind == 0) {
        codes.push_back(0xC0);
        covered += 1;
      } else if (kind < 4) {
        // A count of 0 makes the code 0xC0, which is a pixel by itself; the random byte after it
        // is then read as a code of its own, and covered is only an estimate.
        const int count = below(64);
        codes.push_back(static_cast<std::uint8_t>(0xC0 | count));
        codes.push_back(static_cast<std::uint8_t>(random()));
        covered += std::max(count, 1);
      } else {
        codes.push_back(static_cast<std::uint8_t>(below(0xC0)));
        covered += 1;
      }
    }
    // The added byte lies between 0xC1 and 0xFF, a run code with no value after it among the
    // codes.
    if (below(4) == 0) codes.push_back(static_cast<std::uint8_t>(0xC1 + below(63)));
    ExpectDecodedOneCodeAtATime(testing::EncodePcxWithCodes(image, codes),
                                "round " + std::to_string(round));
  }

  // The images the fuzz targets start from and the fixtures of independent encoders.
  int files = 0;
  for (const char* folder : {TESSALY_FUZZ_SEEDS "/pcx_viewer", TESSALY_FUZZ_SEEDS "/sprmaker_pcx",
                             TESSALY_VIEWER_FIXTURES}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".pcx") continue;
      Bytes data;
      ASSERT_FALSE(platform::ReadWholeFile(entry.path().string(), data, kLargestPcxFile));
      ExpectDecodedOneCodeAtATime(data, entry.path().string());
      ++files;
    }
  }
  // Without this, folders holding no .pcx files would let the loop pass having compared nothing.
  EXPECT_GT(files, 10);
}

TEST(PcxRle, RunCodesWhoseValuesAreRunCodeBytes) {
  // A stretch of bytes 0xC1 and above is run codes and values in turn, each with a count of its
  // own, whatever its length and wherever it starts: after up to 130 single pixels, so that it
  // starts on odd and even bytes, before and across every 64-byte boundary of the data.
  for (int singles = 0; singles <= 130; ++singles) {
    // Every length up to 70 is tried, then every seventh up to 140, which keeps the number of
    // images down while still spanning more than two blocks of 64 bytes.
    for (int stretch = 1; stretch <= 140; stretch += stretch < 70 ? 1 : 7) {
      Bytes codes(static_cast<std::size_t>(singles), 0x11);
      for (int k = 0; k < stretch; ++k)
        codes.push_back(static_cast<std::uint8_t>(0xC1 + (7 * k + singles) % 63));
      // After an odd stretch the last run code takes the first 0x22 as its value; after an even
      // one all 90 are single pixels. A decoder that loses track of the pairs gives different
      // cells here.
      codes.insert(codes.end(), 90, 0x22);
      testing::PcxImage image;
      // Two bytes of the stretch cover at most 63 cells, so 32 cells per byte hold every run, and
      // the extra 100 leave room for pixels after them.
      image.width = singles + 32 * stretch + 100;
      // A line as long as the picture is wide makes the grid exactly that wide, for odd widths
      // too.
      image.bytes_per_line = image.width;
      image.with_palette = false;
      ExpectDecodedOneCodeAtATime(
          testing::EncodePcxWithCodes(image, codes),
          std::to_string(singles) + " singles, " + std::to_string(stretch) + " high bytes");
    }
  }
}

TEST(PcxRle, NeverReachesThePaletteAfterTheImage) {
  testing::PcxImage image = Image(7, 5);
  Bytes own = testing::EncodePcx(image);
  image.with_palette = false;
  Bytes bare = testing::EncodePcx(image);
  Bytes appended = bare;  // as the export helper appends the shared palette
  // Read as codes, these bytes would be runs of five, so a decoder that went on after the last
  // cell would have plenty to write.
  appended.insert(appended.end(), 768, 0xC5);

  const Bytes expected = Take(own).grid.Cells();
  EXPECT_EQ(Take(bare).grid.Cells(), expected);
  EXPECT_EQ(Take(appended).grid.Cells(), expected);
  for (int y = 0; y < 5; ++y) {
    // The grid is 8 wide, with the padding in its last column; only the 7 picture columns are
    // compared with the pixels.
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(Take(own).grid.At(x, y), image.pixels[static_cast<std::size_t>(y * 7 + x)]);
    }
  }
}

TEST(OpenPcx, ReadsTheWholeFileThenChecksIt) {
  testing::TempFolder folder;
  Bytes good = testing::EncodePcx(Image(3, 3));
  testing::PcxImage bad = Image(3, 3);
  bad.bits_per_pixel = 4;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "good.pcx", good));
  ASSERT_FALSE(platform::WriteWholeFile(folder / "bad.pcx", testing::EncodePcx(bad)));

  // The old bytes must be replaced, not added to.
  Bytes buffer{1, 2, 3};
  PcxHeader header;
  PcxHeaderCopy copy{};
  EXPECT_FALSE(OpenPcx(folder / "good.pcx", buffer, header, copy));
  EXPECT_EQ(buffer, good);

  auto refused = OpenPcx(folder / "bad.pcx", buffer, header, copy);
  ASSERT_TRUE(refused);
  // unreadable is set only when the file could not be read; here it was read and its header
  // refused.
  EXPECT_FALSE(refused->unreadable);
  EXPECT_TRUE(buffer.empty());

  // Both are filled again so that the checks below show a failed read clearing them, rather than
  // finding them empty from the refusal before.
  buffer = good;
  copy.fill(1);
  auto missing = OpenPcx(folder / "missing.pcx", buffer, header, copy);
  ASSERT_TRUE(missing && missing->unreadable);
  EXPECT_EQ(missing->unreadable->path, folder / "missing.pcx");
  EXPECT_FALSE(missing->unreadable->reason.empty());
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(copy, PcxHeaderCopy{});
}

TEST(SetPcx, RefusesAGridLargerThanItsDataCanFillOrASpriteMayTake) {
  // At most 64 cells per byte of pixel data, plus 1,048,576: 1025 x 1024 cells need 16 bytes.
  struct Case {
    const char* name;
    int x_max, y_max, bytes_per_line;
    std::size_t data_bytes;
    const char* reason;  // nullptr: taken
  };
  // 1025 x 1024 is 1,049,600 cells, 1,024 over the free allowance, and 1,024 / 64 = 16 bytes. By
  // the same sum 8192 x 8193 needs 1,032,320 bytes, which it has, so only the 64 MiB limit can
  // refuse it.
  const Case cases[] = {
      {"32767 x 32767 from 10 bytes", 32766, 32766, 32767, 10,
       "the header asks for a grid of 32767 x 32767 cells, more than its 10 bytes of pixel data "
       "can fill"},
      {"at the bound", 1024, 1023, 1024, 16, nullptr},
      {"one byte short of it", 1024, 1023, 1024, 15,
       "the header asks for a grid of 1025 x 1024 cells, more than its 15 bytes of pixel data can "
       "fill"},
      {"1024 x 1024 with no data at all", 1022, 1023, 1024, 0, nullptr},
      // However much data there is, a grid is at most 64 MiB, as every sprite's picture.
      {"8192 x 8192 at the largest", 8191, 8191, 8192, 1'032'192, nullptr},
      {"8192 x 8193 from enough data", 8191, 8192, 8192, 1'032'320,
       "a picture of 8192 x 8193 pixels would take 67117056 bytes decoded, more than the 64 MiB "
       "a sprite may take"},
      {"no rows at all", 32766, -2, 32767, 0, nullptr},
  };
  PixelGrid before(3, 1);
  before.Cells() = {7, 8, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PcxImage image;
    image.x_max = c.x_max;
    image.y_max = c.y_max;
    image.bytes_per_line = c.bytes_per_line;
    // With no palette, data_bytes is exactly the pixel data that the bound counts.
    image.with_palette = false;
    const Taken t = Take(testing::EncodePcxWithCodes(image, Bytes(c.data_bytes, 0xC1)), before);
    if (c.reason == nullptr) {
      EXPECT_FALSE(t.refusal);
      continue;
    }
    ASSERT_TRUE(t.refusal);
    EXPECT_FALSE(t.refusal->unreadable);
    EXPECT_EQ(t.refusal->reason, c.reason);
    EXPECT_TRUE(t.buffer.empty());
    EXPECT_EQ(t.copy, PcxHeaderCopy{});
    EXPECT_EQ(t.grid.Cells(), (Bytes{7, 8, 9}));
  }
}

#ifndef _WIN32  // FIFOs, devices and resource limits
TEST(OpenPcx, AnythingButARegularFileOfAtMost64MiBIsRefusedAtOnce) {
  testing::TempFolder folder;
  // Starts as a valid image, so that a refusal which failed to empty it would let PcxRle decode it
  // over the grid.
  Bytes buffer = testing::EncodePcx(Image(3, 3));
  PixelGrid grid(3, 1);
  grid.Cells() = {7, 8, 9};
  for (const testing::UnreadablePath& c : testing::UnreadablePaths(folder, kLargestPcxFile)) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(testing::InBoundedChild([&] {
      PcxHeader header;
      PcxHeaderCopy copy{};
      const auto refusal = OpenPcx(c.path, buffer, header, copy);
      PcxRle(buffer, header, grid);
      if (!refusal || !refusal->unreadable) return false;
      // The check hands back only true or false, so the reason is printed to show what went wrong.
      std::fprintf(stderr, "%s\n", refusal->unreadable->reason.c_str());
      return refusal->unreadable->too_large == c.too_large &&
             (c.too_large || refusal->unreadable->reason == "not a regular file") &&
             buffer.empty() && grid.Cells() == Bytes{7, 8, 9};
    }));
  }
}
#endif

TEST(OpenPcx, RunningOutOfMemoryRefusesTheImageAndKeepsTheOneShown) {
  testing::TempFolder folder;
  const std::string path = folder / "a.pcx";
  const Bytes file = testing::EncodePcx(Image(5, 3));
  ASSERT_FALSE(platform::WriteWholeFile(path, file));
  PixelGrid grid(3, 1);
  grid.Cells() = {7, 8, 9};
  Bytes buffer;
  PcxHeader header;
  PcxHeaderCopy copy{};
  std::optional<PcxRefusal> read;
  {
    // The inner block limits the failing allocations to this one call; the checks after it build
    // strings and need memory themselves.
    const testing::FailingAllocation failing(0);
    read = OpenPcx(path, buffer, header, copy);
  }
  ASSERT_TRUE(read && read->unreadable);
  EXPECT_EQ(read->unreadable->reason,
            "not enough memory for its " + std::to_string(file.size()) + " bytes");
  EXPECT_TRUE(buffer.empty());

  // The same file opens once memory is back, so the next failure can only come from the decoding.
  ASSERT_FALSE(OpenPcx(path, buffer, header, copy));
  std::optional<PcxRefusal> decoded;
  {
    const testing::FailingAllocation failing(0);
    decoded = PcxRle(buffer, header, grid);
  }
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->unreadable);
  // 5 pixels in lines of 6 make the grid (4 + 6) / 2 + 1 = 6 wide. The new grid must be obtained
  // before the old one is touched, or the checks below would find the earlier image gone.
  EXPECT_EQ(decoded->reason, "not enough memory for a grid of 6 x 3 cells");
  EXPECT_EQ(grid.GridWidth(), 3);
  EXPECT_EQ(grid.GridHeight(), 1);
  EXPECT_EQ(grid.Cells(), (Bytes{7, 8, 9}));
}

}  // namespace
}  // namespace tessaly
