// tessaly-cli build: Build SFF with a work folder, without a terminal window.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/text_helpers.h"
#include "build/build_batch.h"
#include "build/build_sff.h"
#include "cli/build_checks.h"
#include "cli/command.h"
#include "cli/image_options.h"
#include "cli/opened_archive.h"
#include "cli/output.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

// What a build wrote, and the sprites that kept it from beginning.
struct BuildDone {
  std::string folder;  // empty when the file did not load
  // Distinct files, not sprites: rows that share a path count once.
  std::size_t pcxFiles = 0;
  // Set together with pcxFiles and batchPath, so Record and RunBuild test this one field for all
  // three. It stays empty for a version-2 build too.
  std::string parameterPath;  // empty when the batch did not run
  std::string batchPath;
  std::string sffPath;  // empty when no SFF file was made
  std::int32_t images = 0;
  std::vector<std::pair<std::string, std::string>> refused;  // the PCX name and why
};

// The exit code of a build that stopped before it made an SFF file, with what it says.
int Stopped(const Context& c, const Opened& opened, const std::string& folder,
            const mdlMain::BuildReport& report, BuildDone& done) {
  const SpriteList& rows = opened.rows;
  switch (report.stop) {
    case mdlMain::BuildStop::WouldReplaceOpened:
      return c.Fail(kWriteFailed, folder + opened.name + ": the new SFF file would replace " +
                                      opened.path +
                                      ", the archive it is built from; --replace lets it");
    case mdlMain::BuildStop::NotPcxSprites:
      // The whole list is kept for the JSON record, since RefuseSpritesWithoutPcx names only the
      // first ten. That function returns kOk for an empty list, so this stop has to come with at
      // least one row.
      for (const mdlMain::RowNotPcx& left : report.notPcx) {
        done.refused.emplace_back(rows.Text(left.row, Column::PcxName), left.reason);
      }
      return RefuseSpritesWithoutPcx(c, opened, report.notPcx, kNoSffMade);
    case mdlMain::BuildStop::MissingCompanion:
      return c.Fail(kNoSffMade,
                    report.missingCompanion + ": missing; the build needs it beside tessaly-cli");
    case mdlMain::BuildStop::SharedPaletteOutside:
      return c.Fail(kNoSffMade, rows.Text(report.rowWithoutPalette, Column::PcxName) +
                                    ": this sprite has no palette, since the archive keeps its "
                                    "shared palette outside the file; no SFF file can be built "
                                    "from it");
    case mdlMain::BuildStop::Export:
    case mdlMain::BuildStop::BuildFiles:
    case mdlMain::BuildStop::SffFile:
      return ReportFailures(c, report.failures);
    case mdlMain::BuildStop::RunFailed:
      return c.Fail(kNoSffMade, "the build batch in " + folder + " could not be run");
    case mdlMain::BuildStop::Stopped:  // the command line ends by its signal instead
      return c.Fail(kNoSffMade,
                    "the export into " + folder + " was stopped; the batch was not run");
    case mdlMain::BuildStop::Sff2Refused: {
      const mdlMain::Sff2Refusal& refusal = report.refusal;
      // A negative row means that the refusal concerns the archive and not one sprite, so the file
      // is named. Testing it first also keeps a negative row out of rows.Text.
      const std::string what =
          refusal.row < 0 ? opened.path : rows.Text(refusal.row, Column::PcxName);
      return c.Fail(kNoSffMade, what + ": " + refusal.reason + "; no SFF file was made");
    }
    // Build calls this function only for the other stops, so the kOk below is not reached from
    // there.
    case mdlMain::BuildStop::Ended:
      break;
  }
  return kOk;
}

