#include "archive/lz5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "archive/little_endian.h"
#include "platform/file_io.h"
#include "support/sample_archives.h"
#include "support/sprite_reference.h"
#include "support/sprite_writer.h"

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The stored length is 0 here, yet the tests expect whole pictures: the cell count has to come
// from width and height.
Bytes Data(const Bytes& packets) {
  return testing::WithDecodedLength(0, packets);
}

DecodedSprite Decode(const Bytes& data, int width, int height) {
  DecodedSprite out;
  EXPECT_FALSE(DecodeLz5(data, width, height, out));
  return out;
}

struct Image {
  const char* name;
  int width, height;
  Bytes pixels;
};

// 32 colours in a pattern that repeats every period pixels, for copies from that far back.
Bytes Repeating(std::size_t count, std::size_t period) {
  Bytes pixels(count);
  for (std::size_t i = 0; i < count; ++i)
    pixels[i] = static_cast<std::uint8_t>(i % period * 7 % 32);
  return pixels;
}

// The fixed start value gives the same pixels in each run; the shift leaves the top 5 of 32 bits,
// a colour from 0 to 31.
Bytes Noise(std::size_t count) {
  Bytes pixels(count);
  unsigned state = 7;
  for (std::uint8_t& p : pixels)
    p = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 27);
  return pixels;
}

std::vector<Image> Images() {
  return {
      {"one pixel", 1, 1, {31}},
      {"figure", 37, 29, testing::FigurePixels(37, 29)},
      {"figure of more than a few groups", 90, 40, testing::FigurePixels(90, 40)},
      {"large figure", 160, 120, testing::FigurePixels(160, 120)},
      {"one colour, longer than the longest run", 700, 2, Bytes(1400, 3)},
      {"a pattern 1,000 pixels long", 250, 12, Repeating(3000, 1000)},
      {"a pattern 200 pixels long", 100, 10, Repeating(1000, 200)},
      // Copies that overlap what they write, from fewer pixels back than a block of stores.
      {"a pattern 11 pixels long", 100, 30, Repeating(3000, 11)},
      {"a pattern 3 pixels long", 100, 30, Repeating(3000, 3)},
      {"noise", 31, 17, Noise(31 * 17)},
  };
}

TEST(DecodeLz5, RoundTripsImagesThatUseEveryKindOfPacket) {
  testing::Lz5Packets seen;
  for (const Image& image : Images()) {
    const Bytes data = *EncodeLz5(image.pixels);
    EXPECT_EQ(Decode(data, image.width, image.height).cells, image.pixels) << image.name;
    const testing::Lz5Decoding plain = testing::Lz5OnePacketAtATime(data, image.pixels.size());
    EXPECT_EQ(plain.cells, image.pixels) << image.name;
    seen.shortRuns += plain.packets.shortRuns;
    seen.longRuns += plain.packets.longRuns;
    seen.shortCopies += plain.packets.shortCopies;
    seen.longCopies += plain.packets.longCopies;
    seen.foursAcrossControlBytes += plain.packets.foursAcrossControlBytes;
    seen.foursAroundLongCopies += plain.packets.foursAroundLongCopies;
  }
  EXPECT_GT(seen.shortRuns, 0);
  EXPECT_GT(seen.longRuns, 0);
  EXPECT_GT(seen.shortCopies, 0);
  EXPECT_GT(seen.longCopies, 0);
  EXPECT_GT(seen.foursAcrossControlBytes, 0);
  EXPECT_GT(seen.foursAroundLongCopies, 0);
}

// Pixels copied from offset back, one at a time.
void CopyBack(Bytes& pixels, std::size_t offset, std::size_t length) {
  // The size grows with each push, so the source moves on too and may reach pixels just written:
  // offset 1 with length 2 repeats the last pixel twice.
  for (std::size_t k = 0; k < length; ++k) pixels.push_back(pixels[pixels.size() - offset]);
}

