/*
 * Builds a new SFF file from the rows, either through the batch and the archive maker (BuildSff)
 * or by writing it directly (BuildSff2). Both run their checks first and return at the first
 * obstacle, with the reason in the report's stop and its details in the field beside it. BuildSff
 * then exports the PCX files, writes the build files, runs the batch and compares file stamps from
 * before and after the run to learn whether a file was made. A report whose stop is still Ended
 * may therefore describe a build that made nothing, so callers must look at outcome.made too.
 */
#include "build/build_sff.h"

#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
#include "build/build_environment.h"
#include "build/parameter_file.h"
#include "build/run_and_wait.h"
#include "build/shared_palette_check.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace tessaly::mdlMain {
namespace {

std::string CompanionPath(std::string_view programFolder, std::string_view name) {
  return std::string(programFolder) + platform::kPathSeparator + std::string(name);
}

// A log the archive maker writes: a line per sprite, tens of bytes each.
constexpr std::uint64_t kLargestLog = 64 * platform::kMiB;

// The last lines of the log, without their line ends; blank lines left out.
std::vector<std::string> LogTail(const std::string& path, const platform::CodePage& page) {
  std::vector<std::uint8_t> bytes;
  if (auto failure = platform::ReadWholeFile(path, bytes, kLargestLog)) {
    // The reason takes the place of the log lines, so an unreadable log still leaves something to
    // show.
    return {failure->path + ": " + failure->reason};
  }
  std::string text = platform::FromCodePage(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), page);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line end runs to the end of the text; start then lies past it and the
    // loop ends.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The CR goes before the test for an empty line, so a line of CR LF alone counts as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.size() > kLogLinesReported) {
    // With 14 lines, the first 4 are erased and the last 10 stay in their order.
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kLogLinesReported));
  }
  return lines;
}

// Without writtenAnew the file at sffPath is not even opened: one left by an earlier build would
// otherwise pass for the result of this run.
BuildOutcome ReadBuildOutcome(const std::string& folder, const std::string& sffPath,
                              bool writtenAnew, const platform::CodePage& page) {
  BuildOutcome outcome;
  outcome.sffPath = sffPath;
  if (writtenAnew) {
    // The header alone: loading the whole new file to count its images would hold it in memory
    // beside the archive it was built from.
    std::variant<std::int32_t, std::string> count = ReadSffImageCount(sffPath);
    if (const auto* images = std::get_if<std::int32_t>(&count)) {
      outcome.made = true;
      outcome.imageCount = *images;
      return outcome;
    }
    outcome.logTail = LogTail(folder + std::string(kBuildLogName), page);
    // The header's refusal follows the log lines, so logTail can hold one entry more than
    // kLogLinesReported.
    outcome.logTail.push_back(std::move(std::get<std::string>(count)));
    return outcome;
  }
  outcome.logTail = LogTail(folder + std::string(kBuildLogName), page);
  return outcome;
}

}  // namespace

std::optional<std::string> MissingCompanion(std::string_view programFolder) {
  std::string interpreter = CompanionPath(programFolder, kInterpreterName);
  if (!platform::IsExecutableFile(interpreter)) return interpreter;
  // The engine's own archive maker, a Windows program put in place of ours, runs through wine
  // and need not be executable here.
  std::string maker = CompanionPath(programFolder, kArchiveMakerName);
  std::error_code error;
  if (!std::filesystem::is_regular_file(platform::PathOf(maker), error)) return maker;
  return std::nullopt;
}

bool IsOpenedArchive(const SffArchive& archive, const std::string& path) {
  const std::optional<platform::FileStamp> there = platform::StampOf(path);
  // False when the archive has no source stamp or nothing exists at path, since then there is no
  // opened file to replace.
  return archive.Source && there && platform::IsSameFile(*there, *archive.Source);
}

