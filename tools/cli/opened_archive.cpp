/*
 * Brings an SFF file from a path on the command line into an Opened, with its rows and the
 * character's palettes. Every load goes through Open: EachFile and OpenToRead skip the palette
 * question, OpenWithFolder asks it and then makes the output folder. A failure is told through
 * Context::Fail and its exit code is passed up unchanged. TakeChosenPalette and PcxFiles work on
 * an Opened that is already loaded, since they read its archive, rows or palettes.
 */
#include "cli/opened_archive.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <variant>

#include "archive/palette_file.h"
#include "archive/pcx_export.h"
#include "archive/replaced_images.h"
#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
#include "cli/options.h"
#include "platform/paths.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

std::string PaletteQuestion(const mdlGlobal::MessageCatalog& c) {
  return c.Text(Msg::MSG_009_001) + "\n" + c.Text(Msg::MSG_009_002) + "\n\n" +
         c.Text(Msg::MSG_009_003) + "\n" + c.Text(Msg::MSG_009_004);
}

// The palette --palette names: a file, or palN of the definition file. Says why not and returns
// nothing when it cannot be read.
std::optional<Palette> ChosenPalette(const Context& c, const Opened& opened) {
  const std::string& value = *c.options.palette;
  if (const std::optional<int> number = PaletteNumber(value)) {
    // Parse has refused a number outside pal1 to pal12.
    const int n = *number;
    const mdlGlobal::CharacterPalettes& palettes = opened.palettes;
    // A palette that Key gives is used at once. The tests after it only find out which reason to
    // tell: no definition file, a file that could not be read, or no such key.
    if (const mdlGlobal::PaletteFileEntry* entry = palettes.Key(n)) return entry->palette;
    if (palettes.definitionName.empty()) {
      c.Fail(kUnreadable,
             opened.path + ": no definition file beside it names it, so it has no pal" + value);
      return std::nullopt;
    }
    for (const mdlGlobal::PaletteFileEntry& entry : palettes.files) {
      // An entry still listed under this key is one that Key did not give, so its stored failure
      // is the reason.
      if (entry.key == "pal" + std::to_string(n)) {
        c.Fail(kUnreadable, entry.path + ": cannot be read: " + entry.failure);
        return std::nullopt;
      }
    }
    c.Fail(kUnreadable, palettes.definitionName + " names no pal" + std::to_string(n));
    return std::nullopt;
  }
  // Reached by any value that is not digits alone: "12" is a palette number, "./12" a file.
  auto read = mdlMain::ReadPaletteFile(value);
  if (auto* failure = std::get_if<platform::FileFailure>(&read)) {
    c.Fail(kUnreadable, failure->path + ": cannot be read: " + failure->reason);
    return std::nullopt;
  }
  return std::get<Palette>(read);
}

// Whether a file that is not in shared-palette mode is taken only after the palette question
// (answered by --yes), or at once, by a command that only reads it.
enum class Question { Ask, Skip };

// Loads path into opened and returns kOk, or says why not (Context::Fail) and returns the exit
// code.
int Open(const Context& c, const std::string& path, Question question, Opened& opened) {
  opened.path = path;
  opened.name = mdlGlobal::FileNameOf(path);
  bool notShared = false;
  // The callback does two things: it records that the file is not in shared-palette mode, and its
  // answer tells the loader whether to go on.
  mdlMain::LoadResult loaded =
      mdlMain::LoadSff(path, opened.name, opened.archive, opened.rows, [&] {
        notShared = true;
        return question == Question::Skip || c.options.yes;
      });
  // A refused load is told first, with the loader's own reason, so the palette question is not
  // printed for a file that could not be loaded anyway.
  if (loaded.outcome == mdlMain::LoadOutcome::Refused) {
    return c.Fail(loaded.unreadable ? kUnreadable : kDamaged, loaded.reason);
  }
  if (notShared && question == Question::Ask && !c.options.yes) {
    c.err << PaletteQuestion(c.env.catalog) << "\n";
    return c.Fail(kDeclined, path + ": not in shared-palette mode; --yes goes on");
  }
  // Under Question::Ask no warning follows, since --yes has answered the question.
  if (notShared && question == Question::Skip) c.Warn(path + ": not in shared-palette mode");
  opened.palettes = mdlGlobal::TakeCharacterPalettes(path, opened.archive);
  return kOk;
}

}  // namespace

