/*
 * Lays out version-1 SFF files in memory from small generated PCX images and checks the bytes that
 * come out. Lay hands MakeSff three callbacks, one that finds an image by its path, one that
 * collects the bytes and one that collects the log, and keeps the errors beside them. Walk then
 * follows the chain of subfiles from offset 512 and returns the links, palette flags and lengths
 * for the tests to compare. The tests of unreadable files and of exhausted memory call MakeSff
 * directly, since they need callbacks of their own.
 */
#include "sprmaker/sff_maker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/little_endian.h"
#include "support/failing_allocation.h"
#include "support/pcx_writer.h"

namespace tessaly::sprmaker {
namespace {

// The cast keeps the 32 bits and drops only the sign, so that offsets compare with unsigned
// numbers.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(ReadI32(bytes, at));
}

// The range is half open: 33 to 512 looks at bytes 33 to 511.
bool AllZero(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(to),
                     [](std::uint8_t b) { return b == 0; });
}

// A 3 x 2 image whose palette is the ramp with entry 0 set to the shade.
std::vector<std::uint8_t> Image(std::uint8_t shade, unsigned seed = 1) {
  testing::PcxImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = testing::MixedPixels(3, 2, seed);
  image.palette = testing::RampPalette();
  // Images of one seed and different shades differ in this single palette byte, which is enough to
  // make them different files.
  image.palette[0] = shade;
  return testing::EncodePcx(image);
}

// What Walk reads from a 32-byte subheader: the length at byte 4, the link at 16 and the flag at
// 18, which is 1 for a shared palette and 0 for an own one.
struct Subfile {
  std::uint32_t link;
  std::uint8_t flag;
  std::uint32_t length = 0;
  std::size_t data = 0;  // where its data starts
};

// Walks the chain, checking that offsets and lengths agree, the 13 bytes after the flag are zero
// and the last next-subfile offset is the length of the file.
std::vector<Subfile> Walk(const std::vector<std::uint8_t>& sff) {
  std::vector<Subfile> subfiles;
  std::size_t at = 512;
  for (std::uint32_t i = 0; i < U32(sff, 20); ++i) {
    std::uint32_t next = U32(sff, at);
    std::uint32_t length = U32(sff, at + 4);
    // A link stores no data, so one that starts at 1500 must give 1500 + 32 + 0 = 1532 as its next
    // offset.
    EXPECT_EQ(next, at + 32 + length) << "subfile " << i;
    EXPECT_TRUE(AllZero(sff, at + 19, at + 32)) << "subfile " << i;
    subfiles.push_back({ReadU16(sff, at + 16), sff[at + 18], length, at + 32});
    at = next;
  }
  EXPECT_EQ(at, sff.size());
  return subfiles;
}

struct Laid {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> log;
  std::vector<std::string> errors;
};

// The file MakeSff writes for sprites, sprite k's file holding images[k].
Laid Lay(const std::vector<SpriteEntry>& sprites,
         const std::vector<std::vector<std::uint8_t>>& images,
         const mdlMain::SffHeaderStart& start) {
  Laid laid;
  MadeSff made = MakeSff(
      sprites, start,
      [&](const std::string& path) -> std::variant<std::vector<std::uint8_t>, PcxProblem> {
        // The first sprite of that path decides, so sprites that repeat a file need equal images,
        // and images must be as long as sprites.
        for (std::size_t k = 0; k < sprites.size(); ++k) {
          if (sprites[k].pcx == path) return images[k];
        }
        return PcxProblem{path + " is not there"};
      },
      [&](std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
        laid.bytes.insert(laid.bytes.end(), bytes.begin(), bytes.end());
        return std::nullopt;
      },
      [&](const std::string& line) { laid.log.push_back(line); });
  EXPECT_EQ(made.length, laid.bytes.size());
  laid.errors = made.errors;
  return laid;
}

// Twelve bytes of identification, then four of version. The 7 stands where kOwnHeaderStart has a
// 0, so a header that was not copied as handed over would show.
const mdlMain::SffHeaderStart kRebuilt = {'s', 'o', 'u', 'r', 'c', 'e', 0, 0,
                                          0,   0,   0,   0,   7,   1,   0, 1};

