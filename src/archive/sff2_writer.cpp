#include "archive/sff2_writer.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "archive/little_endian.h"
#include "archive/lz5.h"
#include "archive/number_helpers.h"
#include "archive/palette_mapping.h"
#include "archive/png_image.h"
#include "archive/replaced_images.h"
#include "archive/rle8.h"
#include "archive/sff2_reader.h"
#include "archive/sff_identification.h"
#include "archive/sprite_decoder.h"
#include "archive/sprite_picture.h"
#include "archive/text_helpers.h"

namespace tessaly::mdlMain {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeaderSize = 512;
constexpr std::array<std::uint8_t, 4> kVersion201{0, 1, 0, 2};
// Our reader takes SFF files shorter than 2 GiB: their offsets are read as signed numbers.
constexpr std::uint64_t kLongestFile = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kMostPalettes = std::size_t{1} << 16;  // a node names one by 16 bits
constexpr std::int32_t kLargestSide = 65535;
constexpr std::size_t kLinkable = 65536;  // a node links to a sprite by 16 bits
// Small pieces of data are gathered into writes of about this size.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

struct SpriteNode {
  std::uint16_t group = 0;
  std::uint16_t item = 0;
  std::int16_t axisX = 0;
  std::int16_t axisY = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t format = 0;
  std::uint8_t depth = 0;
  std::uint16_t palette = 0;
  std::int64_t link = -1;              // the node whose data it takes; -1: it stores its own
  std::span<const std::uint8_t> data;  // what it stores
  std::uint32_t offset = 0;            // of data, in ldata
};

struct PaletteNode {
  std::uint16_t group = 0;
  std::uint16_t item = 0;
  std::uint16_t countField = 0;
  std::uint16_t link = 0;
  std::span<const std::uint8_t> data;  // 4 bytes a colour; empty: a link
  std::uint32_t offset = 0;            // of data, in ldata
};

// What a palette is looked up by: its count of colours, then red, green and blue of each.
std::string PaletteKey(const Palette& colors, int count) {
  std::string key(2 + 3 * static_cast<std::size_t>(count), '\0');
  key[0] = static_cast<char>(count & 0xFF);
  key[1] = static_cast<char>(count >> 8);
  std::copy_n(colors.begin(), 3 * count, key.begin() + 2);
  return key;
}

// The palette table of the new archive: a version-2 archive's as it is, or a version-1
// archive's shared palette as group 1, item 1; then the palettes the stored pictures add.
class PaletteTable {
 public:
  PaletteTable(const SffArchive& archive, std::deque<Bytes>& storage) : storage_(storage) {
    if (archive.Version == 2) {
      const std::span<const std::uint8_t> file(archive.SffBuffer);
      for (std::size_t p = 0; p < archive.Sff2Palettes.size(); ++p) {
        const Sff2Palette& palette = archive.Sff2Palettes[p];
        PaletteNode node;
        node.group = palette.GroupNo;
        node.item = palette.ItemNo;
        node.countField = palette.CountField;
        node.link = palette.Link;
        if (palette.Length != 0) node.data = file.subspan(palette.DataStart, palette.Length);
        nodes_.push_back(node);
        taken_.insert(Number(palette.GroupNo, palette.ItemNo));
        known_.emplace(PaletteKey(Sff2PaletteColors(archive, p), palette.Colors),
                       static_cast<std::uint16_t>(p));
        if (default_ < 0 && palette.GroupNo == 1 && palette.ItemNo == 1) {
          default_ = static_cast<std::int32_t>(p);
        }
      }
      if (default_ < 0) default_ = archive.DefaultPalette;
      if (default_ >= 0) {
        const auto at = static_cast<std::size_t>(default_);
        defaultColors_ = Sff2PaletteColors(archive, at);
        defaultCount_ = archive.Sff2Palettes[at].Colors;
      }
    } else {
      defaultColors_ = archive.SharedPalette;
      defaultCount_ = 256;
      default_ = Add(defaultColors_, defaultCount_, 1, 1);
    }
  }

