// The version-2 reader on arbitrary bytes (the version field set to 2.01, so that every input
// reaches it); a loaded file then has every table entry checked against the file, and the image
// of every row built and every sprite decoded, as the viewer and the export do.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "archive/sprite_picture.h"
#include "scratch_file.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFile file(".sff");
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() >= 16) {
    constexpr std::uint8_t kVersion201[] = {0, 1, 0, 2};
    std::copy(std::begin(kVersion201), std::end(kVersion201), bytes.begin() + 12);
  }
  SffArchive archive;
  SpriteList rows;
  const mdlMain::LoadResult result =
      mdlMain::LoadSff(file.Hold(bytes.data(), bytes.size()), "fuzz.sff", archive, rows, [] {
        std::abort();  // version 2 never asks
        return true;
      });
  if (result.outcome != mdlMain::LoadOutcome::Loaded) return 0;
  const std::size_t n = archive.SpriteTable.size();
  if (rows.RowCount() != archive.SffImageCount || archive.Sff2Sprites.size() != n) std::abort();
  const auto file_size = static_cast<std::int64_t>(archive.SffBuffer.size());
  for (const SpriteRecord& record : archive.SpriteTable) {
    if (record.DataStart < 0 || record.DataEnd < record.DataStart || record.DataEnd >= file_size) {
      std::abort();
    }
  }
  for (const Sff2Palette& palette : archive.Sff2Palettes) {
    if (palette.Colors > 256 || palette.DataStart + 4 * std::int64_t{palette.Colors} > file_size) {
      std::abort();
    }
  }
  std::vector<std::uint8_t> image;
  for (int row = 0; row < rows.RowCount(); ++row) {
    // A sprite that cannot be a PCX file never gets a PCX image.
    const bool pcx = !mdlMain::PcxBytesOfRow(archive, rows, row, image).has_value();
    if (pcx && mdlMain::NotPcx(archive, rows, row)) std::abort();
  }
  for (std::size_t i = 0; i < n; ++i) {
    SpritePicture decoded;
    if (PictureOfSprite(archive, i, decoded)) continue;
    const std::size_t cells = static_cast<std::size_t>(archive.Sff2Sprites[i].Width) *
                              archive.Sff2Sprites[i].Height * (decoded.rgba ? 4 : 1);
    if (decoded.cells.size() != cells) std::abort();
  }
  return 0;
}
