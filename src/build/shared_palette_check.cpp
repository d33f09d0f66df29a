#include "build/shared_palette_check.h"

#include <cstdint>
#include <vector>

#include "archive/pcx_export.h"

namespace tessaly::mdlMain {
namespace {

// The marker lies 769 bytes from the end of a 256-colour PCX file image.
bool EndsWithPalette(const std::vector<std::uint8_t>& image) {
  return image.size() > kPaletteSize && image[image.size() - kPaletteSize - 1] == kPaletteMarker;
}

}  // namespace

std::optional<int> RowWithoutSharedPalette(const SffArchive& archive, const SpriteList& rows) {
  if (archive.SharedPaletteFrom != SharedPaletteSource::Missing) return std::nullopt;
  std::vector<std::uint8_t> image;
  std::optional<int> first_shared;
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (!rows.Text(row, Column::PcxPath).empty()) continue;
    // A row without an image is reported by the export itself.
    if (PcxBytesOfRow(archive, rows, row, image)) continue;
    if (!EndsWithPalette(image)) return row;
    if (!first_shared && archive.SharedPaletteCut == 0 && TakesSharedPalette(archive, rows, row)) {
      first_shared = row;
    }
  }
  // An owner too short to have had anything cut off as a palette leaves every shared-palette
  // image with the black palette appended: none lacks a palette, and none has colours.
  return first_shared;
}

}  // namespace tessaly::mdlMain