// Loads the file and builds it into done, as the version the options ask for (the file's own by
// default); returns the exit code.
int Build(const Context& c, BuildDone& done) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  // Set only once the file has loaded, so that the record of a file that failed to load has no
  // "folder" field. Failures from here on do name the folder.
  done.folder = folder;
  // Where the shared palette comes from is known only after loading, so this usage error cannot be
  // found earlier. It is raised before anything is written.
  if (c.options.palette && opened.archive.SharedPaletteFrom == SharedPaletteSource::File) {
    return c.Fail(kUsage,
                  "--palette changes a build only of an archive that keeps its shared palette "
                  "outside the file; see tessaly-cli --help");
  }
  std::optional<Palette> chosen;
  if (const int code = TakeChosenPalette(c, opened, chosen); code != kOk) return code;
  // The replaced images and axes go into opened before the version is chosen, so both ways of
  // building below work from the changed sprites.
  if (const int code = TakeImagesAndAxes(c, opened); code != kOk) return code;
  const SpriteList& rows = opened.rows;
  WarnOfSharedNumbers(c, opened);
  // The values are matched by position and must follow the order of BuildRequest's members.
  // Without replace, a build over the opened archive ends as WouldReplaceOpened.
  mdlMain::BuildRequest request{folder, opened.name,       c.env.programFolder, c.env.page,
                                0,      c.options.replace, EchoTexts(c)};
  // The option wins over the file: a version-2 archive with --sff-version 1 takes the batch road
  // below. A given value other than "2" counts as version 1 here.
  const bool version2 =
      c.options.sffVersion ? *c.options.sffVersion == "2" : opened.archive.Version == 2;
  if (version2) {
    // Written straight into the folder: no PCX files, no batch.
    const mdlMain::BuildReport report = mdlMain::BuildSff2(opened.archive, rows, request);
    if (report.stop != mdlMain::BuildStop::Ended) return Stopped(c, opened, folder, report, done);
    done.sffPath = report.outcome.sffPath;
    done.images = report.outcome.imageCount;
    return kOk;
  }
  mdlMain::ExportControl control;
  // The progress line and the export share the same control, so it is declared first and outlives
  // the line.
  ProgressLine progress(c, rows.RowCount(), control);
  // The export is over once the batch runs.
  mdlMain::BuildReport report = mdlMain::BuildSff(
      opened.archive, rows, request, control, [&] { progress.Show(); }, [&] { progress.End(); });
  // Covers a build that stopped before the batch began, when the callback has not ended the line.
  // After a batch run this is a further call, so End has to bear being called twice. It comes
  // before the messages of Stopped are written.
  progress.End();
  if (report.stop != mdlMain::BuildStop::Ended) return Stopped(c, opened, folder, report, done);
  // Everything before the batch was written whole.
  const std::vector<std::string> files = PcxFiles(opened, folder);
  // The set drops repeated paths: three rows of which two name the same file count as 2.
  done.pcxFiles = std::set<std::string>(files.begin(), files.end()).size();
  // The names are worked out here and not taken from the report, so they must stay in step with
  // the ones BuildSff uses. For a base name of hero the starting point is hero_SFF.txt. The folder
  // is joined without a separator and must already end in one.
  const mdlMain::BuildFileNames names =
      mdlMain::MakeTextFileNames(folder + opened.archive.SffBaseName + "_SFF.txt", c.env.page);
  done.parameterPath = names.parameterPath;
  done.batchPath = names.BatchPath();
  const mdlMain::BuildOutcome& outcome = report.outcome;
  // Ended says only that the build ran to its end, not that an SFF file came out. The paths above
  // are set before this test, so the JSON record of a failed batch still names the parameter and
  // batch files.
  if (!outcome.made) {
    c.Fail(kNoSffMade, "no SFF file was made; the last lines of " + folder +
                           std::string(mdlMain::kBuildLogName) + ":");
    // The log lines follow the failure message on the error output; sffPath stays empty, so the
    // record has no "sff" or "images" field.
    for (const std::string& line : outcome.logTail) c.err << "  " << line << "\n";
    return kNoSffMade;
  }
  done.sffPath = outcome.sffPath;
  done.images = outcome.imageCount;
  return kOk;
}

