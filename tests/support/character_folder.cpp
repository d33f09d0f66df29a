/*
 * Writes a small character folder to disk and offers the palettes and images it is made of, so
 * that a test can compare what it reads back with the source values. WriteCharacterFolder is the
 * entry: it stores the archive from HeroArchive, two definition files and three palette files,
 * passing each palette through PaletteFileBytes, which turns sprite order into file order.
 * CharacterPalette and HeroImage depend only on their argument, so a test can call them again and
 * get the same bytes.
 */
#include "support/character_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/file_io.h"

namespace tessaly::testing {
namespace {

void Write(const std::string& path, const std::string& text) {
  auto failure = platform::WriteWholeFile(path, text);
  // The message is evaluated only when the assertion fails, so failure is dereferenced only when
  // it holds a value. ASSERT_FALSE returns from this helper alone: the caller goes on with its
  // next file.
  ASSERT_FALSE(failure) << failure->path << ": " << failure->reason;
}

void WritePalette(const std::string& path, unsigned n) {
  auto failure = platform::WriteWholeFile(path, PaletteFileBytes(CharacterPalette(n)));
  ASSERT_FALSE(failure) << failure->path << ": " << failure->reason;
}

}  // namespace

PaletteBytes CharacterPalette(unsigned n) {
  PaletteBytes palette;
  for (std::size_t k = 0; k < 256; ++k) {
    palette[3 * k] = static_cast<std::uint8_t>(k);
    palette[3 * k + 1] = static_cast<std::uint8_t>(40 * n);
    // The cast wraps modulo 256: for n = 2, entry 0 gets 255 - 0 + 14 = 269, stored as 13.
    palette[3 * k + 2] = static_cast<std::uint8_t>(255 - k + 7 * n);
  }
  return palette;
}

std::vector<std::uint8_t> PaletteFileBytes(const PaletteBytes& palette) {
  std::vector<std::uint8_t> bytes(768);
  for (std::size_t k = 0; k < 256; ++k) {
    // Only the order of entries is reversed, not the three bytes in each: colour 0 lands at bytes
    // 765 to 767 and colour 255 at bytes 0 to 2.
    for (std::size_t c = 0; c < 3; ++c) bytes[3 * (255 - k) + c] = palette[3 * k + c];
  }
  return bytes;
}

bool EndsWithPalette(const std::vector<std::uint8_t>& bytes, const PaletteBytes& palette) {
  // The size test comes first because end() - palette.size() would point before the start of a
  // shorter vector.
  return bytes.size() >= palette.size() &&
         std::equal(palette.begin(), palette.end(), bytes.end() - palette.size());
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  auto failure = platform::ReadWholeFile(path, bytes, platform::kMiB);
  EXPECT_FALSE(failure) << failure->path << ": " << failure->reason;
  return bytes;
}

PcxImage HeroImage(int subfile) {
  switch (subfile) {
    case 0:
      return MixedImage(120, 80, 1);
    case 1:
      return MixedImage(7, 5, 2);
    default:
      return MixedImage(6, 6, 3, 9);
  }
}

SffDescription HeroArchive() {
  SffDescription sff;
  sff.sprites = {ImageSprite(0, 0, HeroImage(0), 1),
                 ImageSprite(0, 1, HeroImage(1), 1),
                 LinkedSprite(0, 2, 0),
                 ImageSprite(0, 3, MixedImage(9, 7, 4), 1),
                 ImageSprite(0, 4, MixedImage(5, 9, 5), 1),
                 ImageSprite(9000, 0, HeroImage(5), 0)};
  return sff;
}

std::string WriteCharacterFolder(const std::string& folder) {
  WriteSff(folder + "hero.sff", HeroArchive());
  // pal1 here is Blue.act, while hero.def gives hero1.act, so taking the wrong definition file
  // shows up as palette 2 in place of palette 1.
  Write(folder + "another.def", "[Files]\r\nsprite = another.sff\r\npal1 = Blue.act\r\n");
  Write(folder + "hero.def",
        "; Hero, drawn by the fixture code\r\n"
        "[Info]\r\n"
        "name = \"Hero\"\r\n"
        "\r\n"
        "[files]\r\n"
        "cmd     = hero.cmd\r\n"
        "Sprite  = HERO.SFF   ; letter case as Windows ignores it\r\n"
        "PAL1    = hero1.act\r\n"
        ";pal2 = hero1.act\r\n"
        "Pal2 = Blue.act;the second colour set\r\n"
        "pal3 = missing.act\r\n"
        "pal5 hero1.act\r\n"
        "pAl4 = sub\\GREEN.act\r\n");
  // The subfolder has to exist before green.act is written into it.
  std::filesystem::create_directory(folder + "sub");
  WritePalette(folder + "hero1.act", 1);
  WritePalette(folder + "Blue.act", 2);
  WritePalette(folder + "sub/green.act", 4);
  return folder + "hero.sff";
}

}  // namespace tessaly::testing