TEST(DecodeLz5, RecycledBitsGiveTheFourthShortCopyItsOffset) {
  // 31 runs of 7 pixels, colours 1 to 31; then four short copies, a long copy among them and a
  // control byte between the first and the second. The first three carry the bit pairs 10, 00
  // and 11, the fourth 01: its offset is 0b10001101 + 1 = 142.
  Bytes packets;
  Bytes expected;
  for (int colour = 1; colour <= 31; ++colour) {
    // Each control byte serves eight packets. Colours 25 to 31 are only seven runs, so in the
    // fourth byte the top bit, 0x80, marks the copy that follows them.
    if ((colour - 1) % 8 == 0) packets.push_back(colour == 25 ? 0x80 : 0x00);
    packets.push_back(static_cast<std::uint8_t>(7 << 5 | colour));
    expected.insert(expected.end(), 7, static_cast<std::uint8_t>(colour));
  }
  packets.insert(packets.end(), {0x81, 199});  // 2 pixels from 200 back
  CopyBack(expected, 200, 2);
  packets.push_back(0x0F);                   // four copies
  packets.insert(packets.end(), {0x01, 0});  // 2 pixels from 1 back
  CopyBack(expected, 1, 2);
  packets.insert(packets.end(), {0xC1, 1});  // 2 pixels from 2 back
  CopyBack(expected, 2, 2);
  packets.insert(packets.end(), {0x00, 216, 0});  // long: 3 pixels from 217 back
  CopyBack(expected, 217, 3);
  // As the fourth short copy it has no offset byte: its own pair 01 completes the 10, 00 and 11
  // kept from the other three.
  packets.push_back(0x41);  // the fourth: 2 pixels from 142 back
  CopyBack(expected, 142, 2);
  ASSERT_EQ(expected.size(), 228u);
  // Pixel 226 comes from 226 - 142 = 84, which lies in run 84 / 7 = 12 counted from 0, so its
  // colour is 13.
  EXPECT_EQ(expected[226], 13);
  EXPECT_EQ(Decode(Data(packets), 228, 1).cells, expected);
}

TEST(DecodeLz5, FollowsThePacketsAsTheyAre) {
  struct Case {
    const char* name;
    Bytes packets;
    Bytes cells;  // of a 4 x 3 sprite
  } cases[] = {
      {"a copy overlapping what it writes repeats a pattern",
       {0x04, 0x25, 0x26, 0x03, 0x01},
       {5, 6, 5, 6, 5, 6, 0, 0, 0, 0, 0, 0}},
      {"a long run is cut at the last cell", {0x00, 0x07, 200}, Bytes(12, 7)},
      {"a long copy is cut at the last cell", {0x02, 0x29, 0x00, 0x00, 255}, Bytes(12, 9)},
      {"a long run without its count", {0x00, 0x21, 0x07}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a long copy without its length",
       {0x02, 0x21, 0x00, 0x00},
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a short copy without its offset", {0x02, 0x21, 0x01}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"packets after the last cell are not read", {0x00, 0x00, 10, 0x01}, Bytes(12, 0)},
      {"a control byte with no packets after it",
       {0x00, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0xFF},
       {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}},
  };
  // In the first case 0x04 makes the third packet a copy: after 5 and 6, 0x03 asks for 4 pixels
  // from 1 + 1 back, giving 5, 6, 5, 6. Data that ends inside a packet drops that packet, and
  // cells not reached stay 0.
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Data(c.packets), 4, 3).cells, c.cells) << c.name;
  }
}

TEST(DecodeLz5, RefusesACopyFromBeforeTheFirstPixelAndKeepsWhatOutHeld) {
  const Bytes cases[] = {
      {0x01, 0x01, 0x00},              // a short copy at pixel 0
      {0x02, 0x21, 0x02, 0x01},        // 2 back at pixel 1
      {0x02, 0x21, 0x40, 0x00, 0x00},  // a long copy 257 back at pixel 1
  };
  for (const Bytes& packets : cases) {
    // Two of the cases decode a pixel before the refusal; that pixel must not reach out, which
    // still has to hold its 42.
    DecodedSprite out{1, 1, false, {42}};
    const auto refusal = DecodeLz5(Data(packets), 4, 3, out);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("before the first pixel"), std::string::npos) << *refusal;
    EXPECT_EQ(out.cells, Bytes{42});
  }
  // A copy from just the pixels written so far is fine.
  EXPECT_EQ(Decode(Data({0x02, 0x21, 0x00, 0x00, 0x00}), 4, 1).cells, Bytes(4, 1));
}