  // The default palette's index, colours and count of colours; index -1: there is none.
  std::int32_t Default() const { return default_; }
  const Palette& DefaultColors() const { return defaultColors_; }
  std::int32_t DefaultCount() const { return defaultCount_; }

  // The index of the palette of exactly these colours, a new one numbered group and item (or the
  // next free item of the group) when the table has none; nothing when the table is full.
  std::optional<std::uint16_t> Find(const Palette& colors, int count, std::uint16_t group,
                                    std::uint16_t item) {
    const auto known = known_.find(PaletteKey(colors, count));
    if (known != known_.end()) return known->second;
    if (nodes_.size() >= kMostPalettes) return std::nullopt;
    for (std::uint32_t tried = 0; tried <= 0xFFFF && taken_.contains(Number(group, item));
         ++tried) {
      item = static_cast<std::uint16_t>(item + 1);
    }
    return Add(colors, count, group, item);
  }

  std::vector<PaletteNode>& Nodes() { return nodes_; }

 private:
  static std::uint32_t Number(std::uint16_t group, std::uint16_t item) {
    return std::uint32_t{group} << 16 | item;
  }

  std::uint16_t Add(const Palette& colors, int count, std::uint16_t group, std::uint16_t item) {
    // 4 bytes a colour; the fourth as real files hold it: 0 for colour 0, 255 for the others.
    Bytes& data = storage_.emplace_back(4 * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      std::copy_n(colors.begin() + 3 * k, 3, data.begin() + 4 * k);
      data[4 * static_cast<std::size_t>(k) + 3] = k == 0 ? 0 : 255;
    }
    const auto index = static_cast<std::uint16_t>(nodes_.size());
    PaletteNode node;
    node.group = group;
    node.item = item;
    node.countField = static_cast<std::uint16_t>(count);
    node.data = data;
    nodes_.push_back(node);
    taken_.insert(Number(group, item));
    known_.emplace(PaletteKey(colors, count), index);
    return index;
  }

