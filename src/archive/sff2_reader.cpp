#include "archive/sff2_reader.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "archive/little_endian.h"
#include "archive/sprite_decoder.h"

namespace tessaly::mdlMain {
namespace {

using Bytes = std::span<const std::uint8_t>;
using Fault = std::optional<std::string>;

bool Is(std::uint8_t format, SpriteFormat named) {
  return format == static_cast<std::uint8_t>(named);
}

constexpr std::uint16_t kDataInTdata = 1;  // bit 0 of a sprite node's flags

struct Block {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// A table or block the header names, checked to lie inside the file.
Fault ReadBlock(Bytes file, std::size_t at, std::uint64_t unit, const char* what, Block& block) {
  block.start = ReadU32(file, at);
  block.length = ReadU32(file, at + 4) * unit;
  if (block.start + block.length > file.size()) {
    return std::string(what) + " at offset " + std::to_string(block.start) + ", " +
           std::to_string(block.length) + " bytes long, runs past the end of the file at " +
           std::to_string(file.size());
  }
  return std::nullopt;
}

// Follows the links of every node to a node that has data of its own. links[i] is node i's link
// when it has none of its own, -1 when it has. Returns the end of every node's chain in target,
// or the first node whose chain loops or leaves the table.
Fault FollowLinks(const std::vector<std::int32_t>& links, const char* what, const char* whats,
                  std::vector<std::int32_t>& target) {
  const std::size_t n = links.size();
  target.assign(n, -1);
  // 0: not seen; 1: on the chain being followed; 2: its end is known.
  std::vector<std::uint8_t> state(n, 0);
  std::vector<std::size_t> chain;
  for (std::size_t first = 0; first < n; ++first) {
    chain.clear();
    std::size_t at = first;
    while (state[at] == 0 && links[at] >= 0) {
      state[at] = 1;
      chain.push_back(at);
      const auto next = static_cast<std::size_t>(links[at]);
      if (next >= n) {
        return std::string(what) + " " + std::to_string(at) + " links to " + what + " " +
               std::to_string(next) + ", beyond the " + std::to_string(n) + " " + whats +
               " of the file";
      }
      at = next;
    }
    if (state[at] == 1) {
      return std::string(what) + " " + std::to_string(first) + " has no data: its links run in " +
             "a loop through " + what + " " + std::to_string(at);
    }
    const std::int32_t end = links[at] < 0 ? static_cast<std::int32_t>(at) : target[at];
    state[at] = 2;
    target[at] = end;
    for (std::size_t k : chain) {
      state[k] = 2;
      target[k] = end;
    }
  }
  return std::nullopt;
}

Fault ReadPalettes(Bytes file, const Block& table, const Block& ldata, SffArchive& fresh) {
  const std::size_t n = table.length / kSff2PaletteNodeSize;
  fresh.Sff2Palettes.assign(n, Sff2Palette{});
  std::vector<std::int32_t> links(n, -1);
  for (std::size_t p = 0; p < n; ++p) {
    const std::size_t at = table.start + p * kSff2PaletteNodeSize;
    Sff2Palette& palette = fresh.Sff2Palettes[p];
    palette.GroupNo = ReadU16(file, at);
    palette.ItemNo = ReadU16(file, at + 2);
    palette.CountField = ReadU16(file, at + 4);
    palette.Link = ReadU16(file, at + 6);
    const std::uint64_t offset = ReadU32(file, at + 8);
    const std::uint64_t length = ReadU32(file, at + 12);
    palette.Length = static_cast<std::uint32_t>(length);
    if (length == 0) {
      links[p] = palette.Link;
      continue;
    }
    if (offset + length > ldata.length) {
      return "palette " + std::to_string(p) + " (" + std::to_string(length) + " bytes at offset " +
             std::to_string(offset) + " of ldata) lies outside ldata, " +
             std::to_string(ldata.length) + " bytes long";
    }
    palette.DataStart = static_cast<std::uint32_t>(ldata.start + offset);
    // Four bytes a colour; the colour count field is not needed to read them.
    palette.Colors = static_cast<std::uint16_t>(std::min<std::uint64_t>(length / 4, 256));
  }
  std::vector<std::int32_t> target;
  if (Fault fault = FollowLinks(links, "palette", "palettes", target)) return fault;
  for (std::size_t p = 0; p < n; ++p) {
    Sff2Palette& palette = fresh.Sff2Palettes[p];
    const Sff2Palette& end = fresh.Sff2Palettes[static_cast<std::size_t>(target[p])];
    palette.Target = static_cast<std::uint16_t>(target[p]);
    palette.DataStart = end.DataStart;
    palette.Colors = end.Colors;
  }
  // The character's default colours: group 1, item 1; real files list their palettes in any
  // order, so it is looked for.
  fresh.DefaultPalette = -1;
  for (std::size_t p = 0; p < n && fresh.DefaultPalette < 0; ++p) {
    if (fresh.Sff2Palettes[p].GroupNo == 1 && fresh.Sff2Palettes[p].ItemNo == 1) {
      fresh.DefaultPalette = fresh.Sff2Palettes[p].Target;
    }
  }
  if (fresh.DefaultPalette < 0 && n > 0) fresh.DefaultPalette = fresh.Sff2Palettes[0].Target;
  return std::nullopt;
}

// The formats a node with data may carry; 1 is unused and left to linked nodes, which take their
// target's.
bool KnownFormat(std::uint8_t format) {
  return IsIndexedFormat(format) || Is(format, SpriteFormat::PngRgb) ||
         Is(format, SpriteFormat::PngRgba);
}

Fault ReadSprites(Bytes file, const Block& table, const Block& ldata, const Block& tdata,
                  SffArchive& fresh, std::vector<std::int32_t>& links) {
  const std::size_t n = fresh.SpriteTable.size();
  links.assign(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = table.start + i * kSff2SpriteNodeSize;
    SpriteRecord& record = fresh.SpriteTable[i];
    Sff2Sprite& sprite = fresh.Sff2Sprites[i];
    record.GroupNo = ReadU16(file, at);
    record.ItemNo = ReadU16(file, at + 2);
    sprite.Width = ReadU16(file, at + 4);
    sprite.Height = ReadU16(file, at + 6);
    record.AxisX = static_cast<std::int16_t>(ReadU16(file, at + 8));
    record.AxisY = static_cast<std::int16_t>(ReadU16(file, at + 10));
    sprite.Format = file[at + 14];
    sprite.Depth = file[at + 15];
    const std::uint64_t offset = ReadU32(file, at + 16);
    const std::uint64_t length = ReadU32(file, at + 20);
    sprite.Palette = ReadU16(file, at + 24);
    record.DataLength = static_cast<std::int32_t>(length);
    if (length == 0) {
      record.LinkIndex = ReadU16(file, at + 12);
      links[i] = record.LinkIndex;
      continue;
    }
    // The reason is made only for a refusal: most files hold tens of thousands of nodes.
    auto node = [i] { return "sprite " + std::to_string(i); };
    if (!KnownFormat(sprite.Format)) {
      return node() + " has the unknown format " + std::to_string(sprite.Format);
    }
    const bool in_tdata = (ReadU16(file, at + 26) & kDataInTdata) != 0;
    const Block& block = in_tdata ? tdata : ldata;
    if (offset + length > block.length) {
      return node() + " (" + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
             " of " + (in_tdata ? "tdata" : "ldata") + ") lies outside that block, " +
             std::to_string(block.length) + " bytes long";
    }
    record.DataStart = static_cast<std::int32_t>(block.start + offset);
    record.DataEnd = static_cast<std::int32_t>(block.start + offset + length - 1);
  }
  return std::nullopt;
}

// Takes each linked node's pixels (data, size and format) from the end of its links; checks every
// indexed sprite's palette; sets PalType and the sprite whose name the row takes.
Fault ResolveSprites(const std::vector<std::int32_t>& target, SffArchive& fresh) {
  const std::size_t palettes = fresh.Sff2Palettes.size();
  for (std::size_t i = 0; i < fresh.SpriteTable.size(); ++i) {
    SpriteRecord& record = fresh.SpriteTable[i];
    Sff2Sprite& sprite = fresh.Sff2Sprites[i];
    const auto end = static_cast<std::size_t>(target[i]);
    const SpriteRecord& source = fresh.SpriteTable[end];
    const Sff2Sprite& pixels = fresh.Sff2Sprites[end];
    record.DataStart = source.DataStart;
    record.DataEnd = source.DataEnd;
    sprite.Width = pixels.Width;
    sprite.Height = pixels.Height;
    sprite.Format = pixels.Format;
    sprite.Depth = pixels.Depth;
    record.ImageOf = static_cast<std::int32_t>(end);
    record.PalType = 0;
    if (!IsIndexedFormat(sprite.Format)) continue;  // its palette index means nothing
    if (sprite.Palette >= palettes || pixels.Palette >= palettes) {
      const std::size_t named = sprite.Palette >= palettes ? i : end;
      return "sprite " + std::to_string(named) + " uses palette " +
             std::to_string(fresh.Sff2Sprites[named].Palette) + ", beyond the " +
             std::to_string(palettes) + " palettes of the file";
    }
    const std::uint16_t colors = fresh.Sff2Palettes[sprite.Palette].Target;
    record.PalType = colors == fresh.DefaultPalette ? 1 : 0;
    // One image recoloured by another palette is a sprite of its own, with its own file.
    if (colors != fresh.Sff2Palettes[pixels.Palette].Target) {
      record.ImageOf = static_cast<std::int32_t>(i);
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsIndexedFormat(std::uint8_t format) {
  return Is(format, SpriteFormat::Raw) || Is(format, SpriteFormat::Rle8) ||
         Is(format, SpriteFormat::Rle5) || Is(format, SpriteFormat::Lz5) ||
         Is(format, SpriteFormat::PngIndexed);
}

Palette Sff2PaletteColors(const SffArchive& archive, std::size_t index) {
  Palette colors{};
  const Sff2Palette& palette = archive.Sff2Palettes.at(index);
  const Bytes file(archive.SffBuffer);
  for (std::size_t k = 0; k < palette.Colors; ++k) {
    const std::size_t at = palette.DataStart + 4 * k;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), 3, colors.begin() + 3 * k);
  }
  return colors;
}

std::optional<std::string> ParseSff2(const std::string& base, SffArchive& fresh) {
  const Bytes file(fresh.SffBuffer);
  Block sprites, palettes, ldata, tdata;
  if (Fault fault = ReadBlock(file, 36, kSff2SpriteNodeSize, "the sprite table", sprites)) {
    return fault;
  }
  if (Fault fault = ReadBlock(file, 44, kSff2PaletteNodeSize, "the palette table", palettes)) {
    return fault;
  }
  if (Fault fault = ReadBlock(file, 52, 1, "the ldata block", ldata)) return fault;
  if (Fault fault = ReadBlock(file, 60, 1, "the tdata block", tdata)) return fault;
  const std::uint64_t count = sprites.length / kSff2SpriteNodeSize;
  if (count == 0) return "the header declares no sprites";
  fresh.Version = 2;
  fresh.SffBaseName = base;
  // The tables lie inside the file, so these counts are bounded by its length.
  fresh.SffImageCount = static_cast<std::int32_t>(count);
  fresh.ChainLength = fresh.SffImageCount;
  fresh.PaletteOwner = -1;  // no shared palette: every sprite names its own
  fresh.SpriteTable.assign(count, SpriteRecord{});
  fresh.Sff2Sprites.assign(count, Sff2Sprite{});
  if (Fault fault = ReadPalettes(file, palettes, ldata, fresh)) return fault;
  std::vector<std::int32_t> links;
  if (Fault fault = ReadSprites(file, sprites, ldata, tdata, fresh, links)) return fault;
  std::vector<std::int32_t> target;
  if (Fault fault = FollowLinks(links, "sprite", "sprites", target)) return fault;
  return ResolveSprites(target, fresh);
}

}  // namespace tessaly::mdlMain
