/*
 * Checks the PNG encoders and DecodePng against each other and against streams that libpng writes
 * directly, so that kinds the encoders are not shown to produce are decoded too. A test builds a
 * stream, puts a length field in front with Stored and decodes it into a DecodedSprite whose cells
 * are either palette indices or RGBA bytes. The encoders and the decoder return an empty optional
 * on success, hence EXPECT_FALSE for calls that must work. Tests of refusals fill the output with
 * 42 first, to show that a failed call leaves it alone.
 */
#include "archive/png_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include "support/pcx_writer.h"
#include "support/sprite_writer.h"
#include "support/temp_folder.h"

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG stream of any kind libpng writes: rows of packed samples as the colour type and bit
// depth lay them out.
struct Kind {
  int colorType;
  // Bits per sample, not per pixel: RGB at depth 16 takes 6 bytes a pixel.
  int bitDepth;
  bool interlaced = false;
  bool transparentZero = false;  // a tRNS chunk making index or grey 0 transparent
};

// libpng hands over the stream in pieces, so each is appended to the vector that png_set_write_fn
// registered as the io pointer.
void Collect(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Writes the rows with libpng alone, independently of the encoders under test. Each row must hold
// at least the packed bytes of its width, since libpng reads them through bare pointers. The rows
// are not const because png_write_image takes non-const pointers.
Bytes WritePngOfKind(int width, int height, const Kind& kind, std::vector<Bytes>& rows) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must be set before the calls that write. A
  // failure marks the test as failed and returns an empty stream.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng failed";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &Collect, nullptr);
  png_set_IHDR(png, info, width, height, kind.bitDepth, kind.colorType,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color colors[256];
    // Red repeats the index, so a decoded colour tells which entry it came from: index 3 becomes
    // 3, 9, 9.
    for (int i = 0; i < 256; ++i) colors[i] = {static_cast<png_byte>(i), 9, 9};
    png_set_PLTE(png, info, colors, 1 << kind.bitDepth);
  }
  png_byte alpha = 0;
  png_color_16 grey{};
  // A palette image uses the alpha array, whose single entry covers index 0 and leaves the others
  // opaque; a grey image uses the grey sample instead.
  if (kind.transparentZero) png_set_tRNS(png, info, &alpha, 1, &grey);
  png_write_info(png, info);
  if (kind.interlaced) png_set_interlace_handling(png);
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes Stored(const Bytes& png) {
  return testing::WithDecodedLength(0, png);
}

TEST(DecodePng, TakesTheIndicesOfIndexedAndGreyImagesOfEveryDepth) {
  // 5 x 3 pixels, each the index x + 5y cut to the depth; the rows packed as libpng writes them.
  for (const Kind& kind :
       {Kind{PNG_COLOR_TYPE_PALETTE, 8}, Kind{PNG_COLOR_TYPE_PALETTE, 4},
        Kind{PNG_COLOR_TYPE_PALETTE, 1}, Kind{PNG_COLOR_TYPE_GRAY, 8}, Kind{PNG_COLOR_TYPE_GRAY, 2},
        Kind{PNG_COLOR_TYPE_PALETTE, 8, true}, Kind{PNG_COLOR_TYPE_PALETTE, 2, true, true}}) {
    // The mask keeps values within the depth: at 2 bits it is 3, so the pixel at x 0, y 1 has 5 &
    // 3 = 1.
    const int most = (1 << kind.bitDepth) - 1;
    Bytes expected;
    std::vector<Bytes> rows(3, Bytes(5, 0));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const int value = (x + 5 * y) & most;
        expected.push_back(static_cast<std::uint8_t>(value));
        const int bit = x * kind.bitDepth;
        // The leftmost pixel takes the highest bits of a byte. At depth 2, x 3 starts at bit 6 and
        // is shifted by 0, while x 4 starts at bit 8 and goes to the next byte, shifted by 6.
        rows[y][bit / 8] |= static_cast<std::uint8_t>(value << (8 - kind.bitDepth - bit % 8));
      }
    }
    DecodedSprite out;
    EXPECT_FALSE(DecodePng(Stored(WritePngOfKind(5, 3, kind, rows)), 5, 3, false, out));
    EXPECT_FALSE(out.rgba);
    // Cells are one byte per pixel with the raw sample: a 2-bit grey of 3 stays 3 and is not
    // scaled to 255, and transparency does not change an index.
    EXPECT_EQ(out.cells, expected) << kind.colorType << " of " << kind.bitDepth;
  }
}

