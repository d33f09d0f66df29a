// tessaly-cli export: Save All PCX into a folder, or Save All PNG, or both.
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/parallel_writes.h"
#include "archive/pcx_export.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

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
  // The PCX files unless only PNG files are asked for, then the PNG files, each from several
  // threads; nothing changes the rows or the archive meanwhile.
  const bool pcx = !c.options.png || c.options.pcx;
  std::vector<platform::FileFailure> failures;
  auto save = [&](auto saveAll) {
    mdlMain::ExportControl control;
    ProgressLine progress(c, opened.rows.RowCount(), control);
    std::vector<platform::FileFailure> more = saveAll([&] { progress.Show(); }, control);
    progress.End();
    failures.insert(failures.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
  };
  if (pcx) {
    save([&](const std::function<void()>& yield, mdlMain::ExportControl& control) {
      return mdlMain::SaveAllPcx(opened.archive, opened.rows, folder, yield, control);
    });
  }
  if (c.options.png) {
    save([&](const std::function<void()>& yield, mdlMain::ExportControl& control) {
      return mdlMain::SaveAllPng(opened.archive, opened.rows, folder, yield, control,
                                 {recolour, c.options.opaque});
    });
  }
  // Named once, after every file that could be written.
  const std::vector<mdlMain::RowNotPcx> left =
      pcx ? mdlMain::RowsNotPcx(opened.archive, opened.rows)
          : mdlMain::RowsNotPng(opened.archive, opened.rows);
  for (const mdlMain::RowNotPcx& row : left) {
    c.Error(folder + opened.rows.Text(row.row, Column::PcxName) + ": not exported: " + row.reason);
  }
  if (!failures.empty()) return ReportFailures(c, failures);
  // The sprites that got a file (a PCX file, when both are written): not those named above, nor
  // those that name no image.
  int exported = 0;
  for (int r = 0; r < opened.rows.RowCount(); ++r) {
    exported +=
        mdlMain::ExportPath(opened.rows, folder, r) &&
        std::none_of(left.begin(), left.end(), [&](const mdlMain::RowNotPcx& row) {
          return opened.rows.Text(row.row, Column::PcxName) == opened.rows.Text(r, Column::PcxName);
        });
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
          {"--png", "--pcx", "--opaque", "--palette"},
          "write every sprite as a PCX file into DIR (Save All PCX)",
          "Writes every sprite as a PCX file into DIR, as Save All PCX does; --png writes an\n"
          "8-bit indexed PNG file per sprite instead (an RGBA one for a sprite of colours of\n"
          "its own), named like its PCX file, with colour 0 marked transparent as the engine\n"
          "draws it (--opaque leaves it opaque); --png --pcx writes both.\n"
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
