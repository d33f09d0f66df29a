/*
 * Checks how picture files become sprites of palette indices. Cases builds small files in memory,
 * and the first test sends each through DecodeImageFile and then through either IndexColors, which
 * numbers the colours itself, or MapOntoPalette, which looks them up in a given palette. Each step
 * returns a reason when it refuses, and the test treats a refusal from either step alike. The
 * remaining tests cover the palette of an indexed file and reading from disk.
 */
#include "archive/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/palette_mapping.h"
#include "support/png_writer.h"
#include "support/temp_folder.h"

namespace tessaly {
namespace {

using testing::PngColor;
using testing::PngFileOf;
using testing::PngKind;
using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::uint16_t>;

// A palette whose 256 colours all differ: the archive's shared palette in these tests.
Palette SharedColors() {
  Palette palette{};
  for (int i = 0; i < 256; ++i) {
    // Red equals the index, so no two entries can be alike even though green wraps past 255. Index
    // 9 gives 9, 63, 246, and index 37 has green 259 - 256 = 3.
    palette[3 * i] = static_cast<std::uint8_t>(i);
    palette[3 * i + 1] = static_cast<std::uint8_t>(i * 7);
    palette[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
  }
  return palette;
}

// Red, green, blue and alpha samples of colour index i of SharedColors, opaque.
void PushShared(Samples& samples, int i, int bits = 8) {
  const Palette shared = SharedColors();
  // 257 is 65535 / 255: it spreads an 8-bit sample over the whole 16-bit range by repeating its
  // byte, so 7 becomes 1799, or 0x0707. Reducing it to 8 bits gives the exact palette colour
  // again.
  const int scale = bits == 16 ? 257 : 1;
  for (int c = 0; c < 3; ++c)
    samples.push_back(static_cast<std::uint16_t>(shared[3 * i + c] * scale));
  samples.push_back(static_cast<std::uint16_t>(255 * scale));
}

// The caller can vary the red of transparent pixels, to show that a colour hidden behind alpha 0
// is not counted as one.
void PushClear(Samples& samples, std::uint16_t red = 0) {
  samples.insert(samples.end(), {red, 9, 9, 0});
}

// The colours of n distinct opaque pixels after one transparent one, on a row of n + 1.
Samples DistinctColors(int n) {
  Samples samples;
  PushClear(samples);
  for (int k = 0; k < n; ++k) {
    // Red takes the low four bits of k and green the rest, so each k has its own colour: k = 17
    // gives 1, 1, 200.
    samples.insert(samples.end(), {static_cast<std::uint16_t>(k & 15),
                                   static_cast<std::uint16_t>(k >> 4), 200, 255});
  }
  return samples;
}

// The picture is 5 x 3 with indices that count up and wrap at the depth's limit: at 2 bits they
// run 0, 1, 2, 3, 0 and so on. With five pixels a row, depths below 8 bits end each row inside a
// byte, so a decoder that ignored the padding would shift the later rows.
Bytes Indexed(int bits, bool interlaced = false) {
  Samples indices;
  for (int k = 0; k < 15; ++k) indices.push_back(static_cast<std::uint16_t>(k & ((1 << bits) - 1)));
  Bytes palette;
  for (int i = 0; i < (1 << bits); ++i) palette.insert(palette.end(), {Bytes::value_type(i), 3, 4});
  return PngFileOf({PngColor::Palette, bits, interlaced}, 5, 3, indices, palette);
}

// One case of the table: a file, what it becomes (its own palette, or mapped onto SharedColors),
// and either the reason it is refused or the indices it gives.
struct Case {
  std::string name;
  Bytes file;
  bool ontoShared = false;
  std::string refusal;  // a part of the reason; empty: taken
  Bytes indices;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const int bits : {1, 2, 4, 8}) {
    Bytes indices;
    for (int k = 0; k < 15; ++k)
      indices.push_back(static_cast<std::uint8_t>(k & ((1 << bits) - 1)));
    cases.push_back(
        {"indexed " + std::to_string(bits) + " bits", Indexed(bits), false, "", indices});
  }
  {
    // Interlacing changes the order in which the file stores pixels, but the indices must still
    // come out row by row.
    Bytes indices;
    for (int k = 0; k < 15; ++k) indices.push_back(static_cast<std::uint8_t>(k & 15));
    cases.push_back({"indexed, interlaced", Indexed(4, true), false, "", indices});
  }
  // Colours numbered from 1 as they first appear; every pixel of alpha 0 is index 0.
  Samples rgb = {10, 20, 30, 40, 50, 60, 10, 20, 30, 70, 80, 90};
  cases.push_back({"RGB", PngFileOf({PngColor::Rgb}, 2, 2, rgb), false, "", {1, 2, 1, 3}});
  // The 3 x 2 picture is clear, 7, clear in the first row and 9, 7, clear in the second.
  // IndexColors numbers colour 7 as 1 and colour 9 as 2, whereas mapping onto the shared palette
  // gives 7 and 9 themselves.
  Samples clear;
  PushClear(clear, 1);
  PushShared(clear, 7);
  PushClear(clear, 2);
  PushShared(clear, 9);
  PushShared(clear, 7);
  PushClear(clear, 3);
  cases.push_back({"RGBA, alpha 0 only",
                   PngFileOf({PngColor::Rgba}, 3, 2, clear),
                   false,
                   "",
                   {0, 1, 0, 2, 1, 0}});
  cases.push_back({"RGBA, interlaced",
                   PngFileOf({PngColor::Rgba, 8, true}, 3, 2, clear),
                   false,
                   "",
                   {0, 1, 0, 2, 1, 0}});
  Samples partial = clear;
  // The alpha sample of pixel 4, which in rows of three is column 1 of row 1.
  partial[4 * 4 + 3] = 128;
  cases.push_back({"partial alpha",
                   PngFileOf({PngColor::Rgba}, 3, 2, partial),
                   false,
                   "pixel (1, 1) has alpha 128",
                   {}});
  {
    // Pixel 0 is transparent and pixel k has the k-th new colour, so the indices simply count up.
    // With 0 kept for transparency, 255 colours are the most that a byte can number, and the next
    // case has one more.
    Bytes indices(256);
    for (int k = 0; k < 256; ++k) indices[k] = static_cast<std::uint8_t>(k);
    cases.push_back({"255 opaque colours", PngFileOf({PngColor::Rgba}, 256, 1, DistinctColors(255)),
                     false, "", indices});
  }
  cases.push_back({"256 opaque colours",
                   PngFileOf({PngColor::Rgba}, 257, 1, DistinctColors(256)),
                   false,
                   "has 256 opaque colours",
                   {}});
  // Onto the shared palette: each colour's own index there, 0 for alpha 0.
  cases.push_back({"inside the shared palette",
                   PngFileOf({PngColor::Rgba}, 3, 2, clear),
                   true,
                   "",
                   {0, 7, 0, 9, 7, 0}});
  Samples outside = clear;
  // Changes the green of pixel 3, at (0, 1), from 63 to 1. Red 9 occurs only in entry 9 of the
  // shared palette, so the new colour matches no entry.
  outside[4 * 3 + 1] = 1;
  cases.push_back({"outside the shared palette",
                   PngFileOf({PngColor::Rgba}, 3, 2, outside),
                   true,
                   "pixel (0, 1) has the colour #0901F6",
                   {}});
  {
    const Palette shared = SharedColors();
    Bytes palette(shared.begin(), shared.end());
    // Exchanges entries 5 and 6 of the file's palette. Mapping goes by colour and not by number,
    // so the file's 5 becomes 6 and its 6 becomes 5.
    std::swap_ranges(palette.begin() + 3 * 5, palette.begin() + 3 * 6, palette.begin() + 3 * 6);
    cases.push_back({"indexed, shared colours at other indices",
                     PngFileOf({PngColor::Palette, 8}, 3, 1, Samples{0, 5, 6}, palette),
                     true,
                     "",
                     {0, 6, 5}});
  }
  Samples wide;
  for (const int i : {7, 9}) PushShared(wide, i, 16);
  wide.insert(wide.end(), {0, 0, 0, 0});
  cases.push_back(
      {"16-bit RGBA", PngFileOf({PngColor::Rgba, 16}, 3, 1, wide), true, "", {7, 9, 0}});
  // Opaque black gets index 1, not 0, because 0 is kept for alpha 0.
  cases.push_back({"16-bit grey",
                   PngFileOf({PngColor::Grey, 16}, 2, 1, Samples{0, 0xFFFF}),
                   false,
                   "",
                   {1, 2}});
  const Bytes sound = PngFileOf({PngColor::Rgba}, 3, 2, clear);
  cases.push_back({"damaged: cut short",
                   Bytes(sound.begin(), sound.begin() + sound.size() / 2),
                   false,
                   "damaged",
                   {}});
  Bytes flipped = sound;
  flipped[flipped.size() - 20] ^= 0x55;  // inside the image data: its checksum no longer fits
  cases.push_back({"damaged: a byte changed", flipped, false, "damaged", {}});
  // The picture data still belongs to a 3 x 2 image, so the expected reason also shows that the
  // declared size is judged before the data is decoded.
  cases.push_back({"over 65,535 pixels on a side",
                   testing::WithPngSize(sound, 65536, 1),
                   false,
                   "over 65535 pixels on a side",
                   {}});
  // At four bytes a pixel, 8192 x 8192 is exactly 256 MiB. One pixel more on each side makes
  // 268,500,996 bytes, just over it, while both sides stay far below 65,535.
  cases.push_back({"more memory than a picture may take",
                   testing::WithPngSize(sound, 8193, 8193),
                   false,
                   "more than the 256 MiB",
                   {}});
  // The six palette bytes make two colours, so only indices 0 and 1 exist.
  cases.push_back({"index beyond its palette",
                   PngFileOf({PngColor::Palette, 8}, 2, 1, Samples{0, 3}, Bytes{1, 2, 3, 4, 5, 6}),
                   false,
                   "index 3",
                   {}});
  cases.push_back({"neither PNG nor PCX",
                   Bytes{'G', 'I', 'F', '8', '9', 'a'},
                   false,
                   "neither a PNG nor a PCX",
                   {}});
  return cases;
}

TEST(ImageFile, EveryKindOfPictureBecomesExactIndicesOrIsRefusedWithItsReason) {
  const Palette shared = SharedColors();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    SpritePicture decoded;
    std::optional<std::string> refusal = DecodeImageFile(c.file, decoded);
    SpritePicture indexed;
    // The second step runs only on a picture that was decoded, so that the first reason is the one
    // compared.
    if (!refusal) {
      refusal = c.ontoShared ? MapOntoPalette(decoded, shared, 256, indexed)
                             : IndexColors(decoded, indexed);
    }
    if (!c.refusal.empty()) {
      ASSERT_TRUE(refusal);
      EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
      continue;
    }
    ASSERT_FALSE(refusal) << *refusal;
    EXPECT_FALSE(indexed.rgba);
    EXPECT_EQ(indexed.cells, c.indices);
    // Drawn as the file draws it: each opaque pixel in its colour, index 0 for alpha 0.
    for (std::size_t k = 0; k < indexed.cells.size() && decoded.rgba; ++k) {
      const std::uint8_t index = indexed.cells[k];
      ASSERT_EQ(index == 0, decoded.cells[4 * k + 3] == 0) << "pixel " << k;
      if (index == 0) continue;
      ASSERT_LT(index, indexed.colorCount);
      for (int c3 = 0; c3 < 3; ++c3) {
        EXPECT_EQ(indexed.palette[3 * index + c3], decoded.cells[4 * k + c3]) << "pixel " << k;
      }
    }
    if (c.ontoShared) {
      // The whole shared palette is kept, not just the colours that the picture uses.
      EXPECT_EQ(indexed.palette, shared);
    }
  }
}

TEST(ImageFile, AnIndexedFileKeepsItsPaletteAndTheRestIsBlack) {
  SpritePicture picture;
  ASSERT_FALSE(DecodeImageFile(Indexed(2), picture));
  EXPECT_FALSE(picture.rgba);
  EXPECT_EQ(picture.colorCount, 4);
  // Starts all zero, so the 252 entries after the file's four colours are expected to be black.
  Palette expected{};
  for (int i = 0; i < 4; ++i) {
    expected[3 * i] = static_cast<std::uint8_t>(i);
    expected[3 * i + 1] = 3;
    expected[3 * i + 2] = 4;
  }
  EXPECT_EQ(picture.palette, expected);
}

TEST(ImageFile, AReadFileIsTheDecodedOneAndAFileThatCannotBeReadGivesTheReason) {
  testing::TempFolder folder;
  const std::string path = folder / "sprite.png";
  const Bytes file = Indexed(8);
  ASSERT_FALSE(platform::WriteWholeFile(path, file));
  SpritePicture read, decoded;
  ASSERT_FALSE(ReadImageFile(path, read));
  ASSERT_FALSE(DecodeImageFile(file, decoded));
  EXPECT_EQ(read.cells, decoded.cells);
  EXPECT_EQ(read.palette, decoded.palette);

  SpritePicture kept;
  // A marker value: it must survive both refusals below, which shows that a failed read leaves the
  // caller's picture alone.
  kept.width = 7;
  EXPECT_TRUE(ReadImageFile(folder / "missing.png", kept));
  EXPECT_TRUE(ReadImageFile(folder.Path(), kept));  // a folder
  EXPECT_EQ(kept.width, 7);
}

}  // namespace
}  // namespace tessaly
