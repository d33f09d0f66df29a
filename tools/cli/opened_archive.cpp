#include "cli/opened_archive.h"

#include <algorithm>
#include <filesystem>
#include <variant>

#include "archive/palette_file.h"
#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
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
  const bool number =
      !value.empty() && value.size() <= 2 &&
      std::all_of(value.begin(), value.end(), [](char d) { return d >= '0' && d <= '9'; });
  if (number) {
    const int n = std::stoi(value);
    if (n < 1 || n > mdlGlobal::kCharacterPaletteKeys) {
      c.Error("--palette " + value + ": the definition file names pal1 to pal12");
      return std::nullopt;
    }
    const mdlGlobal::CharacterPalettes& palettes = opened.palettes;
    if (const mdlGlobal::PaletteFileEntry* entry = palettes.Key(n)) return entry->palette;
    if (palettes.definitionName.empty()) {
      c.Error(opened.path + ": no definition file beside it names it, so it has no pal" + value);
      return std::nullopt;
    }
    for (const mdlGlobal::PaletteFileEntry& entry : palettes.files) {
      if (entry.key == "pal" + std::to_string(n)) {
        c.Error(entry.path + ": cannot be read: " + entry.failure);
        return std::nullopt;
      }
    }
    c.Error(palettes.definitionName + " names no pal" + std::to_string(n));
    return std::nullopt;
  }
  auto read = mdlMain::ReadPaletteFile(value);
  if (auto* failure = std::get_if<platform::FileFailure>(&read)) {
    c.Error(failure->path + ": cannot be read: " + failure->reason);
    return std::nullopt;
  }
  return std::get<Palette>(read);
}

}  // namespace

std::string AsFolder(std::string folder) {
  if (folder.empty() || folder.back() != platform::kPathSeparator) {
    folder += platform::kPathSeparator;
  }
  return folder;
}

int Open(const Context& c, const std::string& path, Question question, Opened& opened) {
  opened.path = path;
  opened.name = mdlGlobal::FileNameOf(path);
  bool declined = false;
  mdlMain::LoadResult loaded =
      mdlMain::LoadSff(path, opened.name, opened.archive, opened.rows, [&] {
        if (question == Question::Skip || c.options.yes) return true;
        declined = true;
        return false;
      });
  if (loaded.outcome == mdlMain::LoadOutcome::Refused) {
    c.Error(loaded.reason);
    return loaded.unreadable ? kUnreadable : kDamaged;
  }
  if (declined) {
    c.err << PaletteQuestion(c.env.catalog) << "\n";
    c.Error(path + ": not in shared-palette mode; --yes goes on");
    return kDeclined;
  }
  opened.palettes = mdlGlobal::TakeCharacterPalettes(path, opened.archive);
  return kOk;
}

int EachFile(const Context& c, Question question, const std::function<int(const Opened&)>& each) {
  int worst = kOk;
  for (const std::string& path : c.options.operands) {
    Opened opened;
    int code = Open(c, path, question, opened);
    if (code == kOk) code = each(opened);
    worst = std::max(worst, code);
  }
  return worst;
}

int OpenWithFolder(const Context& c, Opened& opened, std::string& folder) {
  folder = AsFolder(c.options.operands[1]);
  if (const int code = Open(c, c.options.operands[0], Question::Ask, opened); code != kOk) {
    return code;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    c.Error(folder + ": the folder cannot be made: " + error.message());
    return kWriteFailed;
  }
  return kOk;
}

int TakeChosenPalette(const Context& c, Opened& opened, std::optional<Palette>& chosen) {
  if (!c.options.palette) return kOk;
  chosen = ChosenPalette(c, opened);
  if (!chosen) return kUnreadable;
  if (opened.archive.SharedPaletteFrom != SharedPaletteSource::File) {
    mdlMain::UseStandInPalette(opened.archive, *chosen);
  }
  return kOk;
}

}  // namespace tessaly::cli
