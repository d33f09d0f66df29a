/*
 * Builds version-2 sprite archives in memory for tests. The node makers turn pixels and colours
 * into nodes that carry their encoded data, a description gathers those nodes, and BuildSff2 lays
 * it out as bytes, which WriteSff2 puts on disk. Links and palettes are named by position in the
 * description's lists, so inserting a node shifts what later numbers mean. Optional fields of the
 * description replace computed counts, offsets and lengths in the output without changing the data
 * itself.
 */
#include "support/sff2_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/lz5.h"
#include "archive/png_image.h"
#include "archive/rle8.h"
#include "platform/file_io.h"
#include "support/field_writer.h"
#include "support/sprite_writer.h"

namespace tessaly::testing {

// For the indexed formats pixels holds one byte a pixel, for both PNG colour formats four. An
// encoder that refuses its input fails the test, but the data is still returned, so the caller
// gets a node either way.
std::vector<std::uint8_t> Sff2SpriteData(std::uint8_t format, int width, int height,
                                         const std::vector<std::uint8_t>& pixels) {
  const auto cells = static_cast<std::uint32_t>(width * height);
  std::vector<std::uint8_t> png;
  switch (format) {
    case format::kRaw:
      return pixels;
    case format::kRle8:
      return EncodeRle8(pixels);
    case format::kRle5:
      // The four bytes are the same for any pixels; only the decoded length follows the size, 16
      // for a 4 x 4 image.
      return WithDecodedLength(cells, std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04});
    case format::kLz5:
      if (std::optional<std::vector<std::uint8_t>> data = EncodeLz5(pixels)) return *data;
      ADD_FAILURE() << "LZ5 carries indices 0 to 31 only";
      return {};
    case format::kPngIndexed: {
      // The PNG's own palette is black, as in real files: the node's palette gives the colours.
      const IndexedPng image{width, height, static_cast<std::size_t>(width), pixels, Palette{}};
      if (auto why = EncodeIndexedPng(image, png)) ADD_FAILURE() << *why;
      return WithDecodedLength(cells, png);
    }
    // Both colour formats go through the RGBA encoder. The decoded length counts pixels, not
    // bytes: 15 for a 5 x 3 image whose pixels take 60 bytes.
    case format::kPngRgb:
    case format::kPngRgba:
      if (auto why = EncodeRgbaPng(width, height, pixels, png)) ADD_FAILURE() << *why;
      return WithDecodedLength(cells, png);
    default:
      ADD_FAILURE() << "no encoder for format " << int{format};
      return {};
  }
}

// Axis and block are not parameters: a caller sets axis_x, axis_y and in_tdata on the node
// afterwards. node.pixels keeps the unencoded pixels beside the data; BuildSff2 does not write
// them.
Sff2SpriteNode Sff2Image(int group, int item, std::uint8_t format, int width, int height,
                         const std::vector<std::uint8_t>& pixels, int palette) {
  Sff2SpriteNode node;
  node.group = group;
  node.item = item;
  node.width = width;
  node.height = height;
  node.format = format;
  node.depth = format == format::kPngRgb ? 24 : format == format::kPngRgba ? 32 : 8;
  node.palette = palette;
  node.data = Sff2SpriteData(format, width, height, pixels);
  node.pixels = pixels;
  return node;
}

// The node has no data of its own, so BuildSff2 writes offset 0 and length 0 for it unless the
// node overrides them.
Sff2SpriteNode Sff2Link(int group, int item, int link, int palette) {
  Sff2SpriteNode node;
  node.group = group;
  node.item = item;
  node.link = link;
  node.format = 1;  // what linked nodes of real files may carry; the target's counts
  node.palette = palette;
  return node;
}

// Each colour takes four bytes, so 256 colours make 1024 bytes of data.
Sff2PaletteNode Sff2Colors(int group, int item,
                           const std::vector<std::array<std::uint8_t, 3>>& colors) {
  Sff2PaletteNode node;
  node.group = group;
  node.item = item;
  node.colors = static_cast<int>(colors.size());
  for (std::size_t k = 0; k < colors.size(); ++k) {
    node.data.insert(node.data.end(), colors[k].begin(), colors[k].end());
    node.data.push_back(k == 0 ? 0 : 255);  // the unused byte as real files hold it
  }
  return node;
}

Sff2PaletteNode Sff2PaletteLink(int group, int item, int link) {
  Sff2PaletteNode node;
  node.group = group;
  node.item = item;
  node.link = link;
  return node;
}

