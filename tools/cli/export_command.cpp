// tessaly-cli export: Save All PCX into a folder, or Save All PNG, or both.
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/parallel_writes.h"
#include "archive/pcx_export.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

// What an export wrote and what it left out, in list order.
struct ExportDone {
  std::string folder;  // empty when the export did not begin
  std::vector<std::string> pcxFiles;
  std::vector<std::string> pngFiles;
  bool pcx = true;  // whether PCX files were written; notExported names those that cannot be
  // The PCX name and why, of the sprites that cannot be PCX files (or PNG files, when only they
  // are written).
  std::vector<std::pair<std::string, std::string>> notExported;
  std::vector<platform::FileFailure> failures;
};

// paths without repeats (a linked sprite's file is its target's) and without those that failed.
std::vector<std::string> WrittenFiles(const std::vector<std::string>& paths,
                                      const std::vector<platform::FileFailure>& failures) {
  std::set<std::string> seen;
  for (const platform::FileFailure& failure : failures) seen.insert(failure.path);
  std::vector<std::string> written;
  for (const std::string& path : paths) {
    if (seen.insert(path).second) written.push_back(path);
  }
  return written;
}

// The files Save All PNG writes for opened into folder, in list order, but those of the rows
// left: a file that several rows name comes each time.
std::vector<std::string> PngFiles(const Opened& opened, const std::string& folder,
                                  const std::vector<mdlMain::RowNotPcx>& left) {
  std::set<std::string> leftOut;
  for (const mdlMain::RowNotPcx& row : left) {
    leftOut.insert(*mdlMain::PngExportPath(opened.rows, folder, row.row));
  }
  std::vector<std::string> files;
  for (int r = 0; r < opened.rows.RowCount(); ++r) {
    std::optional<std::string> path = mdlMain::PngExportPath(opened.rows, folder, r);
    if (path && !leftOut.contains(*path)) files.push_back(std::move(*path));
  }
  return files;
}

// Loads the file and exports it into done; returns the exit code.
// With --sprite GROUP,ITEM, the first row of that group and item alone; returns kUsage after
// saying why when there is none.
int KeepChosenSprite(const Context& c, Opened& opened) {
  if (!c.options.sprite) return kOk;
  const std::string& value = *c.options.sprite;
  const std::size_t comma = value.find(',');
  const std::string group = value.substr(0, comma);
  const std::string item = comma == std::string::npos ? std::string() : value.substr(comma + 1);
  SpriteList& rows = opened.rows;
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (rows.Text(row, Column::GroupNo) == group && rows.Text(row, Column::ItemNo) == item) {
      rows.RemoveRows(row + 1, rows.RowCount() - row - 1);
      rows.RemoveRows(0, row);
      return kOk;
    }
  }
  return c.Fail(kUsage, opened.path + " has no sprite " + value +
                            " (--sprite GROUP,ITEM, as the list shows them); see tessaly-cli "
                            "--help");
}

int Export(const Context& c, ExportDone& done) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  if (const int code = KeepChosenSprite(c, opened); code != kOk) return code;
  SffArchive& archive = opened.archive;
  if (c.options.palette && archive.SharedPaletteFrom == SharedPaletteSource::File &&
      !c.options.png) {
    return c.Fail(kUsage,
                  "--palette recolours only the PNG files of an archive with a shared palette of "
                  "its own; add --png; see tessaly-cli --help");
  }
  std::optional<Palette> chosen;
  if (const int code = TakeChosenPalette(c, opened, chosen); code != kOk) return code;
  if (archive.SharedPaletteFrom == SharedPaletteSource::Missing && !c.options.yes) {
    c.err << c.env.catalog.Text(Msg::MSG_031_001) << "\n";
    return c.Fail(kDeclined,
                  opened.path +
                      ": the archive keeps its shared palette outside the file and no palette "
                      "file stands in for it; --palette FILE.act gives one, --yes goes on");
  }
  const Palette* recolour =
      chosen && archive.SharedPaletteFrom == SharedPaletteSource::File ? &*chosen : nullptr;
  done.folder = folder;
  // The PCX files unless only PNG files are asked for, then the PNG files, each from several
  // threads with a progress line of its own; nothing changes the rows or the archive meanwhile.
  done.pcx = !c.options.png || c.options.pcx;
  auto saveAll = [&](auto save) {
    mdlMain::ExportControl control;
    ProgressLine progress(c, opened.rows.RowCount(), control);
    std::vector<platform::FileFailure> failures = save([&] { progress.Show(); }, control);
    progress.End();
    done.failures.insert(done.failures.end(), failures.begin(), failures.end());
    return failures;
  };
  if (done.pcx) {
    const auto failures =
        saveAll([&](const std::function<void()>& yield, mdlMain::ExportControl& control) {
          return mdlMain::SaveAllPcx(opened.archive, opened.rows, folder, yield, control);
        });
    done.pcxFiles = WrittenFiles(PcxFiles(opened, folder), failures);
  }
  std::vector<mdlMain::RowNotPcx> notPng;
  if (c.options.png) {
    const auto failures =
        saveAll([&](const std::function<void()>& yield, mdlMain::ExportControl& control) {
          return mdlMain::SaveAllPng(opened.archive, opened.rows, folder, yield, control,
                                     {recolour, c.options.opaque});
        });
    notPng = mdlMain::RowsNotPng(opened.archive, opened.rows, folder);
    done.pngFiles = WrittenFiles(PngFiles(opened, folder, notPng), failures);
  }
  // Named once, after every file that could be written: the sprites that cannot be PCX files,
  // or, when only PNG files are written, those that get no PNG file.
  const char* kind = done.pcx ? "PCX" : "PNG";
  for (const mdlMain::RowNotPcx& left :
       done.pcx ? mdlMain::RowsNotPcx(opened.archive, opened.rows) : notPng) {
    const std::string name = done.pcx ? opened.rows.Text(left.row, Column::PcxName)
                                      : *mdlMain::PngExportPath(opened.rows, "", left.row);
    c.Warn(folder + name + ": not exported as a " + kind + " file: " + left.reason);
    done.notExported.emplace_back(name, left.reason);
  }
  return done.failures.empty() ? kOk : ReportFailures(c, done.failures);
}