// Samples of 16 bits are stored high byte first, so 1, 0 is 0x0100 and must come out as 1.
TEST(DecodePng, GivesEveryKindAsRedGreenBlueAlpha) {
  struct Case {
    const char* name;
    Kind kind;
    Bytes row;      // one row of 2 pixels as stored
    Bytes decoded;  // the 2 pixels as RGBA
  } cases[] = {
      {"RGB gets alpha 255",
       {PNG_COLOR_TYPE_RGB, 8},
       {1, 2, 3, 4, 5, 6},
       {1, 2, 3, 255, 4, 5, 6, 255}},
      {"RGBA",
       {PNG_COLOR_TYPE_RGB_ALPHA, 8},
       {1, 2, 3, 0, 4, 5, 6, 128},
       {1, 2, 3, 0, 4, 5, 6, 128}},
      {"16-bit RGB",
       {PNG_COLOR_TYPE_RGB, 16},
       {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0},
       {1, 2, 3, 255, 4, 5, 6, 255}},
      {"grey with alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {7, 8, 9, 10}, {7, 7, 7, 8, 9, 9, 9, 10}},
      {"indexed, colour 0 transparent",
       {PNG_COLOR_TYPE_PALETTE, 8, false, true},
       {0, 3},
       {0, 9, 9, 0, 3, 9, 9, 255}},
  };
  for (Case& c : cases) {
    std::vector<Bytes> rows = {c.row};
    DecodedSprite out;
    EXPECT_FALSE(DecodePng(Stored(WritePngOfKind(2, 1, c.kind, rows)), 2, 1, true, out)) << c.name;
    EXPECT_TRUE(out.rgba);
    EXPECT_EQ(out.cells, c.decoded) << c.name;
  }
}

TEST(DecodePng, RoundTripsWhatTheEncodersWrite) {
  const Bytes figure = testing::FigurePixels(33, 21);
  Bytes png;
  ASSERT_FALSE(EncodeIndexedPng({33, 21, 33, figure, testing::RampPalette()}, png));
  DecodedSprite out;
  EXPECT_FALSE(DecodePng(Stored(png), 33, 21, false, out));
  EXPECT_EQ(out.cells, figure);

  Bytes rgba(33 * 21 * 4);
  // The product wraps at 256, so i = 37 gives 259 - 256 = 3. Alpha varies along with the colours,
  // so a decoder that multiplied colours by alpha would fail here.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_FALSE(EncodeRgbaPng(33, 21, rgba, png));
  EXPECT_FALSE(DecodePng(Stored(png), 33, 21, true, out));
  EXPECT_EQ(out.cells, rgba);
}

TEST(EncodeIndexedPng, TakesRowsOfAnyStride) {
  // A 2 x 2 image in rows of 3 indices: the third of each row is not part of it.
  const Bytes indices = {1, 2, 99, 3, 4, 99};
  Bytes png;
  ASSERT_FALSE(EncodeIndexedPng({2, 2, 3, indices, {}}, png));
  DecodedSprite out;
  EXPECT_FALSE(DecodePng(Stored(png), 2, 2, false, out));
  EXPECT_EQ(out.cells, (Bytes{1, 2, 3, 4}));
}

TEST(EncodePng, RefusesImagesWithoutPixelsOrTooFewOfThem) {
  Bytes png = {42};
  EXPECT_TRUE(EncodeIndexedPng({0, 2, 0, Bytes(4, 0), {}}, png));
  EXPECT_TRUE(EncodeIndexedPng({2, 2, 1, Bytes(4, 0), {}}, png));  // a stride below the width
  EXPECT_TRUE(EncodeIndexedPng({2, 2, 2, Bytes(3, 0), {}}, png));
  // A 2 x 2 RGBA image needs 16 bytes; this is one short.
  EXPECT_TRUE(EncodeRgbaPng(2, 2, Bytes(15, 0), png));
  EXPECT_TRUE(EncodeRgbaPng(2, -1, Bytes(16, 0), png));
  EXPECT_EQ(png, Bytes{42});

  const testing::TempFolder folder;
  const auto failure = WriteRgbaPng(folder / "x.png", 2, 2, Bytes(15, 0));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->refused);
  EXPECT_EQ(failure->reason, "the image has no pixels to write");
}

