/*
 * Turns a loaded archive's sprite table into one plain record per subfile, in table order. Version
 * 2 reads the table and Sff2Sprites side by side, while version 1 also looks into the file's bytes
 * for the image size. For version 1, offsets and lengths are rebuilt from the chain and the stored
 * header bytes, because the loader rewrites DataStart, DataEnd and DataLength in some records.
 */
#include "archive/sprite_facts.h"

#include <span>

#include "archive/little_endian.h"
#include "archive/sff2_reader.h"
#include "archive/sprite_decoder.h"

namespace tessaly {
namespace {

constexpr std::int64_t kFirstSubfile = 512;
constexpr std::int64_t kSubfileHeaderSize = 32;
// XMin, YMin, XMax and YMax of a PCX header, 16 bits each from byte 4.
constexpr std::size_t kPcxBoundsAt = 4;
constexpr std::size_t kPcxBoundsEnd = 12;

// The cast restores the sign: bytes FF FF are read as 65535 and become -1.
std::int32_t Signed16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int16_t>(ReadU16(bytes, at));
}

void TakeImageSize(const SffArchive& archive, const SpriteRecord& record, SpriteFacts& facts) {
  const std::span<const std::uint8_t> file(archive.SffBuffer);
  const std::int64_t bytes = static_cast<std::int64_t>(record.DataEnd) - record.DataStart + 1;
  // DataEnd is the last byte itself, hence the + 1 above. Under 12 bytes the bounds are
  // incomplete, and width and height stay empty.
  if (bytes < static_cast<std::int64_t>(kPcxBoundsEnd)) return;
  const auto at = static_cast<std::size_t>(record.DataStart) + kPcxBoundsAt;
  // The bounds are inclusive: XMin 0 and XMax 319 give a width of 320. A linked record has its
  // target's range, so this is the target's size.
  facts.width = Signed16(file, at + 4) - Signed16(file, at) + 1;
  facts.height = Signed16(file, at + 6) - Signed16(file, at + 2) + 1;
}

std::vector<SpriteFacts> Sff2FactsOf(const SffArchive& archive) {
  const std::vector<SpriteRecord>& table = archive.SpriteTable;
  std::vector<SpriteFacts> all(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const SpriteRecord& record = table[i];
    // Relies on Sff2Sprites having an entry for every table row, in the same order.
    const Sff2Sprite& sprite = archive.Sff2Sprites[i];
    SpriteFacts& facts = all[i];
    facts.index = static_cast<std::int32_t>(i);
    facts.version = 2;
    facts.reached = true;
    facts.group = record.GroupNo;
    facts.item = record.ItemNo;
    facts.axisX = record.AxisX;
    facts.axisY = record.AxisY;
    facts.width = sprite.Width;
    facts.height = sprite.Height;
    // Here an empty data length marks the link, so a link to sprite 0 is reported too.
    if (record.DataLength == 0) facts.linkedTo = record.LinkIndex;
    if (mdlMain::IsIndexedFormat(sprite.Format)) facts.paletteIndex = sprite.Palette;
    facts.format = FormatName(sprite.Format);
    facts.dataOffset = record.DataStart;
    facts.dataLength = static_cast<std::uint32_t>(record.DataLength);
  }
  return all;
}

}  // namespace

std::vector<SpriteFacts> SpriteFactsOf(const SffArchive& archive) {
  if (archive.Version == 2) return Sff2FactsOf(archive);
  const std::vector<SpriteRecord>& table = archive.SpriteTable;
  std::vector<SpriteFacts> all(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const SpriteRecord& record = table[i];
    SpriteFacts& facts = all[i];
    facts.index = static_cast<std::int32_t>(i);
    facts.reached = i < static_cast<std::size_t>(archive.ChainLength);
    // With ChainLength 3, rows 3 and up keep only their index. Skipping them also means that
    // table[i - 1] below is a record the chain has visited.
    if (!facts.reached) continue;
    facts.group = record.GroupNo;
    facts.item = record.ItemNo;
    facts.axisX = record.AxisX;
    facts.axisY = record.AxisY;
    TakeImageSize(archive, record, facts);
    // A subfile that links to 0 and stores nothing shares subfile 0's image as well.
    if (record.LinkIndex != 0) {
      facts.linkedTo = record.LinkIndex;
    } else if (i != 0 && record.ImageOf == 0) {
      facts.linkedTo = 0;
    }
    // Drawn as exported: a link with its target's image, so with its target's palette.
    const auto source = static_cast<std::size_t>(record.ImageOf);
    // The sign test must come before the lookup, as a negative ImageOf turns into a huge source.
    facts.sharedPalette =
        record.ImageOf >= 0 && source < table.size() && table[source].PalType == 1;
    facts.format = "pcx";
    // DataStart would be the target's for a link, so the place comes from the previous record's
    // NextOffset; subfile 0 gives 512 + 32 = 544.
    facts.dataOffset = (i == 0 ? kFirstSubfile : table[i - 1].NextOffset) + kSubfileHeaderSize;
    std::uint32_t length = 0;
    // The bytes run from the highest down: 00 00 01 2C gives 300. DataLength will not do here,
    // since the loader subtracts the palette's 768 bytes from it for an owner with its own data.
    for (std::uint8_t byte : record.DataLengthBytes) length = (length << 8) | byte;
    facts.dataLength = length;
  }
  return all;
}

}  // namespace tessaly