  std::deque<Bytes>& storage_;
  std::vector<PaletteNode> nodes_;
  std::set<std::uint32_t> taken_;               // group and item of every palette
  std::map<std::string, std::uint16_t> known_;  // the first palette of each PaletteKey
  std::int32_t default_ = -1;
  Palette defaultColors_{};
  std::int32_t defaultCount_ = 0;
};

// A row's number for a node field, or why it does not fit.
std::optional<std::string> FieldOf(const SpriteList& rows, int row, Column column, const char* what,
                                   std::int32_t low, std::int32_t high, std::int32_t& value) {
  const std::string text = rows.Text(row, column);
  const std::optional<std::int32_t> number = mFuncs::ParseWholeNumber(text);
  if (!number || *number < low || *number > high) {
    return "its " + std::string(what) + " \"" + text + "\" is not a whole number from " +
           std::to_string(low) + " to " + std::to_string(high);
  }
  value = *number;
  return std::nullopt;
}

std::optional<std::string> NumbersOf(const SpriteList& rows, int row, SpriteNode& node) {
  std::int32_t group = 0, item = 0, x = 0, y = 0;
  if (auto why = FieldOf(rows, row, Column::GroupNo, "group", 0, 65535, group)) return why;
  if (auto why = FieldOf(rows, row, Column::ItemNo, "item", 0, 65535, item)) return why;
  if (auto why = FieldOf(rows, row, Column::AxisX, "X axis", -32768, 32767, x)) return why;
  if (auto why = FieldOf(rows, row, Column::AxisY, "Y axis", -32768, 32767, y)) return why;
  node.group = static_cast<std::uint16_t>(group);
  node.item = static_cast<std::uint16_t>(item);
  node.axisX = static_cast<std::int16_t>(x);
  node.axisY = static_cast<std::int16_t>(y);
  return std::nullopt;
}

// The indices stored as the smallest of raw, RLE8 and LZ5 (LZ5 only for indices below 32).
void StoreIndices(std::span<const std::uint8_t> cells, SpriteNode& node, Bytes& bytes) {
  bytes.assign(cells.begin(), cells.end());
  node.format = static_cast<std::uint8_t>(SpriteFormat::Raw);
  node.depth = 8;
  Bytes rle8 = EncodeRle8(cells);
  if (rle8.size() < bytes.size()) {
    bytes = std::move(rle8);
    node.format = static_cast<std::uint8_t>(SpriteFormat::Rle8);
  }
  if (std::optional<Bytes> lz5 = EncodeLz5(cells); lz5 && lz5->size() < bytes.size()) {
    bytes = std::move(*lz5);
    node.format = static_cast<std::uint8_t>(SpriteFormat::Lz5);
    node.depth = 5;
  }
}

// A picture of colours as PNG data: the 4-byte length, then the PNG stream.
std::optional<std::string> StoreColors(const SpritePicture& picture, SpriteNode& node,
                                       Bytes& bytes) {
  bool opaque = true;
  for (std::size_t at = 3; at < picture.cells.size() && opaque; at += 4) {
    opaque = picture.cells[at] == 255;
  }
  Bytes png;
  const auto failed = opaque ? EncodeRgbPng(picture.width, picture.height, picture.cells, png)
                             : EncodeRgbaPng(picture.width, picture.height, picture.cells, png);
  if (failed) return failed;
  node.format = static_cast<std::uint8_t>(opaque ? SpriteFormat::PngRgb : SpriteFormat::PngRgba);
  node.depth = opaque ? 24 : 32;
  bytes.assign(4 + png.size(), 0);
  WriteU32(bytes, 0, static_cast<std::uint32_t>(node.width) * node.height);
  std::copy(png.begin(), png.end(), bytes.begin() + 4);
  return std::nullopt;
}

// A picture stored anew, with its palette (see the header). toDefault: a replaced image of a row
// with PalType 1, which takes the default palette when its colours all lie there.
std::optional<std::string> StorePicture(const SpritePicture& picture, bool toDefault,
                                        PaletteTable& palettes, SpriteNode& node, Bytes& bytes) {
  if (picture.width > kLargestSide || picture.height > kLargestSide) {
    return "its picture is " + std::to_string(picture.width) + " x " +
           std::to_string(picture.height) + " pixels, larger than 65,535 on a side";
  }
  node.width = static_cast<std::uint16_t>(picture.width);
  node.height = static_cast<std::uint16_t>(picture.height);
  if (toDefault && palettes.Default() >= 0) {
    SpritePicture mapped;
    if (!MapOntoPalette(picture, palettes.DefaultColors(), palettes.DefaultCount(), mapped)) {
      node.palette = static_cast<std::uint16_t>(palettes.Default());
      StoreIndices(mapped.cells, node, bytes);
      return std::nullopt;
    }
  }
  if (picture.rgba) return StoreColors(picture, node, bytes);
  const std::optional<std::uint16_t> palette =
      palettes.Find(picture.palette, picture.colorCount, node.group, node.item);
  if (!palette) return "its palette would be one more than the 65,536 an archive can name";
  node.palette = *palette;
  StoreIndices(picture.cells, node, bytes);
  return std::nullopt;
}

// Where the data of the sprite a row takes from the archive lies, the key by which rows that
// share it are found.
std::uint64_t DataOf(const SpriteRecord& record) {
  return std::uint64_t{static_cast<std::uint32_t>(record.DataStart)} << 32 |
         static_cast<std::uint32_t>(record.DataEnd);
}

// Writes pieces through a ReplacementFile, small ones gathered into chunks.
class ChunkedWrite {
 public:
  explicit ChunkedWrite(platform::ReplacementFile& file) : file_(file) {
    buffer_.reserve(kWriteChunk);
  }
  void Put(std::span<const std::uint8_t> bytes) {
    if (failure_) return;
    if (buffer_.size() + bytes.size() > kWriteChunk) Flush();
    if (bytes.size() >= kWriteChunk) {
      if (!failure_) failure_ = file_.Write(bytes);
      return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  std::optional<platform::FileFailure> Finish() {
    Flush();
    return failure_;
  }

 private:
  void Flush() {
    if (!failure_ && !buffer_.empty()) failure_ = file_.Write(buffer_);
    buffer_.clear();
  }
  platform::ReplacementFile& file_;
  Bytes buffer_;
  std::optional<platform::FileFailure> failure_;
};

// Bytes 0 to 11 of the opened file when it is an SFF file of a version we read, else ours.
SffIdentification IdentificationOf(const SffArchive& archive) {
  SffIdentification identification = kOwnSffIdentification;
  const platform::FileBytes& file = archive.SffBuffer;
  if (file.size() >= kHeaderSize && (file[15] == 1 || file[15] == 2)) {
    std::copy_n(file.begin(), identification.size(), identification.begin());
  }
  return identification;
}

struct Plan {
  std::vector<SpriteNode> sprites;
  std::vector<PaletteNode> palettes;
  std::deque<Bytes> storage;  // the data made anew, which the nodes' spans name
};

// A row that names an image, and the sprite of the archive its P.Pos names (none for an added
// row).
struct RowSprite {
  int row = 0;
  std::optional<std::size_t> sprite;
};

// Where the rows added from image files go: after the archive's sprites.
constexpr std::size_t kAdded = std::numeric_limits<std::size_t>::max();

// The rows that name an image, in the archive's order (see the header).
std::vector<RowSprite> RowsInArchiveOrder(const SffArchive& archive, const SpriteList& rows) {
  std::vector<RowSprite> order;
  for (int row = 0; row < rows.RowCount(); ++row) {
    const std::optional<std::size_t> sprite = SpriteOfRow(archive, rows, row);
    // Only a subfile the chain never reached names no image, and no row replaces its image.
    const bool reached = sprite && archive.SpriteTable[*sprite].ImageOf >= 0;
    if (reached || !rows.NamesNoImage(row)) order.push_back({row, sprite});
  }
  std::stable_sort(order.begin(), order.end(), [](const RowSprite& a, const RowSprite& b) {
    return a.sprite.value_or(kAdded) < b.sprite.value_or(kAdded);
  });
  return order;
}

std::optional<Sff2Refusal> MakePlan(const SffArchive& archive, const SpriteList& rows,
                                    const std::string& folder, Plan& plan) {
  const std::vector<RowSprite> order = RowsInArchiveOrder(archive, rows);
  std::vector<std::size_t> nodeOfRow(static_cast<std::size_t>(rows.RowCount()), kAdded);
  for (std::size_t n = 0; n < order.size(); ++n) {
    nodeOfRow[static_cast<std::size_t>(order[n].row)] = n;
  }
  // The sprite each node takes from the archive: none for a replaced image, nor for a row that
  // follows the row whose file its exported file in the folder is (OwnImageFiles::RowFollowed):
  // the node of that row.
  const OwnImageFiles own(rows);
  std::vector<std::optional<std::size_t>> taken(order.size());
  std::vector<std::optional<std::size_t>> follows(order.size());
  for (std::size_t n = 0; n < order.size(); ++n) {
    if (!rows.Text(order[n].row, Column::PcxPath).empty()) continue;
    const std::optional<int> fileRow = own.RowFollowed(archive, rows, folder, order[n].row);
    if (fileRow && nodeOfRow[static_cast<std::size_t>(*fileRow)] != kAdded) {
      follows[n] = nodeOfRow[static_cast<std::size_t>(*fileRow)];
    } else {
      taken[n] = order[n].sprite;
    }
  }
  // For each stretch of stored data that nodes take from the archive, the node that stores it:
  // that of the sprite whose own data it is, else the first.
  std::unordered_map<std::uint64_t, std::size_t> owners;
  auto storesItsOwn = [&](std::size_t n) { return archive.SpriteTable[*taken[n]].DataLength != 0; };
  for (std::size_t n = 0; n < order.size(); ++n) {
    if (!taken[n]) continue;
    const auto [owner, added] = owners.emplace(DataOf(archive.SpriteTable[*taken[n]]), n);
    if (!added && storesItsOwn(n) && !storesItsOwn(owner->second)) owner->second = n;
  }
  PaletteTable palettes(archive, plan.storage);
  plan.sprites.assign(order.size(), SpriteNode{});
  // Rows that link to a node stored later take its palette once it is known.
  std::vector<std::size_t> pendingLinks;
  for (std::size_t n = 0; n < order.size(); ++n) {
    const int row = order[n].row;
    SpriteNode& node = plan.sprites[n];
    auto refuse = [row](std::string why) { return Sff2Refusal{row, std::move(why)}; };
    if (auto why = NumbersOf(rows, row, node)) return refuse(*why);
    const std::optional<std::size_t> index = taken[n];
    if (follows[n] && *follows[n] < kLinkable) {
      node.link = static_cast<std::int64_t>(*follows[n]);
      pendingLinks.push_back(n);
      continue;
    }
    if (index) {
      const std::size_t owner = owners.at(DataOf(archive.SpriteTable[*index]));
      if (owner != n && owner < kLinkable) node.link = static_cast<std::int64_t>(owner);
      if (archive.Version == 2) {
        // Its node as stored, which a link takes as well: readers take the target's.
        const SpriteRecord& record = archive.SpriteTable[*index];
        const Sff2Sprite& sprite = archive.Sff2Sprites[*index];
        node.width = sprite.Width;
        node.height = sprite.Height;
        node.format = sprite.Format;
        node.depth = sprite.Depth;
        node.palette = sprite.Palette;
        node.data = std::span<const std::uint8_t>(archive.SffBuffer)
                        .subspan(static_cast<std::size_t>(record.DataStart),
                                 static_cast<std::size_t>(record.DataEnd - record.DataStart + 1));
        continue;
      }
      if (node.link >= 0) {
        pendingLinks.push_back(n);
        continue;
      }
    }
    // A row that follows another beyond the reach of a link stores that row's picture itself.
    const int pictureRow = follows[n] ? order[*follows[n]].row : row;
    SpritePicture picture;
    if (auto why = PictureOfRow(archive, rows, pictureRow, picture)) return refuse(*why);
    const bool toDefault = !index && rows.Text(pictureRow, Column::PalType) == "1";
    Bytes& bytes = plan.storage.emplace_back();
    if (auto why = StorePicture(picture, toDefault, palettes, node, bytes)) return refuse(*why);
    node.data = bytes;
  }
  // A version-1 link, and a row that follows another's file, shows its target's picture, colours
  // included.
  for (std::size_t n : pendingLinks) {
    SpriteNode& node = plan.sprites[n];
    const SpriteNode& owner = plan.sprites[static_cast<std::size_t>(node.link)];
    node.width = owner.width;
    node.height = owner.height;
    node.format = owner.format;
    node.depth = owner.depth;
    node.palette = owner.palette;
  }
  plan.palettes = std::move(palettes.Nodes());
  return std::nullopt;
}

// Puts every piece of data at its offset in ldata; returns the length of ldata, or nothing when
// the file would be too long.
std::optional<std::uint64_t> LayOut(Plan& plan, std::uint64_t ldataStart) {
  std::uint64_t at = 0;
  auto place = [&](std::span<const std::uint8_t> data, std::uint32_t& offset) {
    offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(at, 0xFFFFFFFF));
    at += data.size();
  };
  for (PaletteNode& palette : plan.palettes) place(palette.data, palette.offset);
  for (SpriteNode& sprite : plan.sprites) {
    if (sprite.link < 0) place(sprite.data, sprite.offset);
  }
  if (ldataStart + at > kLongestFile) return std::nullopt;
  return at;
}

Bytes HeaderAndTables(const SffArchive& archive, const Plan& plan, std::uint64_t ldataStart,
                      std::uint64_t ldataLength) {
  const std::size_t paletteTable = kHeaderSize;
  const std::size_t spriteTable = paletteTable + kSff2PaletteNodeSize * plan.palettes.size();
  Bytes out(static_cast<std::size_t>(ldataStart), 0);
  const SffIdentification identification = IdentificationOf(archive);
  std::copy(identification.begin(), identification.end(), out.begin());
  std::copy(kVersion201.begin(), kVersion201.end(), out.begin() + 12);
  std::copy(kVersion201.begin(), kVersion201.end(), out.begin() + 24);
  WriteU32(out, 36, static_cast<std::uint32_t>(spriteTable));
  WriteU32(out, 40, static_cast<std::uint32_t>(plan.sprites.size()));
  WriteU32(out, 44, static_cast<std::uint32_t>(paletteTable));
  WriteU32(out, 48, static_cast<std::uint32_t>(plan.palettes.size()));
  WriteU32(out, 52, static_cast<std::uint32_t>(ldataStart));
  WriteU32(out, 56, static_cast<std::uint32_t>(ldataLength));
  WriteU32(out, 60, static_cast<std::uint32_t>(ldataStart + ldataLength));
  WriteU32(out, 64, 0);
  for (std::size_t p = 0; p < plan.palettes.size(); ++p) {
    const PaletteNode& palette = plan.palettes[p];
    const std::size_t at = paletteTable + kSff2PaletteNodeSize * p;
    WriteU16(out, at, palette.group);
    WriteU16(out, at + 2, palette.item);
    WriteU16(out, at + 4, palette.countField);
    WriteU16(out, at + 6, palette.link);
    WriteU32(out, at + 8, palette.data.empty() ? 0 : palette.offset);
    WriteU32(out, at + 12, static_cast<std::uint32_t>(palette.data.size()));
  }
  for (std::size_t s = 0; s < plan.sprites.size(); ++s) {
    const SpriteNode& sprite = plan.sprites[s];
    const std::size_t at = spriteTable + kSff2SpriteNodeSize * s;
    WriteU16(out, at, sprite.group);
    WriteU16(out, at + 2, sprite.item);
    WriteU16(out, at + 4, sprite.width);
    WriteU16(out, at + 6, sprite.height);
    WriteU16(out, at + 8, static_cast<std::uint16_t>(sprite.axisX));
    WriteU16(out, at + 10, static_cast<std::uint16_t>(sprite.axisY));
    const bool linked = sprite.link >= 0;
    WriteU16(out, at + 12, static_cast<std::uint16_t>(linked ? sprite.link : 0));
    out[at + 14] = sprite.format;
    out[at + 15] = sprite.depth;
    WriteU32(out, at + 16, linked ? 0 : sprite.offset);
    WriteU32(out, at + 20, linked ? 0 : static_cast<std::uint32_t>(sprite.data.size()));
    WriteU16(out, at + 24, sprite.palette);
    WriteU16(out, at + 26, 0);  // data in ldata
  }
  return out;
}

}  // namespace

Sff2WriteResult WriteSff2(const std::string& path, const SffArchive& archive,
                          const SpriteList& rows) {
  Sff2WriteResult result;
  try {
    Plan plan;
    if (auto refused = MakePlan(archive, rows, mdlGlobal::FolderOf(path), plan)) {
      result.refused = std::move(refused);
      return result;
    }
    const std::uint64_t ldataStart = kHeaderSize + kSff2PaletteNodeSize * plan.palettes.size() +
                                     kSff2SpriteNodeSize * plan.sprites.size();
    const std::optional<std::uint64_t> ldataLength = LayOut(plan, ldataStart);
    if (!ldataLength) {
      result.refused = Sff2Refusal{-1,
                                   "the archive would be 2 GiB or larger, more than an SFF "
                                   "file can hold"};
      return result;
    }
    const Bytes head = HeaderAndTables(archive, plan, ldataStart, *ldataLength);
    platform::ReplacementFile file;
    if (auto failure = file.Open(path, platform::Replace::Durably)) {
      result.failed = std::move(failure);
      return result;
    }
    ChunkedWrite write(file);
    write.Put(head);
    for (const PaletteNode& palette : plan.palettes) write.Put(palette.data);
    for (const SpriteNode& sprite : plan.sprites) {
      if (sprite.link < 0) write.Put(sprite.data);
    }
    if (auto failure = write.Finish()) {
      result.failed = std::move(failure);
      return result;
    }
    if (auto failure = file.Commit()) {
      result.failed = std::move(failure);
      return result;
    }
    result.sprites = static_cast<std::int32_t>(plan.sprites.size());
    result.palettes = static_cast<std::int32_t>(plan.palettes.size());
  } catch (const std::bad_alloc&) {
    result = {};
    result.refused = Sff2Refusal{-1, "not enough memory to lay out the archive"};
  }
  return result;
}

}  // namespace tessaly::mdlMain