TEST(DecodeLz5, CutsDataForALargerImageAtTheLastCell) {
  for (const Image& image : Images()) {
    const Bytes data = *EncodeLz5(image.pixels);
    const int height = std::max(1, image.height / 3);
    const Bytes first(image.pixels.begin(), image.pixels.begin() + image.width * height);
    EXPECT_EQ(Decode(data, image.width, height).cells, first) << image.name;
  }
}

TEST(DecodeLz5, AgreesWithThePlainDecodingOnEveryCutOfTheData) {
  for (const Image& image : Images()) {
    if (image.pixels.size() > 4000) continue;
    const Bytes whole = *EncodeLz5(image.pixels);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_EQ(Decode(cut, image.width, image.height).cells,
                testing::Lz5OnePacketAtATime(cut, image.pixels.size()).cells)
          << image.name << " cut at " << length;
    }
  }
}

// Images of every size from one pixel to a few thousand, with runs, noise and repeats from near
// and far: each encodes to a stream that both our decoder and the plain one take back to exactly
// its pixels, whose length field is its count of pixels.
TEST(EncodeLz5, EveryGeneratedImageDecodesToItsPixels) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const int width = 1 + static_cast<int>(seed * 37 % 150);
    const int height = 1 + static_cast<int>(seed * 11 % 40);
    const Bytes pixels = testing::GeneratedPixels(seed, std::size_t(width) * height, 32);
    const std::optional<Bytes> data = EncodeLz5(pixels);
    ASSERT_TRUE(data) << seed;
    EXPECT_EQ(ReadU32(*data, 0), pixels.size()) << seed;
    EXPECT_EQ(Decode(*data, width, height).cells, pixels) << seed;
    EXPECT_EQ(testing::Lz5OnePacketAtATime(*data, pixels.size()).cells, pixels) << seed;
  }
  const std::optional<Bytes> empty = EncodeLz5({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Bytes(4, 0));
}

TEST(EncodeLz5, TakesOnlyIndicesBelow32) {
  Bytes pixels = testing::FigurePixels(40, 30);
  EXPECT_TRUE(EncodeLz5(pixels));
  for (std::uint8_t index : {32, 64, 255}) {
    pixels[pixels.size() - 1] = index;
    EXPECT_FALSE(EncodeLz5(pixels)) << int{index};
  }
}

// The real character's LZ5 sprites, decoded and encoded again, take at most a tenth more bytes
// than the tool that made them stored.
TEST(EncodeLz5, ReEncodesTheSampleCharacterWithinATenthOfItsStoredSize) {
  const std::optional<std::string> path = testing::SampleArchive("jen.sff");
  if (!path) GTEST_SKIP() << "jen.sff, the sample archive beside the repository, is not there";
  Bytes file;
  ASSERT_FALSE(platform::ReadWholeFile(*path, file, 64 * platform::kMiB));
  const std::uint32_t table = ReadU32(file, 36), count = ReadU32(file, 40);
  const std::uint32_t ldata = ReadU32(file, 52);
  std::size_t stored = 0, encoded = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = table + 28 * std::size_t{i};
    const std::uint32_t offset = ReadU32(file, at + 16), length = ReadU32(file, at + 20);
    if (file[at + 14] != 4 || length == 0) continue;
    const int width = ReadU16(file, at + 4), height = ReadU16(file, at + 6);
    const std::span<const std::uint8_t> data(file.data() + ldata + offset, length);
    const Bytes pixels = Decode(Bytes(data.begin(), data.end()), width, height).cells;
    const std::optional<Bytes> again = EncodeLz5(pixels);
    ASSERT_TRUE(again) << "sprite " << i;
    EXPECT_EQ(Decode(*again, width, height).cells, pixels) << "sprite " << i;
    stored += length;
    encoded += again->size();
  }
  ASSERT_GT(stored, 0u);
  EXPECT_LE(static_cast<double>(encoded), 1.10 * static_cast<double>(stored))
      << encoded << " bytes against " << stored << " stored";
  std::cout << "LZ5 of jen.sff encoded again: " << encoded << " bytes against " << stored
            << " stored (" << static_cast<double>(encoded) / static_cast<double>(stored) << ")\n";
}

}  // namespace
}  // namespace tessaly
