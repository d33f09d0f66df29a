#include "sprmaker/sff_maker.h"

#include <gtest/gtest.h>

#include "archive/little_endian.h"
#include "support/pcx_writer.h"

namespace tessaly::sprmaker {
namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(ReadI32(bytes, at));
}

// A 3 x 2 image whose palette is the ramp with entry 0 set to the shade.
std::vector<std::uint8_t> Image(std::uint8_t shade, unsigned seed = 1) {
  testing::PcxImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = testing::MixedPixels(3, 2, seed);
  image.palette = testing::RampPalette();
  image.palette[0] = shade;
  return testing::EncodePcx(image);
}

struct Subfile {
  std::uint32_t link;
  std::uint8_t flag;
  std::uint32_t length = 0;
};

// Walks the chain, checking that offsets and lengths agree and the last one ends the file.
std::vector<Subfile> Walk(const std::vector<std::uint8_t>& sff) {
  std::vector<Subfile> subfiles;
  std::size_t at = 512;
  for (std::uint32_t i = 0; i < U32(sff, 20); ++i) {
    std::uint32_t next = U32(sff, at);
    std::uint32_t length = U32(sff, at + 4);
    EXPECT_EQ(next, at + 32 + length) << "subfile " << i;
    subfiles.push_back({ReadU16(sff, at + 16), sff[at + 18], length});
    at = next;
  }
  EXPECT_EQ(at, sff.size());
  return subfiles;
}

TEST(SffMaker, WritesTheHeaderAndSubfileFields) {
  std::vector<SpriteEntry> sprites = {{5, "a.pcx", 9000, 1, -2, 300},
                                      {10, "b.pcx", 65535, 65535, -32768, 32767},
                                      {15, "c.pcx", 9000, 2, 0, 0}};
  auto made = MakeSff(sprites, {Image(1), Image(2), Image(3)});
  const auto& sff = std::get<MadeSff>(made);
  EXPECT_EQ(std::string(sff.bytes.begin(), sff.bytes.begin() + 12),
            std::string("TessalySFF\0\0", 12));
  EXPECT_EQ(U32(sff.bytes, 12), 1u);
  EXPECT_EQ(U32(sff.bytes, 16), 2u);  // groups 9000 and 65535
  EXPECT_EQ(U32(sff.bytes, 20), 3u);
  EXPECT_EQ(U32(sff.bytes, 24), 512u);
  EXPECT_EQ(sff.bytes[32], 1);
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 8), 0xFFFEu);
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 10), 300u);
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 12), 9000u);
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 14), 1u);
  std::vector<std::uint8_t> a = Image(1);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), sff.bytes.begin() + 512 + 32));
  std::size_t second = U32(sff.bytes, 512);
  EXPECT_EQ(ReadU16(sff.bytes, second + 8), 0x8000u);
  EXPECT_EQ(ReadU16(sff.bytes, second + 10), 0x7FFFu);
  EXPECT_EQ(ReadU16(sff.bytes, second + 12), 65535u);
  Walk(sff.bytes);
  ASSERT_EQ(sff.log.size(), 3u);
  EXPECT_EQ(sff.log[0], "sprite 0: a.pcx, group 9000, item 1, axis -2,300, own palette");
}

TEST(SffMaker, SharesThePaletteOfTheFirstPairAndLinksRepeatedFiles) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::uint8_t>> sprites;  // PCX file and palette shade
    std::vector<Subfile> expected;                              // link, flag; length by rule
  };
  const Case cases[] = {
      {"portraits, then shared, then own",
       {{"p0", 1}, {"p1", 2}, {"s0", 9}, {"s1", 9}, {"s2", 9}, {"o0", 4}, {"s3", 9}},
       {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 1}}},
      {"no two neighbours alike", {{"a", 1}, {"b", 2}, {"c", 1}}, {{0, 0}, {0, 0}, {0, 0}}},
      {"before the owner stays whole",
       {{"a", 9}, {"b", 1}, {"c", 9}, {"d", 9}},
       {{0, 0}, {0, 0}, {0, 0}, {0, 1}}},
      {"links take the flag of their target",
       {{"a", 1}, {"s0", 9}, {"s1", 9}, {"s1", 9}, {"s0", 9}, {"a", 1}},
       {{0, 0}, {0, 0}, {0, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {"a link does not make the pair",
       {{"a", 1}, {"b", 9}, {"b", 9}, {"c", 9}},
       {{0, 0}, {0, 0}, {1, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<SpriteEntry> sprites;
    std::vector<std::vector<std::uint8_t>> images;
    for (const auto& [file, shade] : c.sprites) {
      sprites.push_back({1, file, 0, 0, 0, 0});
      images.push_back(Image(shade, static_cast<unsigned>(file.size() + file.back())));
    }
    auto made = MakeSff(sprites, images);
    std::vector<Subfile> walked = Walk(std::get<MadeSff>(made).bytes);
    ASSERT_EQ(walked.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < walked.size(); ++i) {
      EXPECT_EQ(walked[i].link, c.expected[i].link) << c.name << ", subfile " << i;
      EXPECT_EQ(walked[i].flag, c.expected[i].flag) << c.name << ", subfile " << i;
      std::size_t length = walked[i].link != 0   ? 0
                           : walked[i].flag == 1 ? images[i].size() - 768
                                                 : images[i].size();
      EXPECT_EQ(walked[i].length, length) << c.name << ", subfile " << i;
    }
  }
}

}  // namespace
}  // namespace tessaly::sprmaker
