/*
 * Feeds DecodeSprite a format code, stored bytes and a size, and checks the pixels it yields or
 * the reason it gives for refusing. An empty optional means success, which is why calls that
 * should work are wrapped in EXPECT_FALSE. DataOf builds a small valid stream for a format, used
 * by the dispatch and out-of-memory tests. Several refusal tests start with an output holding the
 * cell 42 and look for it afterwards, so a failed decode has to leave the caller's cells alone.
 */
#include "archive/sprite_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/lz5.h"
#include "archive/png_image.h"
#include "archive/rle8.h"
#include "support/failing_allocation.h"
#include "support/sprite_writer.h"

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FormatName, NamesEveryFormatAndTheUnknownByCode) {
  const std::pair<int, const char*> cases[] = {
      {0, "raw"},       {2, "rle8"},         {3, "rle5"},
      {4, "lz5"},       {10, "png_indexed"}, {11, "png_rgb"},
      {12, "png_rgba"}, {1, "unknown (1)"},  {255, "unknown (255)"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(FormatName(code), name) << code;
}

// Two pixels, 7 and 9, in every format.
Bytes DataOf(SpriteFormat format) {
  const Bytes pixels = {7, 9};
  switch (format) {
    case SpriteFormat::Raw:
      return pixels;
    case SpriteFormat::Rle8:
      return EncodeRle8(pixels);
    case SpriteFormat::Lz5:
      return *EncodeLz5(pixels);
    // The PNG formats all end up here, so asking for PngRgb still gives an indexed PNG; the colour
    // check in the next test relies on that.
    default:
      break;
  }
  Bytes png;
  IndexedPng image{2, 1, 2, pixels, {}};
  EXPECT_FALSE(EncodeIndexedPng(image, png));
  // The length is 2, one byte per index. Format 11 gets the same value although its two pixels
  // decode to 8 bytes of RGBA.
  return testing::WithDecodedLength(2, png);
}

TEST(DecodeSprite, PicksTheDecoderByFormat) {
  for (SpriteFormat format :
       {SpriteFormat::Raw, SpriteFormat::Rle8, SpriteFormat::Lz5, SpriteFormat::PngIndexed}) {
    DecodedSprite out;
    EXPECT_FALSE(DecodeSprite(static_cast<std::uint8_t>(format), DataOf(format), 2, 1, out));
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 1);
    EXPECT_FALSE(out.rgba);
    EXPECT_EQ(out.cells, (Bytes{7, 9})) << FormatName(static_cast<std::uint8_t>(format));
  }
  // The PNG formats 11 and 12 give colours whatever the stream holds: here the palette's black.
  DecodedSprite out;
  EXPECT_FALSE(DecodeSprite(11, DataOf(SpriteFormat::PngRgb), 2, 1, out));
  EXPECT_TRUE(out.rgba);
  EXPECT_EQ(out.cells, (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST(DecodeSprite, RefusesRle5AndUnknownFormatsAndKeepsWhatOutHeld) {
  DecodedSprite out{1, 1, false, {42}};
  EXPECT_EQ(DecodeSprite(3, Bytes(10, 0), 2, 2, out), "RLE5 is not supported");
  // Code 1 lies in the gap between 0 and 2, and 13 is the first past 12, so both edges of the
  // known codes are tried.
  EXPECT_EQ(DecodeSprite(1, Bytes(10, 0), 2, 2, out), "the pixel format 1 is unknown");
  EXPECT_EQ(DecodeSprite(13, Bytes(10, 0), 2, 2, out), "the pixel format 13 is unknown");
  EXPECT_EQ(out.cells, Bytes{42});
}

TEST(DecodeSprite, RefusesSizesWithoutPixelsInEveryFormat) {
  // Format 3 is left out because it is refused as unsupported, with a different wording.
  for (std::uint8_t format : {0, 2, 4, 10, 11, 12}) {
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
      DecodedSprite out{1, 1, false, {42}};
      const auto refusal = DecodeSprite(format, Bytes(16, 0), width, height, out);
      ASSERT_TRUE(refusal) << int{format};
      EXPECT_NE(refusal->find("no pixels"), std::string::npos) << *refusal;
      EXPECT_EQ(out.cells, Bytes{42});
    }
  }
}

TEST(RunGridRefusal, TakesUpTo1032CellsADataBytePlusAMargin) {
  // 1,032 x 1,000 + 1,048,576 = 2,080,576 = 1,040,288 x 2.
  EXPECT_FALSE(RunGridRefusal(1'000, 1'040'288, 2));
  // One more column gives 1,040,289 x 2 = 2,080,578 cells, two above the limit.
  EXPECT_TRUE(RunGridRefusal(1'000, 1'040'289, 2));
  // With no data the margin alone counts, and 1024 x 1024 = 1,048,576 fills it exactly.
  EXPECT_FALSE(RunGridRefusal(0, 1024, 1024));
  const auto refusal = RunGridRefusal(3, 65535, 65535);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "a sprite of 65535 x 65535 pixels is more than its 3 bytes of data can fill");
}

TEST(DecodeSprite, RefusesRunGridsBeyondTheirDataInEveryRunFormat) {
  // Five bytes allow 5 x 1,032 + 1,048,576 = 1,053,736 cells. The 8,000,000 asked for exceed that
  // but stay below the 64 MiB cap, so the run rule has to be the one that answers.
  const Bytes data = {0, 0, 0, 0, 1};
  for (std::uint8_t format : {0, 2, 4}) {
    DecodedSprite out;
    EXPECT_EQ(DecodeSprite(format, data, 8000, 1000, out),
              "a sprite of 8000 x 1000 pixels is more than its 5 bytes of data can fill");
  }
}

// However much data a sprite has, no decoder is asked for more than 64 MiB: 8192 x 8192 indices
// or 4096 x 4096 colours. One more row is refused before anything is allocated (4 GiB for the
// largest node).
TEST(DecodeSprite, RefusesPicturesLargerThanASpriteMayTakeInEveryFormat) {
  const Bytes data(70'000, 0);  // enough for the run formats' rule
  struct Case {
    std::uint8_t format;
    int width, height;
    const char* reason;
  };
  // Indices take one byte a pixel: 8192 x 8193 = 67,117,056, one row of 8,192 over the cap.
  // Colours take four: 4096 x 4097 x 4 = 67,125,248. The 65535 square breaks the run rule as well,
  // since 70,000 bytes allow 73,288,576 cells, so its expected wording also fixes that the cap is
  // checked first.
  const Case cases[] = {
      {0, 8192, 8193, "a picture of 8192 x 8193 pixels would take 67117056 bytes decoded"},
      {2, 8193, 8192, "a picture of 8193 x 8192 pixels would take 67117056 bytes decoded"},
      {4, 65535, 65535, "a picture of 65535 x 65535 pixels would take 4294836225 bytes decoded"},
      {10, 8192, 8193, "a picture of 8192 x 8193 pixels would take 67117056 bytes decoded"},
      {11, 4096, 4097, "a picture of 4096 x 4097 pixels would take 67125248 bytes decoded"},
      {12, 4097, 4096, "a picture of 4097 x 4096 pixels would take 67125248 bytes decoded"},
  };
  for (const Case& c : cases) {
    DecodedSprite out{1, 1, false, {42}};
    const std::optional<std::string> refusal = DecodeSprite(c.format, data, c.width, c.height, out);
    ASSERT_TRUE(refusal) << int{c.format};
    EXPECT_EQ(*refusal, std::string(c.reason) + ", more than the 64 MiB a sprite may take");
    EXPECT_EQ(out.cells, Bytes{42});
  }
  DecodedSprite largest;
  EXPECT_FALSE(DecodeSprite(4, data, 8192, 8192, largest));
  EXPECT_EQ(largest.cells.size(), std::size_t{8192} * 8192);
}

TEST(DecodeSprite, RunningOutOfMemoryIsARefusal) {
  for (std::uint8_t format : {0, 2, 4, 10}) {
    const Bytes data = DataOf(static_cast<SpriteFormat>(format));
    // Each pass makes a later allocation fail, until a decode finishes without reaching the
    // failing one. That last pass must succeed and ends the loop, so the test needs no fixed count
    // of allocations.
    for (std::size_t nth = 0;; ++nth) {
      DecodedSprite out{1, 1, false, {42}};
      std::optional<std::string> refusal;
      bool failed = false;
      {
        // The guard lives in its own block so that the test's messages and checks allocate
        // normally; the input was built before it for the same reason.
        const testing::FailingAllocation failing(nth);
        refusal = DecodeSprite(format, data, 2, 1, out);
        failed = failing.Failed();
      }
      if (!failed) {
        EXPECT_FALSE(refusal);
        break;
      }
      ASSERT_TRUE(refusal) << int{format} << " allocation " << nth;
      EXPECT_EQ(out.cells, Bytes{42});
    }
  }
}

}  // namespace
}  // namespace tessaly
