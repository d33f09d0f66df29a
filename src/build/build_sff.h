// The road from the rows to a new SFF file, shared by the window's Make Text and Build SFF and by
// the command line: the two build files, the export into the work folder, the batch run, and what
// the run left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/parallel_writes.h"
#include "archive/pcx_export.h"
#include "archive/sff2_writer.h"
#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "build/build_batch.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {

// The companions that lie beside the program, and the log the batch makes the archive maker write.
#ifdef _WIN32
inline constexpr std::string_view kInterpreterName = "tessaly-cmd.exe";
#else
inline constexpr std::string_view kInterpreterName = "tessaly-cmd";
#endif
inline constexpr std::string_view kArchiveMakerName = "sprmaker.exe";
inline constexpr std::string_view kBuildLogName = "CreateLog.txt";
// The most lines of the log that a failed build reports.
inline constexpr std::size_t kLogLinesReported = 10;

// The path of the interpreter when it is not an executable file in programFolder (which has no
// trailing separator), else that of the archive maker when it is not a file there; nothing when
// both are there.
std::optional<std::string> MissingCompanion(std::string_view programFolder);

// Whether the batch wrote a new SFF file: made only when the file the parameter file names was
// written anew in the work folder during the run and has a header that LoadSff takes, one that
// declares images.
struct BuildOutcome {
  bool made = false;
  std::string sffPath;
  std::int32_t imageCount = 0;  // made only
  // Not made: the last lines of the log (or why it could not be read), and why the header of the
  // file that is there is refused, when it was written.
  std::vector<std::string> logTail;
};

// Whether path names the file that archive was loaded from: the same file by device and inode,
// whatever name or link leads to it.
bool IsOpenedArchive(const SffArchive& archive, const std::string& path);

struct BuildRequest {
  std::string workFolder;     // ends with the separator
  std::string sffName;        // as the main window shows it
  std::string programFolder;  // without a trailing separator
  platform::CodePage page = platform::CodePage::System();
  int showMode = 1;  // the window's Build SFF: 1, in a terminal window where one can be shown
  // The user agreed that the new SFF file replaces the archive it is built from.
  bool replaceOpened = false;
  BatchTexts batchTexts = {};  // what the batch echoes
};

enum class BuildStop {
  Ended,  // the batch ran to its end; outcome says what it made
  // The new SFF file would replace the opened archive (IsOpenedArchive) without replaceOpened;
  // nothing written.
  WouldReplaceOpened,
  MissingCompanion,  // nothing written
  // Sprites that cannot be PCX files (version-2 RGB, RGBA or RLE5 sprites): the new archive would
  // lack them; nothing written.
  NotPcxSprites,
  // The shared palette lies outside the file, so a sprite's PCX file would have no palette and
  // the archive maker would refuse it; nothing written.
  SharedPaletteOutside,
  Export,      // a PCX file could not be written
  Stopped,     // the export was stopped (ExportControl::stop); the batch was not run
  BuildFiles,  // the parameter file or the batch could not be written
  RunFailed,   // the batch could not be started
  // Version 2 (BuildSff2): a row that cannot be stored (refusal); nothing written.
  Sff2Refused,
  SffFile,  // version 2: the SFF file could not be written (failures); nothing left of it
};

struct BuildReport {
  BuildStop stop = BuildStop::Ended;
  std::string missingCompanion;                 // MissingCompanion: its path
  int rowWithoutPalette = -1;                   // SharedPaletteOutside: the row (0-based)
  std::vector<RowNotPcx> notPcx;                // NotPcxSprites: RowsNotPcx
  std::vector<platform::FileFailure> failures;  // Export and BuildFiles
  Sff2Refusal refusal;                          // Sff2Refused
  bool inTerminal = false;                      // Ended: the batch ran in a terminal window
  BuildOutcome outcome;                         // Ended
};

// Build SFF after its folder dialog: checks the companions, that every sprite can be a PCX file
// (RowsNotPcx), that the shared palette is in the file (RowWithoutSharedPalette) and every name of
// the build files, exports every sprite into the work folder, writes both build files there and
// runs the batch until it ends, handing the archive's header start to the archive maker
// (BuildEnvironment), then looks at what it made. The export runs as SaveAllPcx with exportControl:
// whileExporting is its yield, and a stop set there ends the build before the batch
// (BuildStop::Stopped). whileWaiting is called between two queries of the running batch. Both let
// the caller's event loop run (and may throw to leave the build).
BuildReport BuildSff(const SffArchive& archive, const SpriteList& rows, const BuildRequest& request,
                     ExportControl& exportControl, const std::function<void()>& whileExporting,
                     const std::function<void()>& whileWaiting);

// Build SFF of a version-2 archive after its folder dialog: the new archive written straight into
// the work folder as version 2.01 (WriteSff2) from an archive of either version, with no PCX
// files, batch or archive maker. Stops as BuildSff does when the new file would replace the
// opened archive unasked and, for a version-1 archive, when its shared palette lies outside the
// file. Ended: outcome made, with the file and its count of images.
BuildReport BuildSff2(const SffArchive& archive, const SpriteList& rows,
                      const BuildRequest& request);

}  // namespace tessaly::mdlMain
