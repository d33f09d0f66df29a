// tessaly-cli make-text: Make Text with its default name.
#include "build/build_batch.h"
#include "cli/build_checks.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"

namespace tessaly::cli {
namespace {

int RunMakeText(Context& c) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  if (const int code = RefuseSpritesWithoutPcx(
          c, opened, mdlMain::RowsNotPcx(opened.archive, opened.rows), kWriteFailed);
      code != kOk) {
    return code;
  }
  WarnOfSharedNumbers(c, opened);
  mdlMain::BuildFileNames names =
      mdlMain::MakeTextFileNames(folder + opened.archive.SffBaseName + "_SFF.txt", c.env.page);
  if (auto failure = mdlMain::WriteBuildFiles(names, opened.rows, opened.name, c.env.programFolder,
                                              c.env.page, EchoTexts(c))) {
    return ReportFailures(c, {*failure});
  }
  c.Say(names.parameterName + " and " + names.batchName + " written into " + names.folder);
  return kOk;
}

}  // namespace

CommandSpec MakeTextCommand() {
  return {"make-text",
          "FILE.sff DIR",
          2,
          2,
          {},
          {},
          "write NAME_SFF.txt and NAME_SFFBuild.bat into DIR (Make Text)",
          "Writes the parameter file NAME_SFF.txt and the batch NAME_SFFBuild.bat into DIR,\n"
          "as Make Text does with its default name.\n",
          RunMakeText};
}

}  // namespace tessaly::cli