// "310 PCX files, 7 PNG files written into DIR; 2 sprites not exported as PCX files"; a kind of
// file not asked for is left out.
std::string Summary(const ExportDone& done, bool png) {
  auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string said = done.pcx ? count(done.pcxFiles.size(), "PCX file", "PCX files") : "";
  if (png) {
    said += (said.empty() ? "" : ", ") + count(done.pngFiles.size(), "PNG file", "PNG files");
  }
  said += " written into " + done.folder;
  if (!done.notExported.empty()) {
    said += "; " + count(done.notExported.size(), "sprite", "sprites") + " not exported as " +
            (done.pcx ? "PCX" : "PNG") + " files";
  }
  return said;
}

std::string Record(const std::string& file, const ExportDone& done) {
  std::vector<std::string> failed;
  for (const platform::FileFailure& failure : done.failures) {
    failed.push_back(JsonObject({{"path", failure.path}, {"reason", failure.reason}}));
  }
  return "{\"file\": " + JsonString(file) + ", \"folder\": " + JsonString(done.folder) +
         ", \"pcx_files\": " + std::to_string(done.pcxFiles.size()) +
         ", \"png_files\": " + std::to_string(done.pngFiles.size()) +
         ",\n    \"written\": " + JsonStrings(done.pcxFiles) +
         ",\n    \"written_png\": " + JsonStrings(done.pngFiles) +
         ",\n    \"not_exported\": " + JsonNamedReasons(done.notExported) +
         ",\n    \"failed\": " + JsonArray(failed) + "}";
}

int RunExport(Context& c) {
  Results results(c, c.Format() == "json");
  ExportDone done;
  const int code = Export(c, done);
  const std::string& file = c.options.operands[0];
  if (done.folder.empty()) {
    results.AddFailure(file, c.TakeFailure(code));
  } else if (results.Json()) {
    results.AddRecord(Record(file, done));
  } else {
    results.AddText(Summary(done, c.options.png) + "\n");
  }
  return code;
}

}  // namespace

CommandSpec ExportCommand() {
  return {"export",
          "FILE.sff DIR",
          2,
          2,
          {"text", "json"},
          {"--format", "--png", "--pcx", "--opaque", "--palette", "--sprite"},
          "write every sprite as a PCX file into DIR (Save All PCX)",
          "Writes every sprite as a PCX file into DIR, as Save All PCX does; --png writes an\n"
          "8-bit indexed PNG file per sprite instead (Save All PNG; an RGBA one for a sprite\n"
          "of colours of its own), named like its PCX file, with colour 0 marked transparent\n"
          "as the engine draws it (--opaque leaves it opaque); --png --pcx writes both.\n"
          "--palette FILE.act draws the sprites that use the shared palette in the PNG files\n"
          "with the palette file's colours; --palette N (1 to 12) takes palN of the character's\n"
          "definition file beside the archive. For an archive that keeps its shared palette\n"
          "outside the file, the palette chosen goes into the PCX files too. Such an archive\n"
          "uses pal1 of its definition file, or NAME.act beside it, when there is one; without\n"
          "any, export warns that its shared-palette sprites have no colours of their own and\n"
          "ends with code 4 unless --yes is given.\n"
          "--sprite GROUP,ITEM writes that sprite alone (the first of its group and item).\n"
          "It ends by counting the files written of each kind and the sprites that cannot be\n"
          "such files (PCX files, or PNG files with --png alone); --format json gives them as one "
          "array with the record of the file:\n"
          "folder, pcx_files, png_files, written, written_png, not_exported (name, reason)\n"
          "and failed (path, reason), or its \"error\" (code and message).\n",
          RunExport};
}

}  // namespace tessaly::cli
