/*
 * Turns a version-2 sprite record into pixels or a PCX image. Sff2PcxImage first asks
 * Sff2PcxRefusal, then decodes through DecodeSff2Sprite and encodes the indices with the sprite's
 * palette; the first refusal ends the chain. An index outside the tables throws from at().
 */
#include "archive/sff2_image.h"

#include <span>

#include "archive/pcx_encoder.h"
#include "archive/sff2_reader.h"

namespace tessaly::mdlMain {

std::optional<std::string> Sff2PcxRefusal(const SffArchive& archive, std::size_t index) {
  const auto format = static_cast<SpriteFormat>(archive.Sff2Sprites.at(index).Format);
  if (format == SpriteFormat::PngRgb || format == SpriteFormat::PngRgba) {
    return "a " + FormatName(static_cast<std::uint8_t>(format)) +
           " picture has colours of its own, which a 256-colour PCX file cannot hold";
  }
  if (format == SpriteFormat::Rle5) return "RLE5 is not supported";
  return std::nullopt;
}

std::optional<std::string> DecodeSff2Sprite(const SffArchive& archive, std::size_t index,
                                            DecodedSprite& out) {
  // DataEnd is inclusive, hence the 1 added below: 512 to 611 is 100 bytes.
  const SpriteRecord& record = archive.SpriteTable.at(index);
  const Sff2Sprite& sprite = archive.Sff2Sprites.at(index);
  // The reader put the data inside the file.
  const std::span<const std::uint8_t> data(
      archive.SffBuffer.data() + record.DataStart,
      static_cast<std::size_t>(record.DataEnd - record.DataStart + 1));
  return DecodeSprite(sprite.Format, data, sprite.Width, sprite.Height, out);
}

std::optional<std::string> Sff2PcxImage(const SffArchive& archive, std::size_t index,
                                        std::vector<std::uint8_t>& image) {
  // Refusing by format first means that the cells decoded below are palette indices.
  if (auto refused = Sff2PcxRefusal(archive, index)) return refused;
  DecodedSprite decoded;
  if (auto refused = DecodeSff2Sprite(archive, index, decoded)) return refused;
  // The palette is the sprite's own even when its pixels come from a link target, so one image can
  // appear in different colours.
  const Palette palette = Sff2PaletteColors(archive, archive.Sff2Sprites[index].Palette);
  return EncodePcxImage(decoded.width, decoded.height, decoded.cells, palette, image);
}

}  // namespace tessaly::mdlMain