// Builds the record by hand and leaves out what done does not hold, so a missing field shows how
// far the build came. A file that did not load gives only "file" and "error"; a finished version-2
// build gives "file", "folder", "sff" and "images". A null error means success.
std::string Record(const std::string& file, const BuildDone& done, const FileError* error) {
  std::string record = "{\"file\": " + JsonString(file);
  if (!done.folder.empty()) record += ", \"folder\": " + JsonString(done.folder);
  if (!done.parameterPath.empty()) {
    record += ", \"pcx_files\": " + std::to_string(done.pcxFiles) +
              ", \"parameter_file\": " + JsonString(done.parameterPath) +
              ", \"batch_file\": " + JsonString(done.batchPath);
  }
  if (!done.sffPath.empty()) {
    record +=
        ", \"sff\": " + JsonString(done.sffPath) + ", \"images\": " + std::to_string(done.images);
  }
  if (!done.refused.empty()) record += ", \"refused\": " + JsonNamedReasons(done.refused);
  if (error != nullptr) {
    record += ", \"error\": {\"code\": " + std::to_string(error->code) +
              ", \"message\": " + JsonString(error->message) + "}";
  }
  return record + "}";
}

int RunBuild(Context& c) {
  Results results(c, c.Format() == "json");
  BuildDone done;
  const int code = Build(c, done);
  const std::string& file = c.options.operands[0];
  if (results.Json()) {
    // TakeFailure has to come after Build, whose Fail calls supply the code and message. On
    // success its result is not used: the record gets a null pointer and so no "error" field.
    const FileError error = c.TakeFailure(code);
    results.AddRecord(Record(file, done, code == kOk ? nullptr : &error));
  } else if (code == kOk) {
    // The version-2 road writes nothing but the SFF file.
    const std::string buildFiles = done.parameterPath.empty()
                                       ? std::string()
                                       : std::to_string(done.pcxFiles) +
                                             (done.pcxFiles == 1 ? " PCX file, " : " PCX files, ") +
                                             mdlGlobal::FileNameOf(done.parameterPath) + " and " +
                                             mdlGlobal::FileNameOf(done.batchPath) +
                                             " written into " + done.folder + "\n";
    // For a version-2 build buildFiles is empty, and the SFF line stands alone. In text form a
    // failed build adds nothing to the results.
    results.AddText(buildFiles + done.sffPath + ": " + std::to_string(done.images) + " images\n");
  }
  return code;
}

}  // namespace

// RunBuild reads the first operand without a check and so relies on the count of two given here.
// The field names in the help text are the ones Record writes, and a change to either must be made
// in both.
CommandSpec BuildCommand() {
  return {"build",
          "FILE.sff DIR",
          2,
          2,
          {"text", "json"},
          {"--format", "--replace", "--palette", "--images", "--axes", "--sff-version"},
          "Build SFF into DIR, as version 1 or 2 (by default FILE.sff's own)",
          "Does what Build SFF does with DIR as the work folder, without a terminal window,\n"
          "and prints the new SFF file and its image count. Version 1 (the default for a\n"
          "version-1 file) exports the sprites, writes both files and runs the batch, and\n"
          "prints the last lines of CreateLog.txt when no SFF file was made. Version 2 (the\n"
          "default for a version-2 file) writes DIR/NAME.sff itself, keeping every sprite's\n"
          "stored data that was not replaced. A new SFF file that would replace FILE.sff\n"
          "itself (DIR is its folder) is refused with exit code 5 unless --replace is given.\n"
          "An archive that keeps its shared palette outside the file is built with pal1 of its\n"
          "definition file, or NAME.act, as its shared palette, or with the palette that\n"
          "--palette FILE.act|N names; with none, no SFF file can be built from it.\n"
          "--images FOLDER and --axes FILE.tsv change the sprites first, as make-text says.\n"
          "--format json gives one array with the record of the file: folder, pcx_files,\n"
          "parameter_file, batch_file, sff and images, the sprites refused (name, reason)\n"
          "and the \"error\" (code and message) when no SFF file was made.\n",
          RunBuild};
}

}  // namespace tessaly::cli
