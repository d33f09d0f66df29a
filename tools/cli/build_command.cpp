// tessaly-cli build: Build SFF with a work folder, without a terminal window.
#include <optional>

#include "build/build_sff.h"
#include "cli/build_checks.h"
#include "cli/command.h"
#include "cli/image_options.h"
#include "cli/opened_archive.h"
#include "cli/output.h"

namespace tessaly::cli {
namespace {

int RunBuild(Context& c) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  std::optional<Palette> chosen;
  if (const int code = TakeChosenPalette(c, opened, chosen); code != kOk) return code;
  if (chosen && opened.archive.SharedPaletteFrom == SharedPaletteSource::File) {
    c.Error(
        "--palette changes a build only of an archive that keeps its shared palette outside "
        "the file; see tessaly-cli --help");
    return kUsage;
  }
  if (const int code = TakeImagesAndAxes(c, opened); code != kOk) return code;
  const SpriteList& rows = opened.rows;
  WarnOfSharedNumbers(c, rows);
  mdlMain::BuildRequest request{folder,     opened.name, c.env.programFolder,
                                c.env.page, 0,           c.options.replace};
  mdlMain::ExportControl control;
  ProgressLine progress(c, rows.RowCount(), control);
  // The export is over once the batch runs.
  mdlMain::BuildReport report = mdlMain::BuildSff(
      opened.archive, rows, request, control, [&] { progress.Show(); }, [&] { progress.End(); });
  progress.End();
  switch (report.stop) {
    case mdlMain::BuildStop::WouldReplaceOpened:
      c.Error(folder + opened.name + ": the new SFF file would replace " + opened.path +
              ", the archive it is built from; --replace lets it");
      return kWriteFailed;
    case mdlMain::BuildStop::NotPcxSprites:
      RefusedForSpritesWithoutPcx(c, opened, report.notPcx);
      return kNoSffMade;
    case mdlMain::BuildStop::MissingCompanion:
      c.Error(report.missingCompanion + ": missing; the build needs it beside tessaly-cli");
      return kNoSffMade;
    case mdlMain::BuildStop::SharedPaletteOutside:
      c.Error(rows.Text(report.rowWithoutPalette, Column::PcxName) +
              ": this sprite has no palette, since the archive keeps its shared palette outside "
              "the file; no SFF file can be built from it");
      return kNoSffMade;
    case mdlMain::BuildStop::Export:
    case mdlMain::BuildStop::BuildFiles:
      return ReportFailures(c, report.failures);
    case mdlMain::BuildStop::RunFailed:
      c.Error("the build batch in " + folder + " could not be run");
      return kNoSffMade;
    case mdlMain::BuildStop::Stopped:  // the command line ends by its signal instead
      c.Error("the export into " + folder + " was stopped; the batch was not run");
      return kNoSffMade;
    case mdlMain::BuildStop::Ended:
      break;
  }
  const mdlMain::BuildOutcome& outcome = report.outcome;
  if (!outcome.made) {
    c.Error("no SFF file was made; the last lines of " + folder +
            std::string(mdlMain::kBuildLogName) + ":");
    for (const std::string& line : outcome.logTail) c.err << "  " << line << "\n";
    return kNoSffMade;
  }
  c.Say(outcome.sffPath + ": " + std::to_string(outcome.imageCount) + " images");
  return kOk;
}

}  // namespace

CommandSpec BuildCommand() {
  return {"build",
          "FILE.sff DIR",
          2,
          2,
          {},
          {"--replace", "--palette", "--images", "--axes"},
          "export, write both files and run the batch in DIR (Build SFF)",
          "Does what Build SFF does with DIR as the work folder, without a terminal window,\n"
          "and prints the new SFF file and its image count, or the last lines of\n"
          "CreateLog.txt. A new SFF file that would replace FILE.sff itself (DIR is its\n"
          "folder) is refused with exit code 5 unless --replace is given.\n"
          "An archive that keeps its shared palette outside the file is built with pal1 of its\n"
          "definition file, or NAME.act, as its shared palette, or with the palette that\n"
          "--palette FILE.act|N names; with none, no SFF file can be built from it.\n"
          "--images FOLDER and --axes FILE.tsv change the sprites first, as make-text says.\n",
          RunBuild};
}

}  // namespace tessaly::cli
