// LoadSff on arbitrary bytes, the palette-mode question answered Yes; a loaded file then has the
// image of every row built, as export and the viewer do.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "scratch_file.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFile file(".sff");
  SffArchive archive;
  SpriteList rows;
  const mdlMain::LoadResult result =
      mdlMain::LoadSff(file.Hold(data, size), "fuzz.sff", archive, rows, [] { return true; });
  if (result.outcome != mdlMain::LoadOutcome::Loaded) return 0;
  if (rows.RowCount() != archive.SffImageCount) std::abort();
  std::vector<std::uint8_t> image;
  Palette palette;
  // Every sprite the chain reached has a name and an image; the rows it never reached have
  // neither.
  for (int row = 0; row < rows.RowCount(); ++row) {
    const bool named = !rows.Text(row, Column::PcxName).empty();
    if (named == mdlMain::PcxBytesOfRow(archive, rows, row, image).has_value()) std::abort();
    mdlMain::LoadSpriteImage(archive, rows, row, image, palette, [] {});
  }
  return 0;
}
