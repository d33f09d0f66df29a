/*
 * Composes a command batch that runs sprmaker.exe on a parameter file, and writes both files to
 * disk. The file names come first, either from a work folder and base name or from a path the user
 * chose. Both texts are then made in memory, where a name that cannot be put into the batch ends
 * the work with a FileFailure. Writing starts once both texts exist, so a refusal leaves the files
 * on disk as they were.
 */
#include "build/build_batch.h"

#include "archive/text_helpers.h"
#include "build/parameter_file.h"
#include "platform/paths.h"

namespace tessaly::mdlMain {
namespace {

// A double quote would end the quoting and a line break would start a new command: a text
// holding either cannot be made safe. Returns why, or nothing when the text is safe.
std::optional<std::string> BatchRefusal(std::string_view text, std::string_view what) {
  for (char c : text) {
    // Where char is signed, the bytes of non-ASCII text are negative and would pass for control
    // characters below 0x20; the cast prevents that.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      return std::string(what) +
             " holds a double quote, which cannot be written safely into a batch file: " +
             std::string(text);
    }
    if (byte < 0x20 || byte == 0x7F) {
      return std::string(what) +
             " holds a line break or another control character, which cannot be written safely "
             "into a batch file";
    }
  }
  return std::nullopt;
}

// Inside double quotes the command interpreter still expands %name%, and nothing else; a doubled
// "%" stands for itself.
std::string QuotedForBatch(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // A name such as 100%.txt is written as 100%%.txt.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + '"';
}

// The batch's name: the parameter file's name without its last four bytes (its extension), then
// "Build.bat". A name shorter than that is kept whole.
std::string BatchNameFor(std::string_view parameterName, const platform::CodePage& page) {
  const int length = mdlGlobal::ByteLength(parameterName, page);
  // kfm_SFF.txt has 11 bytes, so its first 7 are kept and the batch is kfm_SFFBuild.bat. A name of
  // exactly four bytes leaves an empty stem and gives Build.bat.
  const std::string stem = length < 4 ? std::string(parameterName)
                                      : mdlGlobal::ByteMid(parameterName, 1, length - 4, page);
  return stem + "Build.bat";
}

// An echo line's text as text only: outside quotes the command interpreter would take an operator
// in it as a command of its own, and a line break would end the line.
std::string EchoedText(std::string_view text) {
  std::string echoed;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%') {
      echoed += "%%";
    } else if (byte < 0x20 || byte == 0x7F ||
               std::string_view("&|<>^").find(c) != std::string_view::npos) {
      // One space for each such byte keeps the words on both sides apart. Unlike the file names, a
      // message may be altered, so nothing is refused here.
      echoed += ' ';
    } else {
      echoed += c;
    }
  }
  return echoed;
}

}  // namespace

std::variant<std::string, platform::FileFailure> BuildBatchText(
    const std::string& batchPath, std::string_view parameterName, bool withPause,
    std::string_view programFolder, const platform::CodePage& page, const BatchTexts& texts) {
  const std::string maker = std::string(programFolder) + platform::kPathSeparator + "sprmaker.exe";
  const std::pair<std::string_view, const char*> names[] = {
      {maker, "the program's folder"}, {parameterName, "the parameter file name"}};
  // Both names are checked before any text is built, since QuotedForBatch escapes percent signs
  // and nothing else. The code page check is needed because the whole batch is converted to that
  // page at the end, and a changed name would point at another file.
  for (auto [name, what] : names) {
    if (auto why = BatchRefusal(name, what)) return platform::FileFailure{batchPath, *why, true};
    if (auto why = platform::RoundTripRefusal(name, page)) {
      // The parentheses make a std::string first: what is a plain pointer, and two of those cannot
      // be added.
      return platform::FileFailure{batchPath, what + (" " + std::string(name)) + ": " + *why, true};
    }
  }

  std::string text;
  text += "@echo off\r\n";
  text += "echo " + EchoedText(texts.building) + "\r\n";
  // The program reads the parameter file as its standard input, and its output goes to
  // CreateLog.txt. Neither file has a folder when parameterName is a bare name, so both are then
  // looked up in the folder that is current while the batch runs.
  text += QuotedForBatch(maker) + " < " + QuotedForBatch(parameterName) + " > CreateLog.txt\r\n";
  text += "cls\r\n";
  text += "echo " + EchoedText(texts.ended) + "\r\n";
  text += "echo " + EchoedText(texts.seeLog) + "\r\n";
  // Keeps the console window open until a key is pressed, so that the closing messages can be
  // read.
  if (withPause) text += "pause\r\n";
  return platform::ToCodePage(text, page);
}

