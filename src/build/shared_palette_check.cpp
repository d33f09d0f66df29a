#include "build/shared_palette_check.h"

#include <cstdint>
#include <vector>

#include "archive/pcx_export.h"

namespace tessaly::mdlMain {
namespace {

constexpr std::uint8_t kPaletteMarker = 0x0C;

// The marker lies 769 bytes from the end of a 256-colour PCX file image.
bool EndsWithPalette(const std::vector<std::uint8_t>& image) {
  return image.size() > kPaletteSize && image[image.size() - kPaletteSize - 1] == kPaletteMarker;
}

}  // namespace

bool SharedPaletteInFile(const SffArchive& archive) {
  const auto owner = static_cast<std::size_t>(archive.PaletteOwner);
  if (owner >= archive.SpriteTable.size()) return true;
  // The owner's own data range already ends before the palette, with the marker as its last
  // byte; a linked owner's is its target's whole range, the palette included.
  const SpriteRecord& record = archive.SpriteTable[owner];
  const std::int64_t last =
      static_cast<std::int64_t>(record.DataEnd) -
      (record.ImageOf == archive.PaletteOwner ? 0 : static_cast<std::int64_t>(kPaletteSize));
  return last >= 0 && static_cast<std::size_t>(last) < archive.SffBuffer.size() &&
         archive.SffBuffer[static_cast<std::size_t>(last)] == kPaletteMarker;
}

std::optional<int> RowWithoutSharedPalette(const SffArchive& archive, const SpriteList& rows) {
  if (SharedPaletteInFile(archive)) return std::nullopt;
  std::vector<std::uint8_t> image;
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (!rows.Text(row, Column::PcxPath).empty()) continue;
    // A row without an image is reported by the export itself.
    if (BuildSpriteImage(archive, rows, row, image)) continue;
    if (!EndsWithPalette(image)) return row;
  }
  return std::nullopt;
}

}  // namespace tessaly::mdlMain