// The order of the steps matters: everything that can refuse the build from the rows, names and
// companions comes before SaveAllPcx, the first step that writes to the work folder.
BuildReport BuildSff(const SffArchive& archive, const SpriteList& rows, const BuildRequest& request,
                     ExportControl& exportControl, const std::function<void()>& whileExporting,
                     const std::function<void()>& whileWaiting) {
  BuildReport report;
  if (!request.replaceOpened && IsOpenedArchive(archive, request.workFolder + request.sffName)) {
    report.stop = BuildStop::WouldReplaceOpened;
    return report;
  }
  if (auto missing = MissingCompanion(request.programFolder)) {
    report.stop = BuildStop::MissingCompanion;
    report.missingCompanion = *missing;
    return report;
  }
  report.notPcx = RowsNotPcx(archive, rows);
  if (!report.notPcx.empty()) {
    report.stop = BuildStop::NotPcxSprites;
    return report;
  }
  if (std::optional<int> row = RowWithoutSharedPalette(archive, rows)) {
    report.stop = BuildStop::SharedPaletteOutside;
    report.rowWithoutPalette = *row;
    return report;
  }
  // Every name is checked before the first file is written.
  BuildFileNames names = BuildSffFileNames(request.workFolder, archive.SffBaseName, request.page);
  // The texts of both build files are made here and kept in memory until the export is done; a
  // refused name thus costs no export.
  auto files = PrepareBuildFiles(names, rows, request.sffName, request.programFolder, request.page,
                                 request.batchTexts);
  if (auto* refused = std::get_if<platform::FileFailure>(&files)) {
    report.stop = BuildStop::BuildFiles;
    report.failures.push_back(std::move(*refused));
    return report;
  }
  // The PCX files are the archive maker's input alone, made again by every build: no flush.
  exportControl.durable = false;
  report.failures = SaveAllPcx(archive, rows, request.workFolder, whileExporting, exportControl);
  if (!report.failures.empty()) {
    // Without every PCX file the archive maker cannot build the file.
    report.stop = BuildStop::Export;
    return report;
  }
  // Looked at after the failures, so an export that both failed and was stopped is reported as
  // Export.
  if (exportControl.stop) {
    report.stop = BuildStop::Stopped;
    return report;
  }
  // Written only after a complete export, so the batch and parameter file of this build never
  // appear beside a partial set of PCX files.
  if (auto failure = WriteBuildFiles(names, std::get<BuildFiles>(files))) {
    report.stop = BuildStop::BuildFiles;
    report.failures.push_back(std::move(*failure));
    return report;
  }
  const std::string sffPath = request.workFolder + request.sffName;
  // Taken before the batch starts; empty when no such file exists yet, in which case any file
  // found afterwards counts as new.
  const std::optional<platform::FileStamp> before = platform::StampOf(sffPath);
  const std::string interpreter = CompanionPath(request.programFolder, kInterpreterName);
  // Success here means that the batch ran, not that the archive maker built anything; that is
  // judged from the file itself below.
  if (!mdlGlobal::RunAndWait(names.batchName, names.folder, request.showMode, interpreter,
                             whileWaiting, mdlGlobal::kStatusQueryPause, &report.inTerminal,
                             BuildEnvironment(archive))) {
    report.stop = BuildStop::RunFailed;
    return report;
  }
  // No file now, or one with the same stamp as before, means that nothing was written; a differing
  // stamp lets ReadBuildOutcome go on to the header.
  const std::optional<platform::FileStamp> after = platform::StampOf(sffPath);
  report.outcome =
      ReadBuildOutcome(request.workFolder, sffPath, after && after != before, request.page);
  return report;
}

// Needs no companions, log or stamps: WriteSff2 itself tells whether the file was written and how
// many sprites it holds.
BuildReport BuildSff2(const SffArchive& archive, const SpriteList& rows,
                      const BuildRequest& request) {
  BuildReport report;
  const std::string sffPath = request.workFolder + request.sffName;
  if (!request.replaceOpened && IsOpenedArchive(archive, sffPath)) {
    report.stop = BuildStop::WouldReplaceOpened;
    return report;
  }
  if (std::optional<int> row = RowWithoutSharedPalette(archive, rows)) {
    report.stop = BuildStop::SharedPaletteOutside;
    report.rowWithoutPalette = *row;
    return report;
  }
  Sff2WriteResult written = WriteSff2(sffPath, archive, rows);
  // A refusal concerns a row that cannot be stored, a failure the file itself, so each has its own
  // stop and its own field in the report.
  if (written.refused) {
    report.stop = BuildStop::Sff2Refused;
    report.refusal = std::move(*written.refused);
    return report;
  }
  if (written.failed) {
    report.stop = BuildStop::SffFile;
    report.failures.push_back(std::move(*written.failed));
    return report;
  }
  // The stop keeps its initial value, Ended, and the count comes from the writer without reading
  // the new file back.
  report.outcome.made = true;
  report.outcome.sffPath = sffPath;
  report.outcome.imageCount = written.sprites;
  return report;
}

}  // namespace tessaly::mdlMain
