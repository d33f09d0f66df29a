// tessaly-cli make-text: Make Text with its default name.
#include "archive/replaced_images.h"
#include "build/build_batch.h"
#include "cli/build_checks.h"
#include "cli/command.h"
#include "cli/image_options.h"
#include "cli/opened_archive.h"
#include "cli/output.h"

namespace tessaly::cli {
namespace {

// The PCX files that the rows' PNG files become for the archive maker, into folder, under the
// names the parameter file gives them: no export writes them. written counts them.
std::vector<platform::FileFailure> WriteConvertedImages(const Opened& opened,
                                                        const std::string& folder, int& written) {
  // A row that fails is noted and the loop goes on, so one run tells of every file that could not
  // be made. An empty result means that each conversion was written.
  std::vector<platform::FileFailure> failures;
  // Indexed by row number, as the loop below does. An empty entry marks a row with nothing to
  // convert.
  const std::vector<std::string> names = mdlMain::ConvertedPcxNames(opened.rows);
  const mdlMain::OwnImageFiles own(opened.rows);
  std::vector<std::uint8_t> file;
  for (int row = 0; row < opened.rows.RowCount(); ++row) {
    const std::string& name = names[static_cast<std::size_t>(row)];
    if (name.empty()) continue;
    const std::string source =
        opened.rows.Text(row, Column::PcxPath) + opened.rows.Text(row, Column::PcxName);
    // Tested before the conversion and the write, so a target that own finds among the rows' image
    // files is refused while it is still untouched.
    if (own.RowOf(folder + name)) {
      failures.push_back({folder + name, mdlMain::OwnImageFiles::Refusal("PCX", folder + name)});
    } else if (auto none = mdlMain::ConvertedPcxImage(
                   opened.archive, source, opened.rows.Text(row, Column::PalType) == "1", file)) {
      // The failure carries the target as its path and starts its reason with the source, so the
      // printed line names both files.
      failures.push_back({folder + name, source + ": " + *none});
    } else if (auto failure = platform::WriteWholeFile(folder + name, file)) {
      failures.push_back(std::move(*failure));
    } else {
      ++written;
    }
  }
  return failures;
}

// Loads the archive and makes the folder, applies --images and --axes to the rows, and only then
// writes. Each step hands back its own exit code, so a refused image, axis line or sprite ends the
// command before any file goes into the folder.
int RunMakeText(Context& c) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  if (const int code = TakeImagesAndAxes(c, opened); code != kOk) return code;
  if (const int code = RefuseSpritesWithoutPcx(
          c, opened, mdlMain::RowsNotPcx(opened.archive, opened.rows), kWriteFailed);
      code != kOk) {
    return code;
  }
  WarnOfSharedNumbers(c, opened);
  int converted = 0;
  // The PCX files come before the parameter file and the batch. When one of them fails, neither of
  // those two is written, while the PCX files already written are left in the folder.
  if (auto failures = WriteConvertedImages(opened, folder, converted); !failures.empty()) {
    return ReportFailures(c, failures);
  }
  // With the folder "out/" and the base name "abc" the path handed over is "out/abc_SFF.txt".
  mdlMain::BuildFileNames names =
      mdlMain::MakeTextFileNames(folder + opened.archive.SffBaseName + "_SFF.txt", c.env.page);
  if (auto failure = mdlMain::WriteBuildFiles(names, opened.rows, opened.name, c.env.programFolder,
                                              c.env.page, EchoTexts(c))) {
    return ReportFailures(c, {*failure});
  }
  // The count only shapes the start of the message: 0 adds nothing, 1 gives "1 PCX file, " and 3
  // gives "3 PCX files, ".
  const std::string pcx = converted == 0   ? ""
                          : converted == 1 ? "1 PCX file, "
                                           : std::to_string(converted) + " PCX files, ";
  c.Say(pcx + names.parameterName + " and " + names.batchName + " written into " + names.folder);
  return kOk;
}

}  // namespace

// Parse holds the command line to this entry: exactly two operands, and --images and --axes
// besides the general options.
CommandSpec MakeTextCommand() {
  return {"make-text",
          "FILE.sff DIR",
          2,
          2,
          {},
          {"--images", "--axes"},
          "write NAME_SFF.txt and NAME_SFFBuild.bat into DIR (Make Text)",
          "Writes the parameter file NAME_SFF.txt and the batch NAME_SFFBuild.bat into DIR,\n"
          "as Make Text does with its default name.\n"
          "--images FOLDER: each .png or .pcx file of FOLDER named as export names sprites\n"
          "(NAME_GROUP_ITEM.png) replaces that sprite's image, its axis kept, or adds a new\n"
          "sprite of axis 0, 0; a file whose picture is the sprite's already changes\n"
          "nothing, and other files are listed and passed over. A sprite of the shared\n"
          "palette whose new colours lie outside it gets a palette of its own. A PNG file\n"
          "goes to the archive maker as a PCX file written into DIR. --axes FILE.tsv: lines\n"
          "of group, item, axis x and axis y separated by tabs, under a header line, set\n"
          "the axes of those sprites. Any file or line refused writes nothing and ends with\n"
          "code 3.\n",
          RunMakeText};
}

}  // namespace tessaly::cli