std::optional<platform::FileFailure> WriteBuildBatch(const std::string& batchPath,
                                                     std::string_view parameterName, bool withPause,
                                                     std::string_view programFolder,
                                                     const platform::CodePage& page) {
  auto text = BuildBatchText(batchPath, parameterName, withPause, programFolder, page);
  // A refused text returns here, before the file at batchPath is touched.
  if (auto* refused = std::get_if<platform::FileFailure>(&text)) return *refused;
  return platform::WriteWholeFile(batchPath, std::get<std::string>(text),
                                  platform::Replace::Durably);
}

BuildFileNames BuildSffFileNames(std::string_view workFolder, std::string_view sffBaseName,
                                 const platform::CodePage& page) {
  BuildFileNames names;
  names.parameterName = std::string(sffBaseName) + "_SFF.txt";
  // The folder is joined as it stands, so workFolder must already end with a separator. FolderOf
  // keeps that separator too, which gives names.folder the same form in both functions.
  names.parameterPath = std::string(workFolder) + names.parameterName;
  names.folder = std::string(workFolder);
  names.batchName = BatchNameFor(names.parameterName, page);
  return names;
}

BuildFileNames MakeTextFileNames(std::string_view chosenPath, const platform::CodePage& page) {
  BuildFileNames names;
  names.parameterPath = std::string(chosenPath);
  names.parameterName = mdlGlobal::FileNameOf(chosenPath);
  names.folder = mdlGlobal::FolderOf(chosenPath);
  names.batchName = BatchNameFor(names.parameterName, page);
  return names;
}

std::variant<BuildFiles, platform::FileFailure> PrepareBuildFiles(
    const BuildFileNames& names, const SpriteList& rows, std::string_view sffName,
    std::string_view programFolder, const platform::CodePage& page, const BatchTexts& texts) {
  auto parameter = ParameterFileText(names.parameterPath, rows, sffName, page);
  if (auto* refused = std::get_if<platform::FileFailure>(&parameter)) return *refused;
  // The true asks for the closing pause, which batches made on this path therefore always have.
  auto batch =
      BuildBatchText(names.BatchPath(), names.parameterName, true, programFolder, page, texts);
  if (auto* refused = std::get_if<platform::FileFailure>(&batch)) return *refused;
  return BuildFiles{std::get<std::string>(std::move(parameter)),
                    std::get<std::string>(std::move(batch))};
}

std::optional<platform::FileFailure> WriteBuildFiles(const BuildFileNames& names,
                                                     const BuildFiles& files) {
  // The parameter file goes first because the batch reads it. If this write fails, the batch is
  // not written; if the batch fails afterwards, the new parameter file stays.
  if (auto failure = platform::WriteWholeFile(names.parameterPath, files.parameterText,
                                              platform::Replace::Durably)) {
    return failure;
  }
  return platform::WriteWholeFile(names.BatchPath(), files.batchText, platform::Replace::Durably);
}

std::optional<platform::FileFailure> WriteBuildFiles(
    const BuildFileNames& names, const SpriteList& rows, std::string_view sffName,
    std::string_view programFolder, const platform::CodePage& page, const BatchTexts& texts) {
  auto files = PrepareBuildFiles(names, rows, sffName, programFolder, page, texts);
  if (auto* refused = std::get_if<platform::FileFailure>(&files)) return *refused;
  return WriteBuildFiles(names, std::get<BuildFiles>(files));
}

}  // namespace tessaly::mdlMain