TEST(SffMaker, WritesTheHeaderAndSubfileFields) {
  // The second sprite sits on the limits of its fields: 65535 for group and item, -32768 and 32767
  // for the axis.
  std::vector<SpriteEntry> sprites = {{5, "a.pcx", 9000, 1, -2, 300, true},
                                      {10, "b.pcx", 65535, 65535, -32768, 32767, false},
                                      {15, "c.pcx", 9000, 2, 0, 0, false}};
  const Laid sff = Lay(sprites, {Image(1), Image(2), Image(3)}, kRebuilt);
  EXPECT_TRUE(std::equal(kRebuilt.begin(), kRebuilt.end(), sff.bytes.begin()));
  EXPECT_EQ(U32(sff.bytes, 16), 2u);  // groups 9000 and 65535
  EXPECT_EQ(U32(sff.bytes, 20), 3u);
  EXPECT_EQ(U32(sff.bytes, 24), 512u);
  EXPECT_EQ(U32(sff.bytes, 28), 32u);
  EXPECT_EQ(sff.bytes[32], 1);
  EXPECT_TRUE(AllZero(sff.bytes, 33, 512));
  // Axes are stored as 16-bit two's complement: -2 becomes 65536 - 2 = 0xFFFE, while 300 stays
  // 300.
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 8), 0xFFFEu);
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 10), 300u);
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 12), 9000u);
  EXPECT_EQ(ReadU16(sff.bytes, 512 + 14), 1u);
  // Sprite 0 has its own palette, so its PCX file is stored whole, from byte 512 + 32 = 544.
  std::vector<std::uint8_t> a = Image(1);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), sff.bytes.begin() + 512 + 32));
  std::size_t second = U32(sff.bytes, 512);
  EXPECT_EQ(ReadU16(sff.bytes, second + 8), 0x8000u);
  EXPECT_EQ(ReadU16(sff.bytes, second + 10), 0x7FFFu);
  EXPECT_EQ(ReadU16(sff.bytes, second + 12), 65535u);
  EXPECT_EQ(ReadU16(sff.bytes, second + 14), 65535u);
  Walk(sff.bytes);
  ASSERT_EQ(sff.log.size(), 3u);
  EXPECT_EQ(sff.log[0], "sprite 0: a.pcx, group 9000, item 1, axis -2,300, own palette");
  EXPECT_EQ(sff.log[1],
            "sprite 1: b.pcx, group 65535, item 65535, axis -32768,32767, "
            "shared palette");

  const Laid own = Lay(sprites, {Image(1), Image(2), Image(3)}, kOwnHeaderStart);
  // The length 16 is given because the text holds zero bytes; without it the string would end
  // after its tenth character.
  EXPECT_EQ(std::string(own.bytes.begin(), own.bytes.begin() + 16),
            std::string("TessalySFF\0\0\0\1\0\1", 16));
}

TEST(SffMaker, StoresPaletteFlagsAsAskedAndLinksRepeatedFiles) {
  // A subfile's linked index and flag, and whether it is a link, storing no data.
  struct Linked {
    std::uint32_t link;
    std::uint8_t flag;
    bool linked = false;
  };
  // The image follows from the name: its last character is the shade, its length and first
  // character make the seed. So p0 and p1 have the same pixels and differ in the palette.
  struct Entry {
    const char* file;
    bool own_palette;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::vector<Linked> expected;  // the length follows from them
  };
  // In the second case the last s1 is stored whole: subfile 2 holds s1 without its palette, so a
  // link to it could not supply one. In the fourth, the second p1 is stored again because s0 after
  // it shares its palette, while the last p1, which no sprite follows, links to subfile 1.
  const Case cases[] = {
      {"own, then the palette in force, whatever the images hold",
       {{"p0", true}, {"p1", true}, {"s0", true}, {"s1", false}, {"o0", true}, {"s2", false}},
       {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}}},
      {"a repeated file links with the flag its entry asks",
       {{"a", true}, {"s0", true}, {"s1", false}, {"s1", false}, {"s0", false}, {"s1", true}},
       {{0, 0}, {0, 0}, {0, 1}, {2, 1, true}, {1, 1, true}, {0, 0}}},
      {"the first subfile's file again links to it",
       {{"a", true}, {"a", false}, {"a", true}},
       {{0, 0}, {0, 1, true}, {0, 0, true}}},
      {"the palette's owner is a copy, never a link",
       {{"p0", true}, {"p1", true}, {"p1", true}, {"s0", false}, {"p1", true}},
       {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 0, true}}},
  };
  for (const Case& c : cases) {
    std::vector<SpriteEntry> sprites;
    std::vector<std::vector<std::uint8_t>> images;
    for (const Entry& entry : c.entries) {
      std::string_view file = entry.file;
      sprites.push_back({1, file, 0, 0, 0, 0, entry.own_palette});
      images.push_back(Image(static_cast<std::uint8_t>(file.back()),
                             static_cast<unsigned>(file.size() + file.front())));
    }
    const std::vector<std::uint8_t> sff = Lay(sprites, images, kOwnHeaderStart).bytes;
    std::vector<Subfile> walked = Walk(sff);
    ASSERT_EQ(walked.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < walked.size(); ++i) {
      EXPECT_EQ(walked[i].link, c.expected[i].link) << c.name << ", subfile " << i;
      EXPECT_EQ(walked[i].flag, c.expected[i].flag) << c.name << ", subfile " << i;
      // The link number alone cannot tell: it is 0 both for a stored subfile and for a link to
      // subfile 0. A length of zero marks the link.
      EXPECT_EQ(walked[i].length == 0, c.expected[i].linked) << c.name << ", subfile " << i;
      // The palette is the last 256 x 3 = 768 bytes of a PCX file, so a subfile with a shared
      // palette holds the file cut short by that much, and the comparison below can start at the
      // same byte either way.
      std::size_t length = c.expected[i].linked  ? 0
                           : walked[i].flag == 1 ? images[i].size() - 768
                                                 : images[i].size();
      ASSERT_EQ(walked[i].length, length) << c.name << ", subfile " << i;
      EXPECT_TRUE(std::equal(images[i].begin(), images[i].begin() + length,
                             sff.begin() + static_cast<std::ptrdiff_t>(walked[i].data)))
          << c.name << ", subfile " << i;
    }
  }
}