// Red and blue wrap at 256, while green falls by one a colour and so keeps up to 256 colours
// distinct. With step 3 and shift 5, colour 100 is red 49 (305 - 256), green 155, blue 55.
std::vector<std::array<std::uint8_t, 3>> Sff2Ramp(int count, int step, int shift) {
  std::vector<std::array<std::uint8_t, 3>> colors(static_cast<std::size_t>(count));
  for (int n = 0; n < count; ++n) {
    colors[static_cast<std::size_t>(n)] = {static_cast<std::uint8_t>(n * step + shift),
                                           static_cast<std::uint8_t>(255 - n),
                                           static_cast<std::uint8_t>(n / 2 + shift)};
  }
  return colors;
}

Sff2Description Sff2Character(bool colors_and_rle5) {
  // A fixed formula gives the same picture on every run, with indices below colors. With 256
  // colours and seed 1, pixel 10 is 14 + 2 + 1 = 17.
  auto indices = [](int width, int height, int colors, unsigned seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      pixels[k] =
          static_cast<std::uint8_t>((k * k / 7 + k / 5 + seed) % static_cast<unsigned>(colors));
    }
    return pixels;
  };
  auto rgba = [](int width, int height, unsigned seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      pixels[k] = static_cast<std::uint8_t>(k * 37 + seed);
    }
    return pixels;
  };
  Sff2Description sff;
  // Palette 2 is a link to palette 1, the one of 32 colours. The first linked sprite below names
  // palette 2 and so reaches its colours through two links: one to the image, one to the palette.
  sff.palettes = {Sff2Colors(1, 2, Sff2Ramp(256, 3, 5)), Sff2Colors(1, 1, Sff2Ramp(32, 7)),
                  Sff2PaletteLink(1, 3, 1), Sff2Colors(2, 0, Sff2Ramp(256, 5, 1))};
  sff.sprites = {Sff2Image(9000, 0, format::kPngIndexed, 12, 10, indices(12, 10, 256, 1), 3),
                 Sff2Image(0, 0, format::kLz5, 40, 30, FigurePixels(40, 30), 1),
                 Sff2Link(0, 1, 1, 2),
                 Sff2Link(0, 2, 1, 0),
                 Sff2Image(5, 0, format::kRle8, 17, 9, indices(17, 9, 256, 2), 0),
                 Sff2Image(5, 1, format::kRaw, 7, 5, indices(7, 5, 32, 3), 1)};
  // These positions depend on the list above: 1 is the LZ5 figure, which both links point to, and
  // 3 is the second link, which gets a negative axis of its own.
  sff.sprites[1].in_tdata = true;
  sff.sprites[1].axis_x = 20;
  sff.sprites[1].axis_y = 29;
  sff.sprites[3].axis_x = -4;
  if (colors_and_rle5) {
    sff.sprites.push_back(Sff2Image(6, 0, format::kPngRgba, 9, 7, rgba(9, 7, 1), 0));
    sff.sprites.push_back(Sff2Image(6, 1, format::kRle5, 4, 4, indices(4, 4, 32, 4), 1));
    std::vector<std::uint8_t> opaque = rgba(5, 3, 2);
    // Every fourth byte is a pixel's alpha; at 255 the pixels hold no transparency that a 24-bit
    // image could not carry.
    for (std::size_t k = 3; k < opaque.size(); k += 4) opaque[k] = 255;
    sff.sprites.push_back(Sff2Image(7, 0, format::kPngRgb, 5, 3, opaque, 0));
  }
  sff.order = {Sff2Piece::Tdata, Sff2Piece::Ldata, Sff2Piece::SpriteTable, Sff2Piece::PaletteTable};
  return sff;
}

