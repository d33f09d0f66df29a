#include "archive/rle8.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/little_endian.h"
#include "support/pcx_writer.h"
#include "support/sprite_reference.h"
#include "support/sprite_writer.h"

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The length field says 0, yet full pictures are expected, so the decoder has to stop by the
// sprite's size.
Bytes Data(const Bytes& codes) {
  return testing::WithDecodedLength(0, codes);
}

DecodedSprite Decode(const Bytes& data, int width, int height) {
  DecodedSprite out;
  EXPECT_FALSE(DecodeRle8(data, width, height, out));
  return out;
}

TEST(DecodeRle8, RoundTripsImagesOfEveryIndex) {
  struct Image {
    int width, height;
    Bytes pixels;
  };
  const Image images[] = {
      {1, 1, {0x45}},  // a single index whose top bits are 01 takes a run code
      {37, 29, testing::FigurePixels(37, 29)},
      {64, 40, testing::MixedPixels(64, 40, 3)},  // runs over 63, indices 0 to 255
      {200, 3, Bytes(600, 0x7F)},
  };
  for (const Image& image : images) {
    const Bytes data = EncodeRle8(image.pixels);
    EXPECT_EQ(Decode(data, image.width, image.height).cells, image.pixels) << image.width;
  }
}

TEST(DecodeRle8, FollowsTheCodesAsTheyAre) {
  // A code from 0x40 to 0x7F holds a run length in its low six bits, and the next byte is the
  // index: 0x44 0x09 writes four 9s, while 0x7F 0x05 asks for 63 cells and gets the 6 there are.
  struct Case {
    const char* name;
    Bytes codes;
    Bytes cells;  // of a 3 x 2 sprite
  } cases[] = {
      {"single pixels, 0xC0 and above included",
       {0x00, 0x3F, 0x80, 0xC0, 0xFF, 0x01},
       {0x00, 0x3F, 0x80, 0xC0, 0xFF, 0x01}},
      {"a run crosses into the next row", {0x01, 0x44, 0x09, 0x02}, {1, 9, 9, 9, 9, 2}},
      {"a run is cut at the last cell", {0x7F, 0x05, 0x03}, {5, 5, 5, 5, 5, 5}},
      {"a run of 0 writes nothing", {0x40, 0x07, 0x08}, {8, 0, 0, 0, 0, 0}},
      {"a run code without its value", {0x04, 0x43}, {4, 0, 0, 0, 0, 0}},
      {"data ends early", {0x42, 0x06}, {6, 6, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Data(c.codes), 3, 2).cells, c.cells) << c.name;
  }
  // Data without even the length field gives an empty picture.
  EXPECT_EQ(Decode(Bytes{0, 0}, 3, 2).cells, Bytes(6, 0));
}

TEST(DecodeRle8, AgreesWithThePlainDecodingOnEveryCutOfTheData) {
  const Bytes pixels = testing::MixedPixels(23, 7, 5);
  const Bytes whole = EncodeRle8(pixels);
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(Decode(cut, 23, 7).cells, testing::Rle8OnePacketAtATime(cut, pixels.size()))
        << length;
  }
}

// Images of every size and of all 256 indices, with runs, noise and repeats: each encodes to codes
// that both our decoder and the plain one take back to exactly its pixels, after the length field
// that counts them.
TEST(EncodeRle8, EveryGeneratedImageDecodesToItsPixels) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const int width = 1 + static_cast<int>(seed * 37 % 150);
    const int height = 1 + static_cast<int>(seed * 11 % 40);
    const Bytes pixels = testing::GeneratedPixels(seed, std::size_t(width) * height, 256);
    const Bytes data = EncodeRle8(pixels);
    EXPECT_EQ(ReadU32(data, 0), pixels.size()) << seed;
    EXPECT_EQ(Decode(data, width, height).cells, pixels) << seed;
    EXPECT_EQ(testing::Rle8OnePacketAtATime(data, pixels.size()), pixels) << seed;
  }
  EXPECT_EQ(EncodeRle8({}), Bytes(4, 0));
}

}  // namespace
}  // namespace tessaly
