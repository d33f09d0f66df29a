// tessaly-cli export: Save All PCX into a folder, and PNG files beside the PCX files.
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/parallel_writes.h"
#include "archive/pcx_export.h"
#include "archive/png_image.h"
#include "archive/sprite_picture.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

// The sprite of row r as the viewer decodes it, into a PNG file named like its PCX file.
// shared, when given, stands in for the shared palette of the sprites that take it. Colour 0 is
// marked transparent, as the engine draws it, unless the PNG is to be opaque. wrote tells whether
// a file was written: a sprite that cannot be decoded (RLE5) has none.
std::optional<platform::FileFailure> SavePng(const Opened& opened, const std::string& folder, int r,
                                             const Palette* shared, bool opaque, bool& wrote) {
  wrote = false;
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
  wrote = true;
  if (picture.rgba) return WriteRgbaPng(path, picture.width, picture.height, picture.cells);
  if (shared != nullptr && mdlMain::TakesSharedPalette(opened.archive, rows, r)) {
    picture.palette = *shared;
  }
  return WriteIndexedPng(
      path, {picture.width, picture.height, static_cast<std::size_t>(picture.width), picture.cells,
             picture.palette, !opaque});
}

// What an export wrote and what it left out, in list order.
struct ExportDone {
  std::string folder;  // empty when the export did not begin
  std::vector<std::string> pcxFiles;
  std::vector<std::string> pngFiles;
  std::vector<std::pair<std::string, std::string>> notPcx;  // the PCX name and why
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

// The PNG files of the rows that ExportPath names, beside their PCX files.
void SaveAllPng(const Context& c, const Opened& opened, const Palette* recolour, ExportDone& done) {
  std::vector<std::string> paths;
  std::vector<int> rowOf;
  for (int r = 0; r < opened.rows.RowCount(); ++r) {
    const std::optional<std::string> pcxPath = mdlMain::ExportPath(opened.rows, done.folder, r);
    if (!pcxPath || pcxPath->size() < 4) continue;
    paths.push_back(pcxPath->substr(0, pcxPath->size() - 4) + ".png");
    rowOf.push_back(r);
  }
  // Each flag is set by the one thread that writes its file.
  std::vector<char> wrote(paths.size(), 0);
  mdlMain::ExportControl pngControl;
  // From several threads too: nothing changes the rows or the archive meanwhile.
  mdlMain::WritesDone png = mdlMain::WriteInParallel(
      paths,
      [&](std::size_t k, std::vector<std::uint8_t>&) {
        bool written = false;
        auto failure = SavePng(opened, done.folder, rowOf[k], recolour, c.options.opaque, written);
        wrote[k] = written;
        return failure;
      },
      [] {}, pngControl);
  std::vector<std::string> written;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    if (wrote[k]) written.push_back(paths[k]);
  }
  done.pngFiles = WrittenFiles(written, png.failures);
  done.failures.insert(done.failures.end(), std::make_move_iterator(png.failures.begin()),
                       std::make_move_iterator(png.failures.end()));
}

// Loads the file and exports it into done; returns the exit code.
int Export(const Context& c, ExportDone& done) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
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
  mdlMain::ExportControl control;
  ProgressLine progress(c, opened.rows.RowCount(), control);
  done.failures = mdlMain::SaveAllPcx(
      opened.archive, opened.rows, folder, [&] { progress.Show(); }, control);
  progress.End();
  done.pcxFiles = WrittenFiles(PcxFiles(opened, folder), done.failures);
  if (c.options.png) SaveAllPng(c, opened, recolour, done);
  // Named once, after every file that could be written.
  for (const mdlMain::RowNotPcx& left : mdlMain::RowsNotPcx(opened.archive, opened.rows)) {
    const std::string name = opened.rows.Text(left.row, Column::PcxName);
    c.Warn(folder + name + ": not exported as a PCX file: " + left.reason);
    done.notPcx.emplace_back(name, left.reason);
  }
  return done.failures.empty() ? kOk : ReportFailures(c, done.failures);
}

// "310 PCX files, 7 PNG files written into DIR; 2 sprites not exported as PCX files".
std::string Summary(const ExportDone& done, bool png) {
  auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string said = count(done.pcxFiles.size(), "PCX file", "PCX files");
  if (png) said += ", " + count(done.pngFiles.size(), "PNG file", "PNG files");
  said += " written into " + done.folder;
  if (!done.notPcx.empty()) {
    said += "; " + count(done.notPcx.size(), "sprite", "sprites") + " not exported as PCX files";
  }
  return said;
}

std::string JsonList(const std::vector<std::string>& values) {
  std::string json = "[";
  for (const std::string& value : values) {
    json += (json.size() == 1 ? "" : ", ") + JsonString(value);
  }
  return json + "]";
}

std::string Record(const std::string& file, const ExportDone& done) {
  std::string notPcx = "[";
  for (const auto& [name, reason] : done.notPcx) {
    notPcx += (notPcx.size() == 1 ? "" : ", ") + JsonObject({{"name", name}, {"reason", reason}});
  }
  std::string failed = "[";
  for (const platform::FileFailure& failure : done.failures) {
    failed += (failed.size() == 1 ? "" : ", ") +
              JsonObject({{"path", failure.path}, {"reason", failure.reason}});
  }
  return "{\"file\": " + JsonString(file) + ", \"folder\": " + JsonString(done.folder) +
         ", \"pcx_files\": " + std::to_string(done.pcxFiles.size()) +
         ", \"png_files\": " + std::to_string(done.pngFiles.size()) +
         ",\n    \"written\": " + JsonList(done.pcxFiles) +
         ",\n    \"written_png\": " + JsonList(done.pngFiles) +
         ",\n    \"not_exported\": " + notPcx + "],\n    \"failed\": " + failed + "]}";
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
          {"--format", "--png", "--opaque", "--palette"},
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
          "ends with code 4 unless --yes is given.\n"
          "It ends by counting the files written of each kind and the sprites that cannot be\n"
          "PCX files; --format json gives them as one array with the record of the file:\n"
          "folder, pcx_files, png_files, written, written_png, not_exported (name, reason)\n"
          "and failed (path, reason), or its \"error\" (code and message).\n",
          RunExport};
}

}  // namespace tessaly::cli