TEST(SffMaker, ReportsEveryFileItCannotTakeAndLaysOutNothingAfterTheFirst) {
  const std::vector<SpriteEntry> sprites = {{5, "a.pcx", 0, 0, 0, 0, true},
                                            {10, "gone.pcx", 0, 1, 0, 0, false},
                                            {15, "b.pcx", 0, 2, 0, 0, false},
                                            {20, "lost.pcx", 0, 3, 0, 0, false},
                                            {25, "gone.pcx", 0, 4, 0, 0, true}};
  std::vector<std::string> asked;
  std::vector<std::string> log;
  std::size_t written = 0;
  MadeSff made = MakeSff(
      sprites, kOwnHeaderStart,
      [&](const std::string& path) -> std::variant<std::vector<std::uint8_t>, PcxProblem> {
        asked.push_back(path);
        if (path.ends_with("a.pcx") || path == "b.pcx") return Image(1);
        return PcxProblem{"cannot read " + path};
      },
      [&](std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
        written += bytes.size();
        return std::nullopt;
      },
      [&](const std::string& line) { log.push_back(line); });
  // The copy of gone.pcx (it asks for its own palette) is not read again, nor reported twice.
  EXPECT_EQ(asked, (std::vector<std::string>{"a.pcx", "gone.pcx", "b.pcx", "lost.pcx"}));
  EXPECT_EQ(made.errors, (std::vector<std::string>{"line 10: cannot read gone.pcx",
                                                   "line 20: cannot read lost.pcx"}));
  // b.pcx was read, to find out whether it can be, but it comes after the first failure and is not
  // laid out.
  EXPECT_EQ(log.size(), 1u);
  // Bytes reach the writer although the run fails, here the header and sprite 0, so a caller has
  // to look at the errors before keeping what was written.
  EXPECT_EQ(written, 512 + 32 + Image(1).size());
}

// Allocation 0, 1, 2 ... of a run fails in turn: each time it is one error that names where the
// memory ran out, and what was laid out is not passed off as a file.
TEST(SffMaker, RunningOutOfMemoryAnywhereIsOneError) {
  const std::vector<SpriteEntry> sprites = {{5, "a.pcx", 0, 0, 0, 0, true},
                                            {10, "b.pcx", 0, 1, 0, 0, false},
                                            {15, "b.pcx", 0, 2, 0, 0, false}};
  // Made before the failing allocations begin; the copies the reader returns are made among them
  // and count.
  const std::vector<std::uint8_t> image = Image(1);
  for (std::size_t nth = 0;; ++nth) {
    SCOPED_TRACE(nth);
    std::vector<std::uint8_t> bytes;
    // Room for the whole file, so that collecting the bytes allocates nothing and the failures
    // fall elsewhere.
    bytes.reserve(4096);
    MadeSff made;
    bool failed = false;
    {
      const testing::FailingAllocation failing(nth);
      made = MakeSff(
          sprites, kOwnHeaderStart,
          [&](const std::string&) -> std::variant<std::vector<std::uint8_t>, PcxProblem> {
            return image;
          },
          [&](std::span<const std::uint8_t> written) -> std::optional<std::string> {
            bytes.insert(bytes.end(), written.begin(), written.end());
            return std::nullopt;
          },
          [](const std::string&) {});
      // Asked while the object still exists. Once nth is past the last allocation of the run
      // nothing fails, and that complete run ends the loop.
      failed = failing.Failed();
    }
    if (!failed) {
      EXPECT_TRUE(made.errors.empty());
      EXPECT_EQ(Walk(bytes).size(), 3u);
      break;
    }
    ASSERT_EQ(made.errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning and leaves the place named after it open.
    EXPECT_EQ(made.errors[0].rfind("not enough memory to lay out the SFF file", 0), 0u)
        << made.errors[0];
  }
}

}  // namespace
}  // namespace tessaly::sprmaker