TEST(DecodePng, RefusesSizesOtherThanTheNodesAndOver16384ASide) {
  Bytes png;
  ASSERT_FALSE(EncodeIndexedPng({3, 2, 3, Bytes(6, 1), {}}, png));
  DecodedSprite out{1, 1, false, {42}};
  // Both sizes have 6 pixels, so comparing pixel counts alone would not catch the swap.
  EXPECT_EQ(DecodePng(Stored(png), 2, 3, false, out), "the PNG is 3 x 2 pixels, its sprite 2 x 3");
  EXPECT_TRUE(DecodePng(Stored(png), 3, 3, false, out));
  // The PNG is also the wrong size here, yet the message must name the limit.
  const auto over = DecodePng(Stored(png), 16385, 2, true, out);
  ASSERT_TRUE(over);
  EXPECT_NE(over->find("over 16384"), std::string::npos) << *over;
  EXPECT_EQ(out.cells, Bytes{42});
}

TEST(DecodePng, RefusesAnIndexedSpriteOfColours) {
  std::vector<Bytes> rows = {Bytes(6, 1)};
  DecodedSprite out;
  EXPECT_EQ(
      DecodePng(Stored(WritePngOfKind(2, 1, {PNG_COLOR_TYPE_RGB, 8}, rows)), 2, 1, false, out),
      "an indexed sprite holds a PNG without palette indices");
}

TEST(DecodePng, LeavesTheRowsThatDataEndsBefore0) {
  Bytes indices(40 * 30);
  unsigned state = 3;
  // Noise hardly compresses, so half of the image data still holds some whole rows but not all 30.
  for (std::uint8_t& i : indices) i = static_cast<std::uint8_t>((state = state * 69069u + 1) >> 24);
  Bytes png;
  ASSERT_FALSE(EncodeIndexedPng({40, 30, 40, indices, {}}, png));
  // Cut in the middle of the image data: some rows come whole, the rest stay 0.
  const std::size_t idat = static_cast<std::size_t>(
      std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1) - png.begin());
  ASSERT_LT(idat, png.size());
  // The chunk length is stored high byte first in the 4 bytes before the type. The low two are
  // enough for the data of 1200 pixels.
  const std::size_t idatLength = png[idat - 2] * 256u + png[idat - 1];
  const Bytes cut(png.begin(),
                  png.begin() + static_cast<std::ptrdiff_t>(idat + 4 + idatLength / 2));
  DecodedSprite out;
  EXPECT_EQ(DecodePng(Stored(cut), 40, 30, false, out), std::nullopt);
  ASSERT_EQ(out.cells.size(), indices.size());
  std::size_t whole = 0;
  while (whole < 30 && std::equal(indices.begin() + whole * 40, indices.begin() + whole * 40 + 40,
                                  out.cells.begin() + whole * 40)) {
    ++whole;
  }
  EXPECT_GT(whole, 0u);
  EXPECT_LT(whole, 30u);
  // The row where the data stops must be all 0 as well, not partly filled.
  EXPECT_TRUE(std::all_of(out.cells.begin() + whole * 40, out.cells.end(),
                          [](std::uint8_t c) { return c == 0; }));
}

TEST(DecodePng, RefusesDamagedStreams) {
  Bytes png;
  ASSERT_FALSE(EncodeIndexedPng({4, 4, 4, Bytes(16, 3), {}}, png));
  Bytes crc = png;
  // The stream ends with a 12-byte IEND chunk, preceded by the 4-byte checksum of the image data,
  // so 20 from the end is the fourth last data byte.
  crc[png.size() - 20] ^= 0x55;  // inside the image data, whose checksum then fails
  Bytes signature = png;
  signature[1] = 'Q';
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"a damaged chunk", Stored(crc)},
      {"no PNG signature", Stored(signature)},
      {"a header cut short", Stored(Bytes(png.begin(), png.begin() + 20))},
      {"nothing after the length field", Bytes{0, 0, 0, 0}},
      {"not even a length field", Bytes{1, 2}},
  };
  // Unlike data that merely ends early, these fail and leave the output as it was. The 20-byte
  // header stops after the signature, the chunk length and type, and the width.
  for (const Case& c : cases) {
    DecodedSprite out{1, 1, false, {42}};
    EXPECT_TRUE(DecodePng(c.data, 4, 4, false, out)) << c.name;
    EXPECT_EQ(out.cells, Bytes{42}) << c.name;
  }
}

TEST(WriteIndexedPng, WritesTheEncodedFile) {
  const testing::TempFolder folder;
  const Bytes figure = testing::FigurePixels(9, 7);
  const IndexedPng image{9, 7, 9, figure, testing::RampPalette()};
  ASSERT_FALSE(WriteIndexedPng(folder / "f.png", image));
  Bytes written, encoded;
  ASSERT_FALSE(platform::ReadWholeFile(folder / "f.png", written, platform::kMiB));
  ASSERT_FALSE(EncodeIndexedPng(image, encoded));
  EXPECT_EQ(written, encoded);
}

}  // namespace
}  // namespace tessaly
