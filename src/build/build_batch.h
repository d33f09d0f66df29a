// The build batch: a batch file for the command interpreter that runs the archive maker from
// Tessaly's own folder, with the parameter file on its standard input and its output in
// CreateLog.txt. Also the names the two commands give the parameter file and the batch, and the
// two files checked together before either is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "archive/sprite_list.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {

// The texts the batch echoes, in the language of the window's texts; the defaults are the
// built-in Japanese ones.
struct BatchTexts {
  std::string building = "SFF を作成中 ...";
  std::string ended = "SFF 作成処理終了.";
  std::string seeLog = "処理経過のログは、 CreateLog.txt を参照して下さい.";
};

// The batch in the code page, every line ending with CR LF. The echo texts come from a message
// file, so each is written as text only: "%" doubled, and the characters that the command
// interpreter takes as operators ("&", "|", "<", ">", "^") and control characters written as
// blanks. parameterName is the parameter
// file's name without folder; programFolder is the folder of the running program without a
// trailing separator. Both are written quoted with every "%" doubled, so no name can add a
// command; one holding a double quote or a control character cannot be made safe, and one that
// does not read back unchanged from the code page would name another file: either is refused,
// with batchPath and why.
std::variant<std::string, platform::FileFailure> BuildBatchText(
    const std::string& batchPath, std::string_view parameterName, bool withPause,
    std::string_view programFolder, const platform::CodePage& page, const BatchTexts& texts = {});

// Writes BuildBatchText to batchPath; a refused batch writes nothing. Returns nothing on
// success.
std::optional<platform::FileFailure> WriteBuildBatch(const std::string& batchPath,
                                                     std::string_view parameterName, bool withPause,
                                                     std::string_view programFolder,
                                                     const platform::CodePage& page);

// Where the parameter file and the batch go, and how the batch refers to them.
struct BuildFileNames {
  std::string parameterPath;  // full path of the parameter file
  std::string parameterName;  // its name without folder
  std::string folder;         // folder of both files, ending with the separator
  std::string batchName;      // the batch's name without folder

  std::string BatchPath() const { return folder + batchName; }
};

// Build SFF: sffBaseName + "_SFF.txt" in the work folder (which ends with the separator).
BuildFileNames BuildSffFileNames(std::string_view workFolder, std::string_view sffBaseName,
                                 const platform::CodePage& page);

// Make Text: the parameter file the user chose, the batch beside it.
BuildFileNames MakeTextFileNames(std::string_view chosenPath, const platform::CodePage& page);

// The two files of a build, both checked, so that a refused name leaves neither behind.
struct BuildFiles {
  std::string parameterText;
  std::string batchText;
};

// The parameter file for rows (ParameterFileText) and the batch with its pause (BuildBatchText)
// under names, or the first refusal.
std::variant<BuildFiles, platform::FileFailure> PrepareBuildFiles(
    const BuildFileNames& names, const SpriteList& rows, std::string_view sffName,
    std::string_view programFolder, const platform::CodePage& page, const BatchTexts& texts = {});

// Writes the parameter file, then the batch. Returns nothing on success.
std::optional<platform::FileFailure> WriteBuildFiles(const BuildFileNames& names,
                                                     const BuildFiles& files);

// PrepareBuildFiles, then WriteBuildFiles: both files checked before either is written. sffName is
// the SFF file name as the main window shows it (hero.sff). Returns the first refusal or failure,
// nothing on success.
std::optional<platform::FileFailure> WriteBuildFiles(
    const BuildFileNames& names, const SpriteList& rows, std::string_view sffName,
    std::string_view programFolder, const platform::CodePage& page, const BatchTexts& texts = {});

}  // namespace tessaly::mdlMain
