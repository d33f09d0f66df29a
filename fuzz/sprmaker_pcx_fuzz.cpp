// The stand-in archive maker's PCX reader on arbitrary bytes. An image it takes is then laid out
// in an SFF file three times (with its own palette, the palette's owner; then using the palette
// in force; and the first file named again, a copy using the palette in force), and that file
// must load back, every sprite exporting the image byte for byte.
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "platform/file_io.h"
#include "scratch_file.h"
#include "sprmaker/sff_maker.h"
#include "sprmaker/sprite_pcx.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFile pcx_file(".pcx");
  static const fuzzing::ScratchFile sff_file(".sff");
  auto read = sprmaker::ReadSpritePcx(pcx_file.Hold(data, size));
  if (std::holds_alternative<sprmaker::PcxProblem>(read)) return 0;
  const std::vector<std::uint8_t> image = std::get<std::vector<std::uint8_t>>(std::move(read));

  std::vector<sprmaker::SpriteEntry> sprites(3);
  sprites[0].pcx = sprites[2].pcx = "a.pcx";
  sprites[1].pcx = "b.pcx";
  sprites[0].own_palette = true;
  for (std::uint16_t k = 0; k < 3; ++k) sprites[k].item = k;
  std::vector<std::uint8_t> sff;
  const sprmaker::MadeSff made = sprmaker::MakeSff(
      sprites, sprmaker::kOwnHeaderStart,
      [&](const std::string&) -> std::variant<std::vector<std::uint8_t>, sprmaker::PcxProblem> {
        return image;
      },
      [&](std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
        sff.insert(sff.end(), bytes.begin(), bytes.end());
        return std::nullopt;
      },
      nullptr);
  if (!made.errors.empty() || made.length != sff.size()) std::abort();

  SffArchive archive;
  SpriteList rows;
  const mdlMain::LoadResult loaded = mdlMain::LoadSff(
      sff_file.Hold(sff.data(), sff.size()), "made.sff", archive, rows, [] { return false; });
  if (loaded.outcome != mdlMain::LoadOutcome::Loaded || rows.RowCount() != 3) std::abort();
  std::vector<std::uint8_t> exported;
  for (int row = 0; row < 3; ++row) {
    if (mdlMain::PcxBytesOfRow(archive, rows, row, exported) || exported != image) std::abort();
  }
  return 0;
}
