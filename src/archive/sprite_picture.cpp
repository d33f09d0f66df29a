/*
 * Finds the image behind a sprite or a list row and decodes it into the caller's picture, reading
 * the archive without changing it. PictureOfRow takes a row with a folder from its replacement
 * file; for other rows SpriteOfRow turns the P.Pos text into a table index for PictureOfSprite.
 * That function checks the index and branches on the archive's version: version 1 goes through
 * StoredPcxData and the PCX decoder, version 2 through DecodeSprite, and the palette is settled
 * after decoding. PictureBytesBound estimates the cost of a picture without decoding it.
 */
#include "archive/sprite_picture.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <span>
#include <vector>

#include "archive/image_file.h"
#include "archive/pcx_decoder.h"
#include "archive/sff2_reader.h"
#include "platform/file_io.h"

namespace tessaly {
namespace {

// A row's replacement file, the one place it is read for a picture: a PCX or a PNG file.
std::optional<std::string> PictureOfFile(const std::string& path, SpritePicture& picture) {
  try {
    if (auto refused = ReadImageFile(path, picture)) return path + ": " + *refused;
  } catch (const std::bad_alloc&) {
    return path + ": not enough memory for its picture";
  }
  return std::nullopt;
}

std::optional<std::string> PictureOfVersion1(const SffArchive& archive, std::size_t index,
                                             SpritePicture& picture) {
  // Success also proves that ImageOf is a valid index, which the unchecked lookups below rely on.
  const auto data = StoredPcxData(archive, index);
  if (const auto* none = std::get_if<std::string>(&data)) return *none;
  if (auto refused = PictureOfPcx(std::get<std::span<const std::uint8_t>>(data), picture)) {
    return refused;
  }
  const auto source = static_cast<std::size_t>(archive.SpriteTable[index].ImageOf);
  // The flag is read from the sprite that owns the image, not from the one asked for: if sprite 7
  // shows the image of sprite 3, the PalType of 3 decides. With any other value the palette stays
  // as PictureOfPcx left it.
  if (archive.SpriteTable[source].PalType == 1) picture.palette = archive.SharedPalette;
  return std::nullopt;
}

std::optional<std::string> PictureOfVersion2(const SffArchive& archive, std::size_t index,
                                             SpritePicture& picture) {
  const SpriteRecord& record = archive.SpriteTable[index];
  // Sff2Sprites runs parallel to SpriteTable, so one index serves both. DataEnd is the last byte
  // itself, hence the + 1 in the length below: bytes 100 to 149 are 50 bytes.
  const Sff2Sprite& sprite = archive.Sff2Sprites.at(index);
  // The reader put the data inside the file.
  const std::span<const std::uint8_t> data(
      archive.SffBuffer.data() + record.DataStart,
      static_cast<std::size_t>(record.DataEnd - record.DataStart + 1));
  if (auto refused = DecodeSprite(sprite.Format, data, sprite.Width, sprite.Height, picture)) {
    return refused;
  }
  // Cells of colours need no palette, so whatever the caller's picture held from an earlier sprite
  // is cleared.
  if (picture.rgba) {
    picture.palette.fill(0);
    picture.colorCount = 0;
  } else {
    picture.palette = mdlMain::Sff2PaletteColors(archive, sprite.Palette);
    picture.colorCount = archive.Sff2Palettes.at(sprite.Palette).Colors;
  }
  return std::nullopt;
}

}  // namespace

// The span points into archive.SffBuffer and copies nothing, so it is valid only while that buffer
// is neither replaced nor resized. An index beyond the table throws.
std::variant<std::span<const std::uint8_t>, std::string> StoredPcxData(const SffArchive& archive,
                                                                       std::size_t index) {
  const SpriteRecord& record = archive.SpriteTable.at(index);
  // A record the chain never reached takes no subfile's image and has offset 0, the SFF header.
  const std::int64_t start = record.DataStart;
  const std::int64_t last = record.DataEnd;
  const auto source = static_cast<std::size_t>(record.ImageOf);
  // Both ends are inclusive: in a buffer of 1,000 bytes, last may be 999 but not 1,000. A range
  // without bytes has last below start and is refused too.
  if (record.ImageOf < 0 || source >= archive.SpriteTable.size() || start <= 0 || last < start ||
      last >= static_cast<std::int64_t>(archive.SffBuffer.size())) {
    return "sprite " + std::to_string(index) + " has no image data inside the SFF file (bytes " +
           std::to_string(start) + " to " + std::to_string(last) + ")";
  }
  return std::span<const std::uint8_t>(archive.SffBuffer.data() + start,
                                       static_cast<std::size_t>(last - start + 1));
}

// Rows are sorted and their texts can be edited, so a row's place in the list says nothing about
// its place in SpriteTable; only P.Pos does.
std::optional<std::size_t> SpriteOfRow(const SffArchive& archive, const SpriteList& rows, int row) {
  const std::string text = rows.Text(row, Column::PPos);
  std::size_t pos = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pos);
  // The whole text must be a number: "0012" gives 12, while "12a" stops early and an empty text,
  // "-1" or " 12" fails at once. A number too large for size_t sets error.
  if (error != std::errc() || end != text.data() + text.size() ||
      pos >= archive.SpriteTable.size()) {
    return std::nullopt;
  }
  return pos;
}

std::optional<std::string> PictureOfSprite(const SffArchive& archive, std::size_t index,
                                           SpritePicture& picture) {
  // The version-specific functions index SpriteTable unchecked and depend on this test.
  if (index >= archive.SpriteTable.size()) {
    return "sprite " + std::to_string(index) + " is not in the SFF file";
  }
  try {
    if (archive.Version == 2) return PictureOfVersion2(archive, index, picture);
    return PictureOfVersion1(archive, index, picture);
  } catch (const std::bad_alloc&) {
    return "not enough memory for the picture of sprite " + std::to_string(index);
  }
}

std::uint64_t PictureBytesBound(const SffArchive& archive, std::size_t index) {
  if (index >= archive.SpriteTable.size()) return 0;
  std::uint64_t bytes = 0;
  if (archive.Version == 2) {
    const Sff2Sprite& sprite = archive.Sff2Sprites.at(index);
    bytes = std::uint64_t{sprite.Width} * sprite.Height *
            static_cast<std::uint64_t>(BytesPerCell(sprite.Format));
  } else {
    // A run of the PCX data fills at most 63 cells for its 2 bytes.
    const SpriteRecord& record = archive.SpriteTable[index];
    // An end before the start counts as no data; without the max, a negative length would become a
    // huge unsigned one.
    const std::int64_t data =
        std::max<std::int64_t>(0, std::int64_t{record.DataEnd} - record.DataStart + 1);
    // 1,000 bytes of data give 64,000 + 1,048,576 = 1,112,576.
    bytes = 64 * static_cast<std::uint64_t>(data) + 1'048'576;
  }
  return std::min(bytes, kLargestDecodedSprite);
}

std::optional<std::string> PictureOfRow(const SffArchive& archive, const SpriteList& rows, int row,
                                        SpritePicture& picture) {
  const std::string folder = rows.Text(row, Column::PcxPath);
  // The folder ends with its separator, so joining the two texts gives the path. P.Pos is not
  // looked at for such a row.
  if (!folder.empty()) return PictureOfFile(folder + rows.Text(row, Column::PcxName), picture);
  const std::optional<std::size_t> index = SpriteOfRow(archive, rows, row);
  if (!index) {
    return "P.Pos \"" + rows.Text(row, Column::PPos) + "\" names no sprite of the SFF file";
  }
  return PictureOfSprite(archive, *index, picture);
}

}  // namespace tessaly