// Each operand gets a fresh Opened, so nothing of one file reaches the next. A failed load is
// recorded and the loop goes on; the highest code wins, so a later file that loads does not hide
// an earlier failure. What each runs into does not enter the returned code.
int EachFile(const Context& c, Results& results, const std::function<void(const Opened&)>& each) {
  int worst = kOk;
  for (const std::string& path : c.options.operands) {
    Opened opened;
    if (const int code = Open(c, path, Question::Skip, opened); code != kOk) {
      results.AddFailure(path, c.TakeFailure(code));
      worst = std::max(worst, code);
      continue;
    }
    each(opened);
  }
  return worst;
}

// The empty test has to come first, because back() of an empty string is undefined.
std::string AsFolder(std::string folder) {
  if (folder.empty() || !platform::IsPathSeparator(folder.back())) {
    folder += platform::kPathSeparator;
  }
  return folder;
}

int OpenToRead(const Context& c, const std::string& path, Opened& opened) {
  return Open(c, path, Question::Skip, opened);
}

// Reads operands 0 and 1 without a check, so the command's table entry must demand at least two;
// Parse enforces that.
int OpenWithFolder(const Context& c, Opened& opened, std::string& folder) {
  folder = AsFolder(c.options.operands[1]);
  if (const int code = Open(c, c.options.operands[0], Question::Ask, opened); code != kOk) {
    return code;
  }
  // Comes before the folder is made, so a name reserved for a device is refused with its own
  // reason.
  if (auto device = platform::RefuseDeviceName(folder)) {
    return c.Fail(kWriteFailed, folder + ": " + device->reason);
  }
  // With the error_code overload a failure of the file system comes back in error and does not
  // throw. A folder that already exists is no error.
  std::error_code error;
  std::filesystem::create_directories(platform::PathOf(folder), error);
  if (error) {
    // The library's own allocations fail as an error of the call (on Windows, where it converts
    // the names, at every step).
    const std::string why =
        error == std::errc::not_enough_memory ? "not enough memory" : error.message();
    return c.Fail(kWriteFailed, folder + ": the folder cannot be made: " + why);
  }
  return kOk;
}

// Without --palette chosen is left as it was and the code is kOk, so a caller tells the two cases
// apart by chosen, not by the code.
int TakeChosenPalette(const Context& c, Opened& opened, std::optional<Palette>& chosen) {
  if (!c.options.palette) return kOk;
  chosen = ChosenPalette(c, opened);
  // ChosenPalette has already told the reason through Context::Fail, so only the code is left to
  // return.
  if (!chosen) return kUnreadable;
  if (opened.archive.SharedPaletteFrom != SharedPaletteSource::File) {
    mdlMain::UseStandInPalette(opened.archive, *chosen);
  }
  return kOk;
}

// A row with a converted name adds that file and is done. Any other row adds its export path,
// unless it has none, is not PCX, or the path is one that own finds among the rows' image files.
std::vector<std::string> PcxFiles(const Opened& opened, const std::string& folder) {
  std::vector<std::string> files;
  const std::vector<std::string> converted = mdlMain::ConvertedPcxNames(opened.rows);
  const mdlMain::OwnImageFiles own(opened.rows);
  for (int r = 0; r < opened.rows.RowCount(); ++r) {
    if (const std::string& name = converted[static_cast<std::size_t>(r)]; !name.empty()) {
      files.push_back(folder + name);
      continue;
    }
    std::optional<std::string> path = mdlMain::ExportPath(opened.rows, folder, r);
    if (path && !mdlMain::NotPcx(opened.archive, opened.rows, r) && !own.RowOf(*path)) {
      files.push_back(std::move(*path));
    }
  }
  return files;
}

}  // namespace tessaly::cli
