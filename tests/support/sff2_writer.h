// Lays out version-2 SFF files for tests from a compact description.
//
// By default the file is sound: the 512-byte header, then the pieces in `order` (the palette
// table, the sprite table, ldata and tdata, as real files have them), each sprite's and palette's
// data packed into its block in node order. The optional fields bend one thing each.
//
//   Sff2Description sff;
//   sff.palettes = {Sff2Colors(1, 1, Sff2Ramp(256))};
//   sff.sprites = {Sff2Image(0, 0, format::kLz5, 4, 3, pixels, 0), Sff2Link(0, 1, 0, 0)};
//   WriteSff2(folder / "hero.sff", sff);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::testing {

struct Sff2SpriteNode {
  int group = 0;
  int item = 0;
  int width = 0;
  int height = 0;
  int axis_x = 0;  // written as signed 16-bit
  int axis_y = 0;
  int link = 0;  // the linked index, read when data is empty
  std::uint8_t format = 0;
  std::uint8_t depth = 8;
  int palette = 0;
  bool in_tdata = false;           // flag bit 0
  std::vector<std::uint8_t> data;  // the stored data, as it stands; empty: a linked sprite
  // What data holds decoded (Sff2Image): indices, or 4 bytes a pixel for the colour formats.
  std::vector<std::uint8_t> pixels;
  // Raw node fields in place of the ones the layout gives.
  std::optional<std::uint32_t> offset;
  std::optional<std::uint32_t> length;
};

struct Sff2PaletteNode {
  int group = 0;
  int item = 0;
  int colors = 0;                  // the colour count field
  int link = 0;                    // the linked index, read when data is empty
  std::vector<std::uint8_t> data;  // 4 bytes a colour; empty: a linked palette
  std::optional<std::uint32_t> offset;
  std::optional<std::uint32_t> length;
};

enum class Sff2Piece { PaletteTable, SpriteTable, Ldata, Tdata };

struct Sff2Description {
  std::vector<Sff2SpriteNode> sprites;
  std::vector<Sff2PaletteNode> palettes;
  std::string identification = "fixture";           // the 12 identification bytes, zero-padded
  std::array<std::uint8_t, 4> version{0, 1, 0, 2};  // bytes 12 to 15: 2.01
  std::array<Sff2Piece, 4> order{Sff2Piece::PaletteTable, Sff2Piece::SpriteTable, Sff2Piece::Ldata,
                                 Sff2Piece::Tdata};
  // Raw header fields in place of the ones the layout gives.
  std::optional<std::uint32_t> sprite_count;
  std::optional<std::uint32_t> palette_count;
  std::optional<std::uint32_t> ldata_length;
  std::optional<std::uint32_t> tdata_offset;
};

// The formats of a sprite node.
namespace format {
inline constexpr std::uint8_t kRaw = 0;
inline constexpr std::uint8_t kRle8 = 2;
inline constexpr std::uint8_t kRle5 = 3;
inline constexpr std::uint8_t kLz5 = 4;
inline constexpr std::uint8_t kPngIndexed = 10;
inline constexpr std::uint8_t kPngRgb = 11;
inline constexpr std::uint8_t kPngRgba = 12;
}  // namespace format

// The stored data of a width x height sprite of the given format: pixels are palette indices
// (LZ5: below 32), or 4 bytes a pixel, red, green, blue and alpha, for the colour formats (an RGB
// sprite is stored as an RGBA PNG, which readers take as well). Every format but raw starts with
// its 4-byte decoded length. RLE5 data is a length and a few bytes that no reader decodes.
std::vector<std::uint8_t> Sff2SpriteData(std::uint8_t format, int width, int height,
                                         const std::vector<std::uint8_t>& pixels);

// A sprite node holding Sff2SpriteData(format, width, height, pixels).
Sff2SpriteNode Sff2Image(int group, int item, std::uint8_t format, int width, int height,
                         const std::vector<std::uint8_t>& pixels, int palette);

// A sprite node without data of its own, linked to sprite link, with its own palette index.
Sff2SpriteNode Sff2Link(int group, int item, int link, int palette);

// A palette node of the given colours (red, green, blue each), stored 4 bytes a colour.
Sff2PaletteNode Sff2Colors(int group, int item,
                           const std::vector<std::array<std::uint8_t, 3>>& colors);

// A palette node without data of its own, linked to palette link.
Sff2PaletteNode Sff2PaletteLink(int group, int item, int link);

// count colours, colour n being (n * step + shift, 255 - n, n / 2 + shift) modulo 256, so that
// palettes of other steps and shifts differ in every colour but none.
std::vector<std::array<std::uint8_t, 3>> Sff2Ramp(int count, int step = 1, int shift = 0);

// A character of every kind of sprite: an indexed PNG portrait (group 9000 item 0) with a
// 256-colour palette, an LZ5 figure whose data lies in tdata, a link to it with the same colours
// through a linked palette and one recoloured by another, RLE8 and raw sprites, an RGBA and an RGB
// picture and an RLE5 sprite; the default palette (group 1, item 1) of 32 colours and second in
// the table, and the tables laid out after the data. colors_and_rle5 false leaves out the last
// three, which cannot be PCX files.
Sff2Description Sff2Character(bool colors_and_rle5 = true);

// The file image.
std::vector<std::uint8_t> BuildSff2(const Sff2Description& sff);

// BuildSff2(sff) written to path; fails the current test when the file cannot be written.
void WriteSff2(const std::string& path, const Sff2Description& sff);

}  // namespace tessaly::testing