// Works in two passes: the first joins the data into two blocks and notes where each node's part
// starts, the second appends the pieces in the order asked for. Node offsets count from the start
// of their block, not of the file, so the order of pieces does not change them. A piece left out
// of sff.order keeps zeros in its header fields.
std::vector<std::uint8_t> BuildSff2(const Sff2Description& sff) {
  std::vector<std::uint8_t> ldata, tdata;
  std::vector<std::uint32_t> sprite_at(sff.sprites.size()), palette_at(sff.palettes.size());
  // Palettes go to the front of ldata. In Sff2Character palette 0 starts at 0, palette 1 at 1024
  // and palette 3 at 1152, since the link between them adds nothing; the first sprite's data then
  // starts at 2176.
  for (std::size_t p = 0; p < sff.palettes.size(); ++p) {
    palette_at[p] = static_cast<std::uint32_t>(ldata.size());
    ldata.insert(ldata.end(), sff.palettes[p].data.begin(), sff.palettes[p].data.end());
  }
  for (std::size_t i = 0; i < sff.sprites.size(); ++i) {
    std::vector<std::uint8_t>& block = sff.sprites[i].in_tdata ? tdata : ldata;
    sprite_at[i] = static_cast<std::uint32_t>(block.size());
    block.insert(block.end(), sff.sprites[i].data.begin(), sff.sprites[i].data.end());
  }

  // The header is reserved whole, as its fields are filled in by fixed position once each piece's
  // place is known. A short identification stays padded with zeros, a long one is cut to 12 bytes.
  std::vector<std::uint8_t> out(512, 0);
  std::copy_n(sff.identification.begin(), std::min<std::size_t>(sff.identification.size(), 12),
              out.begin());
  std::copy(sff.version.begin(), sff.version.end(), out.begin() + 12);
  std::copy(sff.version.begin(), sff.version.end(), out.begin() + 24);
  for (Sff2Piece piece : sff.order) {
    // Taken before the piece is appended, this is its offset in the file: 512 for whichever comes
    // first.
    const auto at = static_cast<std::uint32_t>(out.size());
    switch (piece) {
      case Sff2Piece::PaletteTable:
        Put32(out, 44, at);
        // An overridden count changes the header only; the table still holds every node.
        Put32(out, 48, sff.palette_count.value_or(static_cast<std::uint32_t>(sff.palettes.size())));
        for (std::size_t p = 0; p < sff.palettes.size(); ++p) {
          const Sff2PaletteNode& node = sff.palettes[p];
          const std::size_t n = out.size();
          out.resize(n + 16, 0);
          Put16(out, n, node.group);
          Put16(out, n + 2, node.item);
          Put16(out, n + 4, node.colors);
          Put16(out, n + 6, node.link);
          Put32(out, n + 8, node.offset.value_or(node.data.empty() ? 0 : palette_at[p]));
          Put32(out, n + 12, node.length.value_or(static_cast<std::uint32_t>(node.data.size())));
        }
        break;
      case Sff2Piece::SpriteTable:
        Put32(out, 36, at);
        Put32(out, 40, sff.sprite_count.value_or(static_cast<std::uint32_t>(sff.sprites.size())));
        for (std::size_t i = 0; i < sff.sprites.size(); ++i) {
          const Sff2SpriteNode& node = sff.sprites[i];
          const std::size_t n = out.size();
          out.resize(n + 28, 0);
          Put16(out, n, node.group);
          Put16(out, n + 2, node.item);
          Put16(out, n + 4, node.width);
          Put16(out, n + 6, node.height);
          Put16(out, n + 8, node.axis_x);
          Put16(out, n + 10, node.axis_y);
          Put16(out, n + 12, node.link);
          out[n + 14] = node.format;
          out[n + 15] = node.depth;
          Put32(out, n + 16, node.offset.value_or(node.data.empty() ? 0 : sprite_at[i]));
          Put32(out, n + 20, node.length.value_or(static_cast<std::uint32_t>(node.data.size())));
          Put16(out, n + 24, node.palette);
          // Must agree with the block chosen in the first pass, because the node's offset counts
          // from that block's start.
          Put16(out, n + 26, node.in_tdata ? 1 : 0);
        }
        break;
      case Sff2Piece::Ldata:
        Put32(out, 52, at);
        Put32(out, 56, sff.ldata_length.value_or(static_cast<std::uint32_t>(ldata.size())));
        out.insert(out.end(), ldata.begin(), ldata.end());
        break;
      case Sff2Piece::Tdata:
        Put32(out, 60, sff.tdata_offset.value_or(at));
        Put32(out, 64, static_cast<std::uint32_t>(tdata.size()));
        out.insert(out.end(), tdata.begin(), tdata.end());
        break;
    }
  }
  return out;
}

void WriteSff2(const std::string& path, const Sff2Description& sff) {
  const std::vector<std::uint8_t> bytes = BuildSff2(sff);
  // A failed write marks the test as failed but returns normally, so the test goes on without the
  // file it asked for.
  if (auto failure = platform::WriteWholeFile(path, bytes)) {
    ADD_FAILURE() << failure->path << ": " << failure->reason;
  }
}

}  // namespace tessaly::testing
