// tessaly-cli export: Save All PCX into a folder, and PNG files beside the PCX files.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/parallel_writes.h"
#include "archive/pcx_export.h"
#include "archive/png_image.h"
#include "archive/sprite_picture.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

// The sprite of row r as the viewer decodes it, into a PNG file named like its PCX file.
// shared, when given, stands in for the shared palette of the sprites that take it. Colour 0 is
// marked transparent, as the engine draws it, unless the PNG is to be opaque.
std::optional<platform::FileFailure> SavePng(const Opened& opened, const std::string& folder, int r,
                                             const Palette* shared, bool opaque) {
  const SpriteList& rows = opened.rows;
  // The rows of the PCX export, under the same names.
  const std::optional<std::string> pcxPath = mdlMain::ExportPath(rows, folder, r);
  if (!pcxPath || pcxPath->size() < 4) return std::nullopt;
  const std::string path = pcxPath->substr(0, pcxPath->size() - 4) + ".png";
  SpritePicture picture;
  if (auto why = PictureOfRow(opened.archive, rows, r, picture)) {
    // A sprite that cannot be decoded (RLE5) is named with the sprites that are not exported.
    if (mdlMain::NotPcx(opened.archive, rows, r)) return std::nullopt;
    return platform::FileFailure{path, *why, true};
  }
  if (picture.rgba) return WriteRgbaPng(path, picture.width, picture.height, picture.cells);
  if (shared != nullptr && mdlMain::TakesSharedPalette(opened.archive, rows, r)) {
    picture.palette = *shared;
  }
  return WriteIndexedPng(
      path, {picture.width, picture.height, static_cast<std::size_t>(picture.width), picture.cells,
             picture.palette, !opaque});
}

int RunExport(Context& c) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  std::optional<Palette> chosen;
  if (const int code = TakeChosenPalette(c, opened, chosen); code != kOk) return code;
  SffArchive& archive = opened.archive;
  if (chosen && archive.SharedPaletteFrom == SharedPaletteSource::File && !c.options.png) {
    c.Error(
        "--palette recolours only the PNG files of an archive with a shared palette of its "
        "own; add --png; see tessaly-cli --help");
    return kUsage;
  }
  if (archive.SharedPaletteFrom == SharedPaletteSource::Missing && !c.options.yes) {
    c.err << c.env.catalog.Text(Msg::MSG_031_001) << "\n";
    c.Error(opened.path +
            ": the archive keeps its shared palette outside the file and no palette file stands "
            "in for it; --palette FILE.act gives one, --yes goes on");
    return kDeclined;
  }
  const Palette* recolour =
      chosen && archive.SharedPaletteFrom == SharedPaletteSource::File ? &*chosen : nullptr;
  mdlMain::ExportControl control;
  ProgressLine progress(c, opened.rows.RowCount(), control);
  std::vector<platform::FileFailure> failures = mdlMain::SaveAllPcx(
      opened.archive, opened.rows, folder, [&] { progress.Show(); }, control);
  progress.End();
  if (c.options.png) {
    // From several threads too: nothing changes the rows or the archive meanwhile.
    std::vector<std::string> paths;
    std::vector<int> rowOf;
    for (int r = 0; r < opened.rows.RowCount(); ++r) {
      const std::optional<std::string> pcxPath = mdlMain::ExportPath(opened.rows, folder, r);
      if (!pcxPath || pcxPath->size() < 4) continue;
      paths.push_back(pcxPath->substr(0, pcxPath->size() - 4) + ".png");
      rowOf.push_back(r);
    }
    mdlMain::ExportControl pngControl;
    mdlMain::WritesDone png = mdlMain::WriteInParallel(
        paths,
        [&](std::size_t k, std::vector<std::uint8_t>&) {
          return SavePng(opened, folder, rowOf[k], recolour, c.options.opaque);
        },
        [] {}, pngControl,
        [&](std::size_t k) -> std::uint64_t {
          // The picture, and its PNG stream of about as many bytes.
          const std::optional<std::size_t> index = SpriteOfRow(archive, opened.rows, rowOf[k]);
          return index ? 2 * PictureBytesBound(archive, *index) : 0;
        });
    failures.insert(failures.end(), std::make_move_iterator(png.failures.begin()),
                    std::make_move_iterator(png.failures.end()));
  }
  // Named once, after every file that could be written.
  for (const mdlMain::RowNotPcx& left : mdlMain::RowsNotPcx(opened.archive, opened.rows)) {
    c.Error(folder + opened.rows.Text(left.row, Column::PcxName) +
            ": not exported: " + left.reason);
  }
  if (!failures.empty()) return ReportFailures(c, failures);
  // The rows that got a PCX file: not those named above, nor those that name no image.
  int exported = 0;
  for (int r = 0; r < opened.rows.RowCount(); ++r) {
    exported += mdlMain::ExportPath(opened.rows, folder, r) &&
                !mdlMain::NotPcx(opened.archive, opened.rows, r);
  }
  c.Say(std::to_string(exported) + " sprites exported into " + folder);
  return kOk;
}

}  // namespace

CommandSpec ExportCommand() {
  return {"export",
          "FILE.sff DIR",
          2,
          2,
          {},
          {"--png", "--opaque", "--palette"},
          "write every sprite as a PCX file into DIR (Save All PCX)",
          "Writes every sprite as a PCX file into DIR, as Save All PCX does; --png adds an\n"
          "8-bit indexed PNG file per sprite, named like its PCX file, with colour 0 marked\n"
          "transparent as the engine draws it (--opaque leaves it opaque).\n"
          "--palette FILE.act draws the sprites that use the shared palette in the PNG files\n"
          "with the palette file's colours; --palette N (1 to 12) takes palN of the character's\n"
          "definition file beside the archive. For an archive that keeps its shared palette\n"
          "outside the file, the palette chosen goes into the PCX files too. Such an archive\n"
          "uses pal1 of its definition file, or NAME.act beside it, when there is one; without\n"
          "any, export warns that its shared-palette sprites have no colours of their own and\n"
          "ends with code 4 unless --yes is given.\n",
          RunExport};
}

}  // namespace tessaly::cli
